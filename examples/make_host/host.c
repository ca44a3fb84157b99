/* A C host built with make and pkg-config, linked against libKorvel: it signs a tag and checks
 * it. C programs call every export but WriteTag by its plain name (see the C host for that
 * one).
 *
 *   usage: make_host ID
 */
#include <stdio.h>
#include <string.h>

#include "korvel.h"

#define ID_TEXT_MAX 64

int main(int argc, char** argv) {
    if (argc != 2 || strlen(argv[1]) > ID_TEXT_MAX) {
        fprintf(stderr, "usage: make_host ID  (ID: up to %d characters)\n", ID_TEXT_MAX);
        return 2;
    }
    const char* id = argv[1];
    /* "/MARK/DATE": two slashes, up to three digits, a date of 10 or the 32 of the time failure. */
    char check[2 + 3 + 32 + 1] = "";
    /* The longest error text: "tag not found " (17 bytes) and the ID, or at most 21 bytes. */
    char error[17 + ID_TEXT_MAX + 1] = "";

    const int ok = OpenReader(3) && SignTag(id) && CheckTag(id, check);
    if (ok) {
        printf("checked %s: %s\n", id, check);
    } else {
        fprintf(stderr, "failed: status %d\n", GetError(error));
    }
    CloseReader();
    return ok ? 0 : 1;
}

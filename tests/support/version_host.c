/* Opens whatever reader the loaded stapi provides and prints its version. */
#include <stdio.h>

#include "korvel.h"

int main(void) {
    char version[256] = "";
    /* The library's own progress lines are not what this host reports. */
    if (freopen("/dev/null", "w", stdout) == NULL) {
        return 2;
    }
    const int opened = OpenReader(1);
    const int read = opened && ReaderVersion(version);
    CloseReader();
    fprintf(stderr, "version %s\n", version);
    return read ? 0 : 1;
}

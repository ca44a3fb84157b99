// A C++ host built against Korvel through find_package: it links Korvel::Korvel, signs a tag
// with WriteTag, which C++ calls directly, and checks it.
//
//   usage: cpp_host ID MARK
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "korvel.h"

namespace {

// The last failure's status and its text, as the library gives it: Windows-1251 bytes (the C
// host converts them to UTF-8). Room for the longest text: "tag not found " (17 bytes) and the
// ID, or at most 21 bytes.
std::string LastError(const std::string& id) {
    std::vector<char> text(std::max<size_t>(17 + id.size(), 21) + 1, '\0');
    const int status = GetError(text.data());
    return std::to_string(status) + ": " + text.data();
}

int Fail(const char* what, const std::string& id) {
    std::fprintf(stderr, "%s failed: status %s\n", what, LastError(id).c_str());
    CloseReader();
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: cpp_host ID MARK\n");
        return 2;
    }
    std::string id = argv[1];
    const auto mark = static_cast<korvel_mark_t>(std::strtoul(argv[2], nullptr, 0));

    if (OpenReader(3) != 1) {
        return Fail("OpenReader", id);
    }
    if (WriteTag(id.data(), mark) != 1) {
        return Fail("WriteTag", id);
    }
    // "/MARK/DATE": two slashes, up to three digits, a date of 10 or the 32 of the time failure.
    char check[2 + 3 + 32 + 1] = "";
    if (CheckTag(id.c_str(), check) != 1) {
        return Fail("CheckTag", id);
    }
    std::printf("checked %s: %s\n", id.c_str(), check);
    CloseReader();
    return 0;
}

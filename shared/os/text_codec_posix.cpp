// Windows-1251 to UTF-8 through iconv.
#include <iconv.h>

#include <cerrno>
#include <vector>

#include "text_codec.h"

namespace korvel::platform {
namespace {

constexpr std::string_view REPLACEMENT = "\xEF\xBF\xBD";  // U+FFFD in UTF-8

}  // namespace

std::string Utf8FromCp1251(std::string_view bytes) {
    const iconv_t converter = iconv_open("UTF-8", "CP1251");
    if (converter == reinterpret_cast<iconv_t>(-1)) {
        // No converter on this system: keep ASCII, mark everything else.
        std::string utf8;
        for (const char byte : bytes) {
            if (static_cast<unsigned char>(byte) < 0x80) {
                utf8 += byte;
            } else {
                utf8 += REPLACEMENT;
            }
        }
        return utf8;
    }
    // One Windows-1251 byte never takes more than 3 UTF-8 bytes.
    std::vector<char> out(bytes.size() * 3 + 1);
    char* in_next = const_cast<char*>(bytes.data());
    size_t in_left = bytes.size();
    std::string utf8;
    while (in_left > 0) {
        char* out_next = out.data();
        size_t out_left = out.size();
        const size_t done = iconv(converter, &in_next, &in_left, &out_next, &out_left);
        utf8.append(out.data(), static_cast<size_t>(out_next - out.data()));
        if (done == static_cast<size_t>(-1) && errno != E2BIG) {
            // An undefined byte: replace it and go on with the next one.
            utf8 += REPLACEMENT;
            ++in_next;
            --in_left;
        }
    }
    iconv_close(converter);
    return utf8;
}

}  // namespace korvel::platform

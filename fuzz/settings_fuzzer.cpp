// The settings-file reader on any text: it must not fail, and a section that follows the text
// must not change what the text says.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "profile_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string content(reinterpret_cast<const char*>(data), size);
    for (const char* key : {"Power1", "Power2"}) {
        const auto value = korvel::platform::ProfileInt(content, "Options", key);
        const auto with_more =
            korvel::platform::ProfileInt(content + "\n[Other]\n" + key + "=5\n", "Options", key);
        if (value != with_more) {
            std::abort();
        }
    }
    // Any first line as the key name, so that the name comparison meets every byte too.
    const std::string_view text = content;
    const std::string_view key = text.substr(0, text.find('\n'));
    (void)korvel::platform::ProfileInt(text, key, key);
    return 0;
}

// What the POSIX and Windows halves of locked_file share: the names of the temporaries.
#include "locked_file.h"

#include <random>

#include "locked_file_names.h"

namespace stsim {

std::string TemporaryPrefix(const std::string& file_name) { return file_name + ".saving."; }

// The suffix needs at least one character, all ASCII letters or digits: for "field.txt",
// "field.txt.saving.a9Z" matches, while "field.txt.saving." and "field.txt.saving.a-b" do not.
// Both halves delete what matches, so a looser test would cost users their own files.
bool IsTemporaryOf(const std::string& name, const std::string& file_name) {
    const std::string prefix = TemporaryPrefix(file_name);
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) {
        return false;
    }
    for (size_t i = prefix.size(); i < name.size(); ++i) {
        const char c = name[i];
        const bool alphanumeric =
            (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        if (!alphanumeric) {
            return false;
        }
    }
    return true;
}

std::string NewTemporaryName(const std::string& file_name) {
    static constexpr char ALPHABET[] =
        "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    static std::mt19937 generator{std::random_device{}()};
    // ALPHABET holds 62 characters and a terminating zero, so its size is 63 and the last index to
    // pick is 61.
    std::uniform_int_distribution<size_t> pick(0, sizeof ALPHABET - 2);
    std::string name = TemporaryPrefix(file_name);
    for (int i = 0; i < 8; ++i) {
        name += ALPHABET[pick(generator)];
    }
    return name;
}

}  // namespace stsim

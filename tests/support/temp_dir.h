// A directory of its own for each test that writes files, removed with everything in it.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>

namespace korvel::test {

// Writes `content` byte for byte into the file `name` of `directory`; returns the file's path.
inline std::string WriteFile(const std::filesystem::path& directory, const std::string& name,
                             std::string_view content) {
    const std::filesystem::path file = directory / name;
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    if (!out) {
        throw std::runtime_error("cannot write " + file.string());
    }
    return file.string();
}

// The whole content of a file, or the empty text when it cannot be read.
inline std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

class TempDir {
  public:
    TempDir() {
        // A fresh random name until one is free; create_directory takes it only if no one
        // else did meanwhile. (Windows has no mkdtemp.)
        std::random_device entropy;
        for (;;) {
            const std::filesystem::path candidate = std::filesystem::temp_directory_path() /
                                                    ("korvel-test-" + std::to_string(entropy()));
            if (std::filesystem::create_directory(candidate)) {
                path_ = candidate.string();
                break;
            }
        }
    }
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& Path() const { return path_; }

    std::string Write(const std::string& name, std::string_view content) const {
        return WriteFile(path_, name, content);
    }

  private:
    std::filesystem::path path_;
};

}  // namespace korvel::test

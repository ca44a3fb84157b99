// IniFile: read access to one settings file.
#pragma once

#include <cstdint>
#include <string>

namespace korvel {

class IniFile {
  public:
    explicit IniFile(std::string path) : path_(std::move(path)) {}
    virtual ~IniFile() = default;

    const std::string& Path() const { return path_; }

    // True when the file can be opened for reading.
    bool Exists() const;

    // The key's value, or 0 when the file, section or key is missing.
    std::int32_t GetInt(const std::string& section, const std::string& key) const;

  private:
    std::string path_;
};

}  // namespace korvel

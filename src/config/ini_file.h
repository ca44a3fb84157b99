// IniFile: read access to one settings file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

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

    // The values of several keys of one section, each as GetInt reads it, from one reading of
    // the file.
    std::vector<std::int32_t> GetInts(const std::string& section,
                                      const std::vector<std::string>& keys) const;

    // The values of several keys of one section as GetInts reads them, or nullopt when the file
    // cannot be opened for reading: Exists and GetInts from one opening of the file.
    std::optional<std::vector<std::int32_t>> ReadInts(const std::string& section,
                                                      const std::vector<std::string>& keys) const;

  private:
    std::string path_;
};

}  // namespace korvel

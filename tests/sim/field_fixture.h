// A simulated world loaded from a field file of the test's own, and writes through the SDK
// that the simulator saves back into it.
#pragma once

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "sdk_fixture.h"
#include "temp_dir.h"

namespace sim_test {

class FieldFileTest : public SdkTest {
  protected:
    // Writes `text` to `name` in the test's folder and loads it.
    void Attach(const std::string& name, const std::string& text) {
        path_ = dir_.Write(name, text);
        Load();
    }
    void Load() {
        char error[512] = "";
        ASSERT_EQ(stsim_load_field(path_.c_str(), error, sizeof error), 1) << error;
    }
    // Writes `bytes` at `block` of the `index`-th listed tag through the SDK.
    int32_t WriteTag(size_t index, uint32_t block, const std::vector<uint8_t>& bytes) {
        StReader reader = Discover();
        const Inventory inventory = Scan(reader);
        const int32_t status = Write(reader, inventory.tags[index], block, bytes);
        Release(reader, inventory);
        CloseReader();
        return status;
    }
    // The names in the test's folder other than the field file.
    std::vector<std::string> OtherFiles() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir_.Path())) {
            if (entry.path().string() != path_) {
                names.push_back(entry.path().filename().string());
            }
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    korvel::test::TempDir dir_;
    std::string path_;
};

}  // namespace sim_test

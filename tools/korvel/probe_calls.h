// The SDK calls of korvel probe, made the way the library makes them, with two accounts kept:
// every status the SDK returned, and every object it handed out with whether it came back.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "stapi_functions.h"

namespace korvel::tool {

// Calls per block, as the library's block reads and writes try them.
inline constexpr uint32_t BLOCK_ATTEMPTS = 4;

class ProbeCalls {
  public:
    explicit ProbeCalls(const korvel::platform::StapiFunctions& sdk) : sdk_(sdk) {}

    uint32_t DiscoverDevices(StDevice** devices);
    uint32_t DiscoverReaders(StDevice* devices, uint32_t count, StReader** readers);
    void FreeDevices(StDevice* devices, uint32_t count);
    void FreeReaders(StReader* readers, uint32_t count);

    struct Inventory {
        int32_t status = 0;
        StTag** tags = nullptr;
        uint16_t count = 0;
        uint16_t high_half = 0;  // what an SDK that fills 32 bits put above the 16-bit count
    };
    // One inventory; a list that came with a failing status is not given back, as the library
    // gives none back then.
    Inventory GetTags(StReader reader);
    void FreeTags(StReader reader, const Inventory& inventory);

    struct Read {
        int32_t status = 0;
        uint32_t attempts = 0;
        bool data = false;  // a data object came with the last call
        std::vector<uint8_t> bytes;
    };
    // One block, tried up to BLOCK_ATTEMPTS times; every data object is given back.
    Read ReadBlock(StReader reader, StTag* tag, uint32_t block);
    // Two bytes into one block, tried up to BLOCK_ATTEMPTS times from one data object; nothing
    // when no data object could be had.
    struct Write {
        std::optional<int32_t> status;
        uint32_t attempts = 0;
    };
    Write WriteBlock(StReader reader, StTag* tag, uint32_t block, std::array<uint8_t, 2> bytes);
    // A system parameter read once; its data object is given back.
    Read GetParameter(StReader reader, uint32_t parameter);
    // A system parameter written from a new data object; nothing when none could be had.
    std::optional<int32_t> SetParameter(StReader reader, uint32_t parameter,
                                        const std::vector<uint8_t>& bytes);

    // Every status returned, with the functions that returned it.
    const std::map<int32_t, std::set<std::string>>& Statuses() const { return statuses_; }
    uint32_t Calls() const { return calls_; }
    uint32_t HandedOut() const { return handed_out_; }
    uint32_t GivenBack() const { return given_back_; }
    // What was handed out and is not given back, and what the SDK handed out again while it
    // was still out: one text each.
    std::vector<std::string> NotGivenBack() const;
    const std::vector<std::string>& HandedTwice() const { return handed_twice_; }

  private:
    int32_t Noted(const char* function, int32_t status);
    void Handed(const void* object, std::string what);
    void GiveBack(const void* object);

    const korvel::platform::StapiFunctions& sdk_;
    uint32_t calls_ = 0;
    std::map<int32_t, std::set<std::string>> statuses_;
    std::map<const void*, std::string> out_;  // handed out, not yet given back
    uint32_t handed_out_ = 0;
    uint32_t given_back_ = 0;
    std::vector<std::string> handed_twice_;
};

}  // namespace korvel::tool

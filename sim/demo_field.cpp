#include "demo_field.h"

#include "korvel_build_config.h"
#include "reset.h"
#include "world.h"

namespace stsim {
namespace {

struct DemoTag {
    std::vector<uint8_t> id;
    int32_t min_power_db;
    std::vector<Block> first_blocks;  // the rest of the 8 blocks are zero
};

// Most IDs carry the accepted prefix the library was built with.
std::vector<uint8_t> AcceptedId(uint8_t last) {
    return {KORVEL_ACCEPTED_PREFIX_BYTES, 0x00, 0x00, 0x00, 0x00, 0x00, last};
}

// Blocks 0 and 1 of a valid sign record: day count, mark, and the check byte, the XOR of those
// three bytes and of the 12 ID bytes.
std::vector<Block> SignRecordBlocks(const std::vector<uint8_t>& id, uint16_t day, uint8_t mark) {
    const auto high = static_cast<uint8_t>(day >> 8);
    const auto low = static_cast<uint8_t>(day);
    uint8_t check = high ^ low ^ mark;
    for (uint8_t byte : id) {
        check ^= byte;
    }
    return {{high, low}, {mark, check}};
}

}  // namespace

void LoadDemoField() {
    ResetWorld();
    SetDiscovery(1, 1, 1);
    const std::vector<DemoTag> demo = {
        // Never signed: blocks 0 and 1 are zero.
        {AcceptedId(0x01), 0, {}},
        // Signed with mark 1 on 2026-11-02: day 7610 (0x1DBA) since 2006-01-01.
        {AcceptedId(0x02), 0, SignRecordBlocks(AcceptedId(0x02), 0x1DBA, 0x01)},
        // Carries bytes that are no valid sign record: the check byte does not match.
        {AcceptedId(0x03), 0, {{0x12, 0x34}, {0x56, 0x78}}},
        // A tag of another issuer: the library skips it.
        {{0xE2, 0x00, 0x34, 0x12, 0xB8, 0x02, 0x01, 0x15, 0x26, 0x40, 0x96, 0x10}, 0, {}},
        // Far from the antenna: seen only from 18 dB on, so at the optimal 20 dB, not at 15.
        {AcceptedId(0x05), 18, {}},
        {AcceptedId(0x06), 0, {}},
    };
    for (const DemoTag& entry : demo) {
        const int index = AddTag(entry.id, entry.min_power_db, 8);
        Tag& tag = *FindTag(index);
        for (size_t block = 0; block < entry.first_blocks.size(); ++block) {
            tag.memory[block] = entry.first_blocks[block];
        }
    }
}

}  // namespace stsim

#include "demo_field.h"

#include "world.h"

namespace stsim {
namespace {

struct DemoTag {
    std::vector<uint8_t> id;
    int32_t min_power_db;
    std::vector<Block> first_blocks;  // the rest of the 8 blocks are zero
};

// Most IDs carry the library's accepted prefix 30 74 25 7B F7 19.
std::vector<uint8_t> AcceptedId(uint8_t last) {
    return {0x30, 0x74, 0x25, 0x7B, 0xF7, 0x19, 0x00, 0x00, 0x00, 0x00, 0x00, last};
}

}  // namespace

void LoadDemoField() {
    ResetWorld();
    SetDiscovery(1, 1, 1);
    const std::vector<DemoTag> demo = {
        // Never signed: blocks 0 and 1 are zero.
        {AcceptedId(0x01), 0, {}},
        // Signed with mark 1 on 2026-11-02: day 7610 (0x1DBA) since 2006-01-01; check byte
        // 0x50 = 1D ^ BA ^ 01 ^ the XOR of the 12 ID bytes.
        {AcceptedId(0x02), 0, {{0x1D, 0xBA}, {0x01, 0x50}}},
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

// Tags for the simulated field, named the way the library names them. Needs only the
// simulator's control interface, so host-style tests can use it as well as internal ones.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "hex_of.h"
#include "korvel_build_config.h"
#include "stapi_sim.h"

namespace korvel::test {

using IdBytes = std::vector<std::uint8_t>;
using RecordBytes = std::array<std::uint8_t, 4>;

// The six ID bytes of the accepted prefix the build chose.
inline IdBytes PrefixBytes() { return {KORVEL_ACCEPTED_PREFIX_BYTES}; }

// A 96-bit ID that carries the accepted prefix and ends in `serial`.
inline IdBytes AcceptedId(std::uint8_t serial) {
    IdBytes bytes = PrefixBytes();
    const IdBytes rest = {0x10, 0x20, 0x30, 0x40, 0x50, serial};
    bytes.insert(bytes.end(), rest.begin(), rest.end());
    return bytes;
}

// A 96-bit ID without the accepted prefix, which the library passes over.
inline const IdBytes FOREIGN = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55,
                                0x66, 0x77, 0x88, 0x99, 0xAA, 0xBB};

inline constexpr std::uint32_t TAG_BLOCKS = 8;

inline int AddTag(const IdBytes& id, std::int32_t min_power_db = 0) {
    return stsim_add_tag(id.data(), static_cast<std::uint32_t>(id.size()), min_power_db,
                         TAG_BLOCKS);
}

inline void PutRecord(int tag, const RecordBytes& record) {
    const std::uint8_t block0[2] = {record[0], record[1]};
    const std::uint8_t block1[2] = {record[2], record[3]};
    stsim_set_block(tag, 0, block0);
    stsim_set_block(tag, 1, block1);
}

inline RecordBytes RecordOf(int tag) {
    std::uint8_t block0[2] = {};
    std::uint8_t block1[2] = {};
    stsim_get_block(tag, 0, block0);
    stsim_get_block(tag, 1, block1);
    return {block0[0], block0[1], block1[0], block1[1]};
}

// The check byte a record of these day and mark bytes needs for this ID.
inline std::uint8_t ExpectedCheck(const IdBytes& id, std::uint8_t day_high, std::uint8_t day_low,
                                  std::uint8_t mark) {
    std::uint8_t check = day_high ^ day_low ^ mark;
    for (std::size_t i = 0; i < 12 && i < id.size(); ++i) {
        check ^= id[i];
    }
    return check;
}

// A record that verifies for the ID.
inline RecordBytes ValidRecord(const IdBytes& id, std::uint16_t days, std::uint8_t mark) {
    const auto high = static_cast<std::uint8_t>(days >> 8);
    const auto low = static_cast<std::uint8_t>(days);
    return {high, low, mark, ExpectedCheck(id, high, low, mark)};
}

}  // namespace korvel::test

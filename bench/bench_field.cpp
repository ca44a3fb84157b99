/*
 * Fills the simulator with tags whose IDs and records are computed from their index alone, so a
 * benchmark can work out any tag's ID and record without asking the simulator. IdBytes is the base
 * for IdText and for the records of SignRecordFor. UseField and DropField share field_tags, which
 * tells whether a field with an open reader exists and how large it is.
 */
#include "bench_field.h"

#include <cstdio>
#include <cstdlib>

#include "config/power_settings.h"
#include "korvel.h"
#include "reader/reader_state.h"
#include "stapi_sim.h"

namespace bench {
namespace {

constexpr std::uint16_t DAY_COUNT = 1169;  // 2009-03-15
constexpr std::uint8_t MARK = 1;

// 0 means that no field is built and no reader is open, so UseField needs at least one tag.
std::uint32_t field_tags = 0;

void Require(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "korvel_bench: %s\n", what);
        std::exit(2);
    }
}

}  // namespace

void IdBytes(std::uint32_t index, std::uint8_t out[12]) {
    for (int i = 0; i < 6; ++i) {
        out[i] = ACCEPTED_PREFIX_BYTES[i];
    }
    // Spread over all six bytes, so that IDs differ early as well as late.
    const std::uint32_t mixed = index * 2654435761u;
    // Index 1 gives 9E 37 00 00 00 01. The last four bytes are the index itself, so no two tags
    // share an ID.
    out[6] = static_cast<std::uint8_t>(mixed >> 24);
    out[7] = static_cast<std::uint8_t>(mixed >> 16);
    out[8] = static_cast<std::uint8_t>(index >> 24);
    out[9] = static_cast<std::uint8_t>(index >> 16);
    out[10] = static_cast<std::uint8_t>(index >> 8);
    out[11] = static_cast<std::uint8_t>(index);
}

std::string IdText(std::uint32_t index) {
    static constexpr char DIGITS[] = "0123456789ABCDEF";
    std::uint8_t id[12];
    IdBytes(index, id);
    std::string text;
    for (std::uint8_t byte : id) {
        text += DIGITS[byte >> 4];
        text += DIGITS[byte & 0x0F];
    }
    return text;
}

void SignRecordFor(const std::uint8_t id[12], std::uint8_t record[4]) {
    // High byte first: 1169 is 0x0491, stored as 04 91.
    record[0] = static_cast<std::uint8_t>(DAY_COUNT >> 8);
    record[1] = static_cast<std::uint8_t>(DAY_COUNT);
    record[2] = MARK;
    std::uint8_t check = record[0] ^ record[1] ^ record[2];
    for (int i = 0; i < 12; ++i) {
        check ^= id[i];
    }
    record[3] = check;
}

void UseField(std::uint32_t tags, Profile profile) {
    if (field_tags != tags) {
        // Closes the reader of the previous field before the simulator is reset.
        DropField();
        stsim_reset();
        stsim_set_call_logging(0);
        stsim_set_discovery(1, 1, 1);
        for (std::uint32_t index = 0; index < tags; ++index) {
            std::uint8_t id[12];
            std::uint8_t record[4];
            IdBytes(index, id);
            SignRecordFor(id, record);
            const int tag = stsim_add_tag(id, sizeof id, 0, 8);
            stsim_set_block(tag, 0, record);
            stsim_set_block(tag, 1, record + 2);
        }
        Require(OpenReader(1) == 1, "the simulator's reader did not open");
        // Korvel.ini next to the bench sets both powers alike: one pass per operation.
        Require(korvel::Power1 == korvel::Power2,
                "Korvel.ini next to korvel_bench must give Power1 == Power2");
        field_tags = tags;
    }
    // Set on every call, so a field of the same size is reused when only the profile changes.
    stsim_set_latency_profile(profile == Profile::REALISTIC ? "realistic" : "zero");
    stsim_set_virtual_latency(1);
}

void DropField() {
    // Without a field there is no reader to close, so a repeated call does nothing.
    if (field_tags != 0) {
        CloseReader();
    }
    field_tags = 0;
}

StReader FirstReader() { return korvel::FirstReader(); }

}  // namespace bench

/*
 * Makes the reader SDK calls of a tag check, a signing and a survey with little work around them,
 * as the cost the library is measured against. Check and sign share OnWantedTag, which takes one
 * inventory, finds the ID by its bytes and hands that tag to a lambda. The survey walks an
 * inventory of its own, since it reads each tag with the prefix instead of stopping at one. No
 * state is kept between calls, and a list that was obtained is given back before returning.
 */
#include "baseline.h"

#include <cstring>

#include "bench_field.h"

namespace bench {
namespace {

constexpr std::uint32_t ID_BYTES = 12;

// Holds for 0-9 and A-F only: 'E' gives 14, while a lower-case 'a' would give 42.
int Nibble(char c) { return c <= '9' ? c - '0' : c - 'A' + 10; }

// The wanted ID text as bytes; the bench only ever passes 24 upper-case digits.
void WantedBytes(const char* wanted_id, std::uint8_t out[ID_BYTES]) {
    for (std::uint32_t i = 0; i < ID_BYTES; ++i) {
        out[i] =
            static_cast<std::uint8_t>(Nibble(wanted_id[2 * i]) << 4 | Nibble(wanted_id[2 * i + 1]));
    }
}

// The length is compared before the bytes, so memcmp never runs past a shorter ID.
bool IdIs(const StTag* tag, const std::uint8_t* bytes, std::uint32_t length) {
    return tag->id != nullptr && tag->id->length == length &&
           std::memcmp(tag->id->bytes, bytes, length) == 0;
}

bool HasPrefix(const StTag* tag) {
    return tag->id != nullptr && tag->id->length >= sizeof ACCEPTED_PREFIX_BYTES &&
           std::memcmp(tag->id->bytes, ACCEPTED_PREFIX_BYTES, sizeof ACCEPTED_PREFIX_BYTES) == 0;
}

// Both record blocks into `record`; false when a read failed.
bool ReadRecord(StReader reader, StTag* tag, std::uint8_t record[4]) {
    // Block 0 fills record[0] and record[1], block 1 fills record[2] and the check byte record[3].
    for (std::uint32_t block = 0; block < 2; ++block) {
        StAddress address{block, 1};
        StData* data = nullptr;
        if (SkyeTek_ReadTagData(reader, tag, &address, 0, 0, &data) != 1) {
            return false;
        }
        std::memcpy(record + 2 * block, data->bytes, 2);
        SkyeTek_FreeData(data);
    }
    return true;
}

// One inventory, `act` on the first tag whose ID is the wanted one, the list given back.
// Returns what `act` returned, or 0 when the inventory failed or the tag is not in it.
template <typename Act>
int OnWantedTag(StReader reader, const char* wanted_id, const Act& act) {
    std::uint8_t wanted[ID_BYTES];
    WantedBytes(wanted_id, wanted);
    StTag** tags = nullptr;
    std::uint16_t count = 0;
    if (SkyeTek_GetTags(reader, STAPI_TAG_TYPE_INVENTORY, &tags, &count) != 1) {
        return 0;
    }
    int result = 0;
    for (std::uint16_t i = 0; i < count; ++i) {
        if (IdIs(tags[i], wanted, ID_BYTES)) {
            result = act(tags[i], wanted);
            // Leaves the loop instead of returning, so that the list is still freed below.
            break;
        }
    }
    SkyeTek_FreeTags(reader, tags, count);
    return result;
}

}  // namespace

int BaselineCheckTag(StReader reader, const char* wanted_id) {
    return OnWantedTag(reader, wanted_id, [&](StTag* tag, const std::uint8_t* wanted) {
        std::uint8_t record[4];
        if (!ReadRecord(reader, tag, record)) {
            return 0;
        }
        std::uint8_t check = record[0] ^ record[1] ^ record[2];
        for (std::uint32_t i = 0; i < ID_BYTES; ++i) {
            check ^= wanted[i];
        }
        // The check byte is the XOR of the first three record bytes and all ID bytes. For 04 91 01
        // the record's share is 94, which the twelve ID bytes then change.
        return check == record[3] ? 1 : 0;
    });
}

int BaselineSignTag(StReader reader, const char* wanted_id, const std::uint8_t record[4]) {
    return OnWantedTag(reader, wanted_id, [&](StTag* tag, const std::uint8_t*) {
        for (std::uint32_t block = 0; block < 2; ++block) {
            StData* data = SkyeTek_AllocateData(2);
            std::memcpy(data->bytes, record + 2 * block, 2);
            StAddress address{block, 1};
            const std::int32_t status = SkyeTek_WriteTagData(reader, tag, &address, 0, 0, data);
            // Freed before the status is looked at, so a failed write releases it too. A failure
            // at block 1 leaves block 0 already written.
            SkyeTek_FreeData(data);
            if (status != 1) {
                return 0;
            }
        }
        return 1;
    });
}

int BaselineSurveyAttempt(StReader reader) {
    StTag** tags = nullptr;
    std::uint16_t count = 0;
    if (SkyeTek_GetTags(reader, STAPI_TAG_TYPE_INVENTORY, &tags, &count) != 1) {
        return 0;
    }
    int read = 0;
    for (std::uint16_t i = 0; i < count; ++i) {
        std::uint8_t record[4];
        // The prefix is tested first, so other tags cost no reads. A failed read is left out of
        // the count and the survey goes on.
        if (HasPrefix(tags[i]) && ReadRecord(reader, tags[i], record)) {
            ++read;
        }
    }
    SkyeTek_FreeTags(reader, tags, count);
    return read;
}

}  // namespace bench

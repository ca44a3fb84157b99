// The simulated field a benchmark runs on: n tags that all carry the accepted prefix and a
// valid sign record, one reader, opened by the library, with equal power settings so that
// every operation runs one pass.
#pragma once

#include <cstdint>
#include <string>

#include "korvel_build_config.h"
#include "stapi.h"

namespace bench {

enum class Profile { ZERO, REALISTIC };

// The first six ID bytes of every tag of the field: the build's accepted prefix.
inline constexpr std::uint8_t ACCEPTED_PREFIX_BYTES[6] = {KORVEL_ACCEPTED_PREFIX_BYTES};

// Builds the field unless it already holds `tags` tags, opens the reader through the library
// and sets the simulator's latency profile; the delays are only counted (virtual clock).
void UseField(std::uint32_t tags, Profile profile);
// Closes the reader and forgets the field; the next UseField builds it again.
void DropField();

// The ID text and the ID bytes of tag `index` of the field.
std::string IdText(std::uint32_t index);
void IdBytes(std::uint32_t index, std::uint8_t out[12]);

// The sign record every tag of the field carries, for the tag with these ID bytes.
void SignRecordFor(const std::uint8_t id[12], std::uint8_t record[4]);

// The reader the library opened; the baseline calls the SDK on it directly.
StReader FirstReader();

}  // namespace bench

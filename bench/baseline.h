// The floor: a host that makes exactly the SDK calls of CheckTag, SignTag and one survey
// attempt, in the same order, and nothing else it can do without. It compares ID bytes with
// the wanted ID's bytes instead of building ID texts, keeps no list and logs nothing. On a
// field where every call succeeds, which is what the bench builds.
#pragma once

#include <cstdint>

#include "stapi.h"

namespace bench {

// One inventory, the first tag whose ID is the wanted one, its two record blocks read, the
// list given back. Returns 1 when the record's check byte is the tag's.
int BaselineCheckTag(StReader reader, const char* wanted_id);

// One inventory, the first tag whose ID is the wanted one, `record` written into its blocks 0
// and 1, the list given back. Returns 1 when both writes succeeded.
int BaselineSignTag(StReader reader, const char* wanted_id, const std::uint8_t record[4]);

// One inventory, the two record blocks of every tag with the accepted prefix read, the list
// given back. Returns how many records were read.
int BaselineSurveyAttempt(StReader reader);

}  // namespace bench

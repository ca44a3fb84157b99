// WriteTag, SignTag, ClearSign, CheckTag and ReadTags.
#include "api/call_barrier.h"
#include "korvel.h"
#include "ops/check_tag.h"
#include "ops/read_tags.h"
#include "ops/write_tag.h"
#include "tagdata/sign_record.h"

using korvel::CallBarrier;

// Stops the build when the library's clear mark and the one in the public header drift apart.
static_assert(korvel::CLEAR_MARK == KORVEL_MARK_CLEAR);

// The ID is never written through; WriteTag's char* is fixed by its exported signature.
int WriteTag(char* wanted_id, korvel_mark_t mark) KORVEL_NOEXCEPT {
    // The lambda copies the pointer, not the text. The body runs before CallBarrier returns, so
    // the host's string need only last for the call.
    return CallBarrier(0, [wanted_id, mark] { return korvel::WriteTagRecord(wanted_id, mark); });
}

int SignTag(const char* wanted_id) KORVEL_NOEXCEPT {
    return CallBarrier(0, [wanted_id] { return korvel::SignTagRecord(wanted_id); });
}

int ClearSign(const char* wanted_id) KORVEL_NOEXCEPT {
    return CallBarrier(0, [wanted_id] { return korvel::ClearTagRecord(wanted_id); });
}

// A null ID or buffer gives 0, as does a reader that is not ready.
int CheckTag(const char* wanted_id, char* buffer) KORVEL_NOEXCEPT {
    return CallBarrier(0,
                       [wanted_id, buffer] { return korvel::CheckTagRecord(wanted_id, buffer); });
}

// A 1 says only that the survey ran: with attempts at 0 or below it scans nothing and still
// returns 1.
int ReadTags(char* buffer, int attempts) KORVEL_NOEXCEPT {
    return CallBarrier(0, [buffer, attempts] { return korvel::SurveyTags(buffer, attempts); });
}

// WriteTag, SignTag, ClearSign, CheckTag and ReadTags.
#include "korvel.h"
#include "ops/check_tag.h"
#include "ops/read_tags.h"
#include "ops/write_tag.h"
#include "tagdata/sign_record.h"

static_assert(korvel::CLEAR_MARK == KORVEL_MARK_CLEAR);

// The ID is never written through; WriteTag's char* is fixed by its exported signature.
int WriteTag(char* wanted_id, korvel_mark_t mark) noexcept {
    return korvel::WriteTagRecord(wanted_id, mark);
}

int SignTag(const char* wanted_id) noexcept { return korvel::SignTagRecord(wanted_id); }

int ClearSign(const char* wanted_id) noexcept { return korvel::ClearTagRecord(wanted_id); }

int CheckTag(const char* wanted_id, char* buffer) noexcept {
    return korvel::CheckTagRecord(wanted_id, buffer);
}

int ReadTags(char* buffer, int attempts) noexcept { return korvel::SurveyTags(buffer, attempts); }

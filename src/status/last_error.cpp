#include "status/last_error.h"

#include <string>

#include "error_texts.h"

namespace korvel {
namespace {

std::int32_t last_status = STATUS_SUCCESS;
// Every text but one is a constant, so setting it never allocates: the exception barrier can
// record running out of memory. Only the tag-not-found text is composed, into composed_text.
std::string_view last_error_text;
std::string composed_text;

void Set(std::int32_t status, std::string_view text) {
    last_status = status;
    last_error_text = text;
}

}  // namespace

std::int32_t LastStatus() { return last_status; }

std::string_view LastErrorText() { return last_error_text; }

void BeginGuardedCall() { Set(STATUS_SUCCESS, {}); }

void BeginOpenCall() { last_status = STATUS_SUCCESS; }

void SetLibraryStatus(std::int32_t status) { Set(status, StatusText(status)); }

void SetTagNotFound(std::string_view wanted_id) {
    // Composed aside first: when memory runs out here, the last status and text stay whole.
    std::string text(StatusText(STATUS_TAG_NOT_FOUND));
    text.append(wanted_id);
    composed_text.swap(text);
    Set(STATUS_TAG_NOT_FOUND, composed_text);
}

void KeepSdkStatus(std::int32_t sdk_status) { last_status = sdk_status; }

void SetRecordWriteFailed(std::int32_t sdk_status) { Set(sdk_status, error_text::WRITE_ERROR); }

void SetRecordReadFailed(std::int32_t sdk_status) { Set(sdk_status, error_text::READ_ERROR); }

void SetWrongTag() { Set(STATUS_SUCCESS, error_text::BAD_RECORD); }

}  // namespace korvel

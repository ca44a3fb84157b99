#include "status/last_error.h"

#include <string>

#include "status/error_texts.h"

namespace korvel {
namespace {

std::int32_t last_status = STATUS_SUCCESS;
std::string last_error_text;

void Set(std::int32_t status, std::string_view text) {
    last_status = status;
    last_error_text.assign(text);
}

}  // namespace

std::int32_t LastStatus() { return last_status; }

std::string_view LastErrorText() { return last_error_text; }

void BeginGuardedCall() { Set(STATUS_SUCCESS, {}); }

void BeginOpenCall() { last_status = STATUS_SUCCESS; }

void SetLibraryStatus(std::int32_t status) { Set(status, StatusText(status)); }

void SetTagNotFound(std::string_view wanted_id) {
    SetLibraryStatus(STATUS_TAG_NOT_FOUND);
    last_error_text.append(wanted_id);
}

void KeepSdkStatus(std::int32_t sdk_status) { last_status = sdk_status; }

void SetRecordWriteFailed(std::int32_t sdk_status) { Set(sdk_status, error_text::WRITE_ERROR); }

void SetRecordReadFailed(std::int32_t sdk_status) { Set(sdk_status, error_text::READ_ERROR); }

void SetWrongTag() { Set(STATUS_SUCCESS, error_text::BAD_RECORD); }

}  // namespace korvel

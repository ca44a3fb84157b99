// The last status and error text that GetError reports. The state is private to
// last_error.cpp: every write goes through one of the functions below, so that each status
// leaves the same text wherever it is set, and every reader sees both as one.
#pragma once

#include <cstdint>
#include <string_view>

#include "status_table.h"

namespace korvel {

// Readers. The status is STATUS_SUCCESS, a status of the table, or an SDK status as it came;
// the text is Windows-1251 bytes, empty after success.
std::int32_t LastStatus();
std::string_view LastErrorText();

// The start of a guarded call: STATUS_SUCCESS and no text, whatever the last call left.
void BeginGuardedCall();

// The start of OpenReader: STATUS_SUCCESS, with the text of the last failure left standing.
void BeginOpenCall();

// A status of the table with its text (STATUS_NO_READER, STATUS_BAD_POWER).
void SetLibraryStatus(std::int32_t status);

// STATUS_TAG_NOT_FOUND, its text followed by the wanted ID's bytes as the caller gave them.
void SetTagNotFound(std::string_view wanted_id);

// The status an inventory or a record read or write returned, stored as it came; the text stays.
void KeepSdkStatus(std::int32_t sdk_status);

// A failed record write or read: the SDK's status with the library's text for it.
void SetRecordWriteFailed(std::int32_t sdk_status);
void SetRecordReadFailed(std::int32_t sdk_status);

// A record that was read but is cleared or not the tag's own. The read succeeded, so the status
// is STATUS_SUCCESS; the text alone says that the check failed.
void SetWrongTag();

}  // namespace korvel

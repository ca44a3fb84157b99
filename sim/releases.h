// Taking back what an SDK call handed out, checked against the accounting (handouts.h) before
// anything is touched. Both backends release this way: the replay matches a release against
// its trace first, and the objects it handed out come back like the world's.
#pragma once

#include <cstdint>

#include "backend.h"
#include "handouts.h"

namespace stsim {

// SkyeTek_FreeDevices and SkyeTek_FreeReaders (`function`): a device or reader list and its
// count. A release error is noted in the call log and recorded; the entry is committed.
void ReleaseHandleList(CallRecord& call, const char* function, Kind kind, const void* list,
                       uint32_t count);

// SkyeTek_FreeTags: the tag list, given back by the reader it was delivered to with its count.
// Returns STSIM_STATUS_BAD_RELEASE for a bad release, else the armed failure's status or 1.
int32_t ReleaseTagList(CallRecord& call, const ArmedCall& injected, StReader reader, StTag** tags,
                       uint16_t count);

// SkyeTek_FreeData: a data object, or NULL (nothing to release).
void ReleaseData(CallRecord& call, StData* data);

}  // namespace stsim

/*
 * Turns the simulator's own status codes into text from a single table. Both public functions look
 * a code up through Find, so one table row supplies the name and the phrase alike. A code without
 * a row is not an error: StatusName gives nullptr for it and StatusText gives the bare number.
 */
#include "statuses.h"

#include "stapi_sim.h"

namespace stsim {
namespace {

struct StatusEntry {
    // Unique per row: Find stops at the first match, so a second row with the same status would
    // never be reached.
    int32_t status;
    const char* name;
    // Stored without parentheses, as StatusText adds them.
    const char* phrase;
};

constexpr StatusEntry STATUSES[] = {
    {STSIM_STATUS_BAD_READER, "STSIM_STATUS_BAD_READER", "reader not handed out"},
    {STSIM_STATUS_BAD_TAG, "STSIM_STATUS_BAD_TAG", "tag record not in a live list"},
    {STSIM_STATUS_NULL_ARGUMENT, "STSIM_STATUS_NULL_ARGUMENT", "NULL argument"},
    {STSIM_STATUS_BAD_BLOCK, "STSIM_STATUS_BAD_BLOCK", "block outside tag memory"},
    {STSIM_STATUS_BAD_LENGTH, "STSIM_STATUS_BAD_LENGTH", "data length not 2 per block"},
    {STSIM_STATUS_BAD_FLAGS, "STSIM_STATUS_BAD_FLAGS", "flags or lock not 0"},
    {STSIM_STATUS_BAD_TAG_TYPE, "STSIM_STATUS_BAD_TAG_TYPE", "unsupported tag type"},
    {STSIM_STATUS_BAD_RELEASE, "STSIM_STATUS_BAD_RELEASE", "release error"},
    {STSIM_STATUS_BAD_DATA, "STSIM_STATUS_BAD_DATA", "data object not handed out"},
    {STSIM_STATUS_NO_PARAMETER, "STSIM_STATUS_NO_PARAMETER", "no such parameter"},
    {STSIM_STATUS_REFUSED, "STSIM_STATUS_REFUSED", "write refused"},
    {STSIM_STATUS_INTERNAL, "STSIM_STATUS_INTERNAL", "simulator out of memory"},
    {STSIM_STATUS_NOT_SAVED, "STSIM_STATUS_NOT_SAVED", "field file not saved"},
    {STSIM_STATUS_REPLAY_DIVERGED, "STSIM_STATUS_REPLAY_DIVERGED",
     "not the call the trace has next"},
};

// The result points into the constant table, so it stays valid for the whole run and nobody frees
// it.
const StatusEntry* Find(int32_t status) {
    for (const auto& entry : STATUSES) {
        if (entry.status == status) {
            return &entry;
        }
    }
    return nullptr;
}

}  // namespace

const char* StatusName(int32_t status) {
    const StatusEntry* entry = Find(status);
    return entry ? entry->name : nullptr;
}

std::string StatusText(int32_t status) {
    const StatusEntry* entry = Find(status);
    std::string text = std::to_string(status);
    if (entry) {
        // A row with the phrase "write refused" gives the number followed by " (write refused)".
        text += std::string(" (") + entry->phrase + ")";
    }
    return text;
}

}  // namespace stsim

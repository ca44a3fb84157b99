// What the SDK functions and both backends share: recognising handed-out handles without
// dereferencing unknown pointers, naming them for the call log, and the guard of every call.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "forced_unwind.h"
#include "handouts.h"
#include "simulator_lock.h"
#include "world.h"

namespace stsim {

// The reader behind `handle` when it is in a reader list now handed out, else nullptr.
const Reader* HandedOutReader(StReader handle);

// Call-log number and text of a reader: N and "reader#N"; 0 and "NULL"; -1 and "unknown reader".
int64_t ReaderNumber(StReader handle);
std::string ReaderText(StReader handle);

// The same for a handed-out list or data object: its serial and "taglist#3", also once given
// back ("taglist#3 (released)"); 0 and "NULL"; -1 and "unknown taglist".
int64_t HandoutNumber(const void* key, Kind kind);
std::string HandoutText(const void* key, Kind kind);

// A tag record found in a live tag list.
struct LiveTagRecord {
    Handout* list = nullptr;
    const TagList* tags = nullptr;
    int tag = -1;  // world tag index
};
std::optional<LiveTagRecord> FindLiveTagRecord(const StTag* record);

// "tag 3074257BF719000000000001", "tag #2 (no ID record)", "tag #3 (0-byte ID)",
// "tag (not in a live list)" or "tag NULL".
std::string TagRecordText(const StTag* record);

// A data object the caller passes in: "data 04 91" or "data (0 bytes)" for a live one whose
// bytes are given; else "data NULL", "data#2 (released)" or "unknown data".
std::string DataArgText(const StData* data, const std::vector<uint8_t>* bytes);

// The bytes of a data object the simulator handed out and that still points at its own
// storage, or nullptr. Never dereferences a pointer it does not know.
std::optional<std::vector<uint8_t>> LiveDataBytes(const StData* data);

// "block 0 x1", or "address NULL".
std::string AddressText(const StAddress* address);

// Runs an SDK function body under the simulator's lock, so that nothing thrown escapes through
// the C interface but the unwinding of a cancelled thread, which must go on to the thread's end.
template <class Body, class Result>
KORVEL_CATCHES_FORCED_UNWIND Result Guarded(Body body, Result on_failure) {
    const SimulatorLock lock;
    try {
        return body();
    } catch (korvel::ForcedUnwind&) {
        throw;
    } catch (...) {
        return on_failure;
    }
}

}  // namespace stsim

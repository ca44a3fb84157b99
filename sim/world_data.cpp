// The world's data objects: those a caller asks for, and the release of any it handed out.
#include "faults.h"
#include "releases.h"
#include "sdk_support.h"
#include "world_backend.h"

namespace stsim {

// Hands out zero-filled data objects and takes them back. Each method counts its own calls from 1,
// and a fault set holding 0 applies to every call.
StData* WorldBackend::AllocateData(CallRecord& call, const ArmedCall& injected, uint32_t size) {
    const auto& faults = TheFaults().allocate_faults;
    const uint32_t call_number = ++allocate_calls_;
    // The count has already gone up, so injected failures use up numbers too: with a fault on 2,
    // the second call fails whatever the first did.
    if (injected || faults.count(call_number) || faults.count(0)) {
        call.Result(0, "NULL").Commit();
        return nullptr;
    }
    Handout& live = TheHandouts().Add(NewDataObject(std::vector<uint8_t>(size, 0)));
    call.Result(live.serial, live.Name()).Commit();
    return &std::get<DataObject>(live.payload).record;
}

void WorldBackend::FreeData(CallRecord& call, StData* data) {
    const auto& kept = TheFaults().free_data_kept;
    const uint32_t call_number = ++free_data_calls_;
    // Only a live data object can be kept; any other pointer goes on to ReleaseData even when the
    // fault matches.
    if ((kept.count(call_number) || kept.count(0)) &&
        TheHandouts().Live(data, Kind::DATA) != nullptr) {
        call.Note("(kept: a fault leaves it handed out)").Commit();
        return;
    }
    ReleaseData(call, data);
}

}  // namespace stsim

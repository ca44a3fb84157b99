// Data objects the caller asks for, and the release of any data object the simulator handed out.
#include "replay.h"
#include "sdk_support.h"

using namespace stsim;

extern "C" {

STAPI_API StData* STAPI_CALL SkyeTek_AllocateData(uint32_t size) {
    return Guarded(
        [&]() -> StData* {
            const auto injected = ArmedFailure();
            World& world = TheWorld();
            const uint32_t call_number = ++world.allocate_calls;
            CallRecord call("SkyeTek_AllocateData");
            call.Arg(size, std::to_string(size));
            if (Replaying()) {
                return ReplayAllocateData(call, size);
            }
            if (injected || world.allocate_faults.count(call_number) ||
                world.allocate_faults.count(0)) {
                call.Result(0, "NULL").Commit();
                return nullptr;
            }
            Handout& live = TheHandouts().Add(NewDataObject(std::vector<uint8_t>(size, 0)));
            call.Result(live.serial, live.Name()).Commit();
            return &std::get<DataObject>(live.payload).record;
        },
        static_cast<StData*>(nullptr));
}

STAPI_API void STAPI_CALL SkyeTek_FreeData(StData* data) {
    Guarded(
        [&] {
            ArmedFailure();
            if (Replaying()) {
                ReplayFreeData(data);
            }
            CallRecord call("SkyeTek_FreeData");
            call.Arg(HandoutNumber(data, Kind::DATA), HandoutText(data, Kind::DATA));
            World& world = TheWorld();
            const uint32_t call_number = ++world.free_data_calls;
            const bool kept = !Replaying() && (world.free_data_kept.count(call_number) ||
                                               world.free_data_kept.count(0));
            std::string error;
            if (Handout* live = TheHandouts().Live(data, Kind::DATA); live != nullptr && kept) {
                call.Note("(kept: a fault leaves it handed out)");
            } else if (live != nullptr) {
                TheHandouts().Release(*live);
            } else if (data == nullptr) {
                // Like free(NULL): a caller may hand back what a failed allocation gave it.
                call.Note("(nothing to release)");
            } else if (TheHandouts().ReleasedSerial(data, Kind::DATA) != 0) {
                error = "already released";
            } else {
                error = "not handed out by the simulator";
            }
            if (!error.empty()) {
                TheHandouts().RecordError("SkyeTek_FreeData(" + HandoutText(data, Kind::DATA) +
                                          "): " + error);
                call.Note("release error: " + error);
            }
            call.Commit();
            return 0;
        },
        0);
}

}  // extern "C"

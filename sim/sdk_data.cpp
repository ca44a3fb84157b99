// Data objects the caller asks for, and the release of any data object the simulator handed out.
#include "backend.h"
#include "faults.h"
#include "sdk_support.h"

using namespace stsim;

extern "C" {

STAPI_API StData* STAPI_CALL SkyeTek_AllocateData(uint32_t size) {
    return Guarded(
        [&] {
            const auto injected = ArmedFailure();
            CallRecord call("SkyeTek_AllocateData");
            call.Arg(size, std::to_string(size));
            return TheBackend().AllocateData(call, injected, size);
        },
        static_cast<StData*>(nullptr));
}

STAPI_API void STAPI_CALL SkyeTek_FreeData(StData* data) {
    Guarded(
        [&] {
            ArmedFailure();
            CallRecord call("SkyeTek_FreeData");
            call.Arg(HandoutNumber(data, Kind::DATA), HandoutText(data, Kind::DATA));
            TheBackend().FreeData(call, data);
            return 0;
        },
        0);
}

}  // extern "C"

// Reader system parameters: any parameter number holds a run of bytes.
#include "backend.h"
#include "faults.h"
#include "sdk_support.h"

using namespace stsim;

extern "C" {

STAPI_API int32_t STAPI_CALL SkyeTek_GetSystemParameter(StReader reader, uint32_t parameter,
                                                        StData** data) {
    return Guarded(
        [&] {
            // Fetched here but not acted on: the backend decides what an armed failure does, since
            // it may ask for success without a data object instead of a failing status.
            const auto injected = ArmedFailure();
            CallRecord call("SkyeTek_GetSystemParameter");
            call.Arg(ReaderNumber(reader), ReaderText(reader))
                .Arg(parameter, std::to_string(parameter));
            return TheBackend().GetSystemParameter(call, injected, reader, parameter, data);
        },
        int32_t{STSIM_STATUS_INTERNAL});
}

STAPI_API int32_t STAPI_CALL SkyeTek_SetSystemParameter(StReader reader, uint32_t parameter,
                                                        StData* data) {
    return Guarded(
        [&] {
            const auto injected = ArmedFailure();
            CallRecord call("SkyeTek_SetSystemParameter");
            call.Arg(ReaderNumber(reader), ReaderText(reader))
                .Arg(parameter, std::to_string(parameter));
            // Taken before the backend runs, so the log text and the backend work from the same
            // copy of the bytes.
            const PassedBytes bytes = LiveDataBytes(data);
            // Three arguments leave room for the object's number, unlike in a block write. A live
            // data#2 holding 01 2A FF is logged as the number 2 with the text "data 01 2A FF".
            call.Arg(HandoutNumber(data, Kind::DATA), DataArgText(data, bytes ? &*bytes : nullptr));
            return TheBackend().SetSystemParameter(call, injected, reader, parameter, data, bytes);
        },
        int32_t{STSIM_STATUS_INTERNAL});
}

}  // extern "C"

// Reads and writes of tag memory blocks, addressed through a tag record of a live list.
#include "backend.h"
#include "faults.h"
#include "sdk_support.h"

using namespace stsim;

namespace {

// Logs the six arguments that block reads and writes share, in the order reader, tag, start block,
// blocks, flags, lock. An address of start 4 and 2 blocks gives the numbers 4 and 2 and the single
// text "block 4 x2"; a NULL address gives -1 twice.
CallRecord StartCall(const char* function, StReader reader, StTag* record, const StAddress* address,
                     uint8_t flags, uint8_t lock) {
    CallRecord call(function);
    const auto found = FindLiveTagRecord(record);
    // The block fields are widened to int64_t before the choice, so that the -1 of a NULL address
    // is not converted to an unsigned field type.
    call.Arg(ReaderNumber(reader), ReaderText(reader))
        .Arg(found ? found->tag : -1, TagRecordText(record))
        .Arg(address ? int64_t{address->start_block} : -1, AddressText(address))
        .Number(address ? int64_t{address->blocks} : -1)
        .Arg(flags, std::to_string(flags))
        .Arg(lock, std::to_string(lock));
    return call;
}

}  // namespace

extern "C" {

STAPI_API int32_t STAPI_CALL SkyeTek_ReadTagData(StReader reader, StTag* tag, StAddress* address,
                                                 uint8_t flags, uint8_t lock, StData** data) {
    return Guarded(
        [&] {
            const auto injected = ArmedFailure();
            CallRecord call = StartCall("SkyeTek_ReadTagData", reader, tag, address, flags, lock);
            return TheBackend().ReadTagData(call, injected, reader, tag, address, flags, lock,
                                            data);
        },
        int32_t{STSIM_STATUS_INTERNAL});
}

STAPI_API int32_t STAPI_CALL SkyeTek_WriteTagData(StReader reader, StTag* tag, StAddress* address,
                                                  uint8_t flags, uint8_t lock, StData* data) {
    return Guarded(
        [&] {
            const auto injected = ArmedFailure();
            CallRecord call = StartCall("SkyeTek_WriteTagData", reader, tag, address, flags, lock);
            // Stays empty for a NULL, released or re-pointed object, whereas a live object of
            // length 0 gives an engaged, empty vector.
            const PassedBytes bytes = LiveDataBytes(data);
            // Text only: the six argument numbers of a logged call are already used up by
            // StartCall.
            call.TextArg(DataArgText(data, bytes ? &*bytes : nullptr));
            return TheBackend().WriteTagData(call, injected, reader, tag, address, flags, lock,
                                             data, bytes);
        },
        int32_t{STSIM_STATUS_INTERNAL});
}

}  // extern "C"

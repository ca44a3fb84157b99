// Inventory: the list of tags the reader sees, and its release.
#include <cstdio>

#include "backend.h"
#include "faults.h"
#include "sdk_support.h"

using namespace stsim;

extern "C" {

STAPI_API int32_t STAPI_CALL SkyeTek_GetTags(StReader reader, uint32_t tag_type, StTag*** tags,
                                             uint16_t* count) {
    return Guarded(
        [&] {
            const auto injected = ArmedFailure();
            CallRecord call("SkyeTek_GetTags");
            call.Arg(ReaderNumber(reader), ReaderText(reader));
            // Sixteen characters are enough for any 32-bit type: "0x", at most eight hex digits
            // and the terminator make 11. Type 0x8200 is logged as the number 33280 with the text
            // "0x8200".
            char type_text[16];
            std::snprintf(type_text, sizeof type_text, "0x%X", tag_type);
            call.Arg(tag_type, type_text);
            return TheBackend().GetTags(call, injected, reader, tag_type, tags, count);
        },
        int32_t{STSIM_STATUS_INTERNAL});
}

STAPI_API int32_t STAPI_CALL SkyeTek_FreeTags(StReader reader, StTag** tags, uint16_t count) {
    return Guarded(
        [&] {
            // Unlike the void releases, this one has a status to return, so the armed failure is
            // handed on to the backend, which still has to take the list back when it reports that
            // failure.
            const auto injected = ArmedFailure();
            CallRecord call("SkyeTek_FreeTags");
            call.Arg(ReaderNumber(reader), ReaderText(reader))
                .Arg(HandoutNumber(tags, Kind::TAG_LIST), HandoutText(tags, Kind::TAG_LIST))
                .Arg(count, std::to_string(count));
            return TheBackend().FreeTags(call, injected, reader, tags, count);
        },
        int32_t{STSIM_STATUS_INTERNAL});
}

}  // extern "C"

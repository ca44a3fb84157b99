// Device and reader discovery and the release of their lists.
#include "backend.h"
#include "faults.h"
#include "sdk_support.h"

using namespace stsim;

namespace {

// The arguments of FreeDevices and FreeReaders: an array of handles with its count.
CallRecord StartListRelease(const char* function, Kind kind, const void* list, uint32_t count) {
    // Records the count as the caller passed it, before the backend has judged the list, so a
    // release with a wrong count is logged with that wrong count.
    CallRecord call(function);
    call.Arg(HandoutNumber(list, kind), HandoutText(list, kind)).Arg(count, std::to_string(count));
    return call;
}

}  // namespace

extern "C" {

STAPI_API uint32_t STAPI_CALL SkyeTek_DiscoverDevices(StDevice** devices) {
    return Guarded(
        [&] {
            // Evaluated on entry, before the arguments are looked at, so that this call takes its
            // place in the count of stsim_fail_call whatever it was passed.
            const auto injected = ArmedFailure();
            CallRecord call("SkyeTek_DiscoverDevices");
            return TheBackend().DiscoverDevices(call, injected, devices);
        },
        uint32_t{0});
}

STAPI_API uint32_t STAPI_CALL SkyeTek_DiscoverReaders(StDevice* devices, uint32_t device_count,
                                                      StReader** readers) {
    return Guarded(
        [&] {
            const auto injected = ArmedFailure();
            CallRecord call("SkyeTek_DiscoverReaders");
            // The list is looked up by its address and kind and its entries are not read here, so
            // a stale or unknown pointer can still be logged.
            call.Arg(HandoutNumber(devices, Kind::DEVICE_LIST),
                     HandoutText(devices, Kind::DEVICE_LIST))
                .Arg(device_count, std::to_string(device_count));
            return TheBackend().DiscoverReaders(call, injected, devices, device_count, readers);
        },
        uint32_t{0});
}

STAPI_API void STAPI_CALL SkyeTek_FreeDevices(StDevice* devices, uint32_t count) {
    Guarded(
        [&] {
            // A void release cannot report a failure, so the result is dropped, but the call must
            // still be made: with a failure armed for the 2nd call, a release made first uses up
            // call 1.
            ArmedFailure();
            CallRecord call =
                StartListRelease("SkyeTek_FreeDevices", Kind::DEVICE_LIST, devices, count);
            TheBackend().FreeDevices(call, devices, count);
            // Guarded returns what its body returns, so even a void function needs a value here;
            // it is discarded.
            return 0;
        },
        0);
}

STAPI_API void STAPI_CALL SkyeTek_FreeReaders(StReader* readers, uint32_t count) {
    Guarded(
        [&] {
            ArmedFailure();
            CallRecord call =
                StartListRelease("SkyeTek_FreeReaders", Kind::READER_LIST, readers, count);
            TheBackend().FreeReaders(call, readers, count);
            return 0;
        },
        0);
}

}  // extern "C"

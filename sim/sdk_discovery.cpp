// Device and reader discovery and the release of their lists.
#include "latency.h"
#include "replay.h"
#include "sdk_support.h"

using namespace stsim;

namespace {

// Shared by FreeDevices and FreeReaders: both give back an array of handles with its count.
template <class ListType>
void FreeHandleList(const char* function, Kind kind, const void* list, uint32_t count) {
    // There is no return after this: replay matches the release against the trace, and the code
    // below still takes the list back.
    if (Replaying()) {
        ReplayFreeList(kind, list, count);
    }
    CallRecord call(function);
    call.Arg(HandoutNumber(list, kind), HandoutText(list, kind)).Arg(count, std::to_string(count));
    std::string error;
    if (list == nullptr) {
        // An empty list is what a caller holds when discovery found nothing.
        if (count != 0) {
            error = "NULL list with count " + std::to_string(count);
        }
    } else if (Handout* live = TheHandouts().Live(list, kind)) {
        // ListType has to be the payload type that belongs to kind, or std::get throws. A wrong
        // count leaves the list live, so it can still be released with the right one: freeing a
        // list of 2 with count 3 only gives "wrong count 3, the list has 2".
        const size_t length = std::get<ListType>(live->payload).entries.size();
        if (length != count) {
            error =
                "wrong count " + std::to_string(count) + ", the list has " + std::to_string(length);
        } else {
            TheHandouts().Release(*live);
        }
    } else if (TheHandouts().ReleasedSerial(list, kind) != 0) {
        error = "already released";
    } else {
        error = "not handed out by the simulator";
    }
    // The error goes into the call's note and the handouts' error record, since the release
    // functions built on this return void and cannot tell the caller.
    if (!error.empty()) {
        call.Note("release error: " + error);
        TheHandouts().RecordError(std::string(function) + "(" + HandoutText(list, kind) + ", " +
                                  std::to_string(count) + "): " + error);
    }
    call.Commit();
}

// "[device#1, device#2]" for the devices or readers of the world.
template <class Object>
std::string Names(const std::vector<std::unique_ptr<Object>>& objects, const char* word) {
    std::string text = "[";
    for (size_t i = 0; i < objects.size(); ++i) {
        text += (i == 0 ? "" : ", ") + std::string(word) + "#" + std::to_string(objects[i]->number);
    }
    return text + "]";
}

}  // namespace

extern "C" {

STAPI_API uint32_t STAPI_CALL SkyeTek_DiscoverDevices(StDevice** devices) {
    return Guarded(
        [&]() -> uint32_t {
            const auto injected = ArmedFailure();
            CallRecord call("SkyeTek_DiscoverDevices");
            if (Replaying()) {
                return ReplayDiscoverDevices(call, devices);
            }
            const auto& world_devices = TheWorld().devices;
            if (devices == nullptr) {
                call.Result(0, "0").Note("(NULL result place)").Commit();
                return 0;
            }
            SpendCall();
            // An armed failure has no status to report through here, so it makes the call look as
            // if no device was found.
            if (world_devices.empty() || injected) {
                *devices = nullptr;
                call.Result(0, "0").Commit();
                return 0;
            }
            auto handout = NewHandout(Kind::DEVICE_LIST);
            auto& list = std::get<DeviceList>(handout->payload);
            for (const auto& device : world_devices) {
                // The list borrows the pointers. The world's unique_ptrs go on owning the devices,
                // so releasing the list does not destroy them.
                list.entries.push_back(device.get());
            }
            Handout& live = TheHandouts().Add(std::move(handout));
            // Fetched again from the stored handout, because the local one was moved away. The
            // caller gets the address of the vector's own storage, so entries must not grow while
            // the list is live.
            auto& entries = std::get<DeviceList>(live.payload).entries;
            *devices = entries.data();
            const auto count = static_cast<uint32_t>(entries.size());
            call.Result(count, std::to_string(count))
                .Note(live.Name() + " " + Names(world_devices, "device"))
                .Commit();
            return count;
        },
        uint32_t{0});
}

STAPI_API uint32_t STAPI_CALL SkyeTek_DiscoverReaders(StDevice* devices, uint32_t device_count,
                                                      StReader** readers) {
    return Guarded(
        [&]() -> uint32_t {
            const auto injected = ArmedFailure();
            World& world = TheWorld();
            // Goes up for replayed and refused calls as well, so these count towards
            // reader_from_call too.
            const uint32_t attempt = ++world.discover_readers_calls;
            CallRecord call("SkyeTek_DiscoverReaders");
            call.Arg(HandoutNumber(devices, Kind::DEVICE_LIST),
                     HandoutText(devices, Kind::DEVICE_LIST))
                .Arg(device_count, std::to_string(device_count));
            if (Replaying()) {
                return ReplayDiscoverReaders(call, devices, device_count, readers);
            }
            if (readers == nullptr) {
                call.Result(0, "0").Note("(NULL result place)").Commit();
                return 0;
            }
            *readers = nullptr;
            const Handout* device_list = TheHandouts().Live(devices, Kind::DEVICE_LIST);
            // The caller has to pass a live device list with its exact, non-zero count. A list of
            // 2 devices passed with count 1 finds no readers.
            const bool devices_ok =
                device_list != nullptr && device_count != 0 &&
                device_count == std::get<DeviceList>(device_list->payload).entries.size();
            // Only a call with a proper device list spends time, whether or not it then finds a
            // reader.
            if (devices_ok) {
                SpendCall();
            }
            // reader_from_call is the first attempt that can find readers: with 3, attempts 1 and
            // 2 return 0, and attempt 3 and later ones get the list. With 0 no attempt does.
            const bool found = devices_ok && !injected && !world.readers.empty() &&
                               world.reader_from_call != 0 && attempt >= world.reader_from_call;
            if (!found) {
                call.Result(0, "0");
                // The note sets a wrong argument apart from a search that found nothing; the
                // caller gets 0 in both cases.
                if (!devices_ok) {
                    call.Note("(not a live device list with its count)");
                }
                call.Commit();
                return 0;
            }
            auto handout = NewHandout(Kind::READER_LIST);
            auto& list = std::get<ReaderList>(handout->payload);
            for (const auto& reader : world.readers) {
                list.entries.push_back(reader.get());
            }
            Handout& live = TheHandouts().Add(std::move(handout));
            auto& entries = std::get<ReaderList>(live.payload).entries;
            *readers = entries.data();
            const auto count = static_cast<uint32_t>(entries.size());
            call.Result(count, std::to_string(count))
                .Note(live.Name() + " " + Names(world.readers, "reader"))
                .Commit();
            return count;
        },
        uint32_t{0});
}

STAPI_API void STAPI_CALL SkyeTek_FreeDevices(StDevice* devices, uint32_t count) {
    Guarded(
        [&] {
            // The result is dropped, as a function returning void has no way to report an armed
            // failure.
            ArmedFailure();
            FreeHandleList<DeviceList>("SkyeTek_FreeDevices", Kind::DEVICE_LIST, devices, count);
            return 0;
        },
        0);
}

STAPI_API void STAPI_CALL SkyeTek_FreeReaders(StReader* readers, uint32_t count) {
    Guarded(
        [&] {
            ArmedFailure();
            FreeHandleList<ReaderList>("SkyeTek_FreeReaders", Kind::READER_LIST, readers, count);
            // The value only gives the lambda a result of the same type as the second argument of
            // Guarded; the caller sees nothing of it.
            return 0;
        },
        0);
}

}  // extern "C"

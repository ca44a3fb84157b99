// The world's device and reader discovery, and the release of their lists.
#include "latency.h"
#include "releases.h"
#include "sdk_support.h"
#include "world_backend.h"

namespace stsim {
namespace {

// "[device#1, device#2]" for the devices or readers of the world.
template <class Object>
std::string Names(const std::vector<std::unique_ptr<Object>>& objects, const char* word) {
    std::string text = "[";
    for (size_t i = 0; i < objects.size(); ++i) {
        // The word becomes a std::string first, since two character pointers cannot be added. The
        // number is the object's own, not its position in the list.
        text += (i == 0 ? "" : ", ") + std::string(word) + "#" + std::to_string(objects[i]->number);
    }
    return text + "]";
}

}  // namespace

uint32_t WorldBackend::DiscoverDevices(CallRecord& call, const ArmedCall& injected,
                                       StDevice** devices) {
    const auto& world_devices = TheWorld().devices;
    if (devices == nullptr) {
        call.Result(0, "0").Note("(NULL result place)").Commit();
        return 0;
    }
    // Spent before the outcome is decided, so an empty world or an injected failure costs a call
    // as well; a NULL result place does not.
    SpendCall();
    if (world_devices.empty() || injected) {
        *devices = nullptr;
        call.Result(0, "0").Commit();
        return 0;
    }
    auto handout = NewHandout(Kind::DEVICE_LIST);
    auto& list = std::get<DeviceList>(handout->payload);
    for (const auto& device : world_devices) {
        list.entries.push_back(device.get());
    }
    Handout& live = TheHandouts().Add(std::move(handout));
    // The local handout was moved from, so the entries are reached through the stored one. Their
    // address is taken only once the list is full, because push_back may move the array.
    auto& entries = std::get<DeviceList>(live.payload).entries;
    *devices = entries.data();
    const auto count = static_cast<uint32_t>(entries.size());
    call.Result(count, std::to_string(count))
        .Note(live.Name() + " " + Names(world_devices, "device"))
        .Commit();
    return count;
}

// Finds readers only for a live device list passed with its exact count, and only from the call
// numbered reader_from_call on. Once the result place is known to exist it is cleared, so every
// later return of 0 leaves it NULL.
uint32_t WorldBackend::DiscoverReaders(CallRecord& call, const ArmedCall& injected,
                                       StDevice* devices, uint32_t device_count,
                                       StReader** readers) {
    const World& world = TheWorld();
    // Counted ahead of every check, so refused calls bring the readers nearer: with
    // reader_from_call 3, two calls with a NULL result place are enough for the third call to
    // succeed.
    const uint32_t attempt = ++discover_readers_calls_;
    if (readers == nullptr) {
        call.Result(0, "0").Note("(NULL result place)").Commit();
        return 0;
    }
    *readers = nullptr;
    const Handout* device_list = TheHandouts().Live(devices, Kind::DEVICE_LIST);
    // The NULL test must come first, as the last condition reads the list. For two devices only a
    // count of 2 passes; 0 is refused even for an empty list.
    const bool devices_ok =
        device_list != nullptr && device_count != 0 &&
        device_count == std::get<DeviceList>(device_list->payload).entries.size();
    if (devices_ok) {
        SpendCall();
    }
    // A reader_from_call of 0 means that no call finds a reader, which needs its own test because
    // every attempt number is at least 1.
    const bool found = devices_ok && !injected && !world.readers.empty() &&
                       world.reader_from_call != 0 && attempt >= world.reader_from_call;
    if (!found) {
        call.Result(0, "0");
        // The note tells a wrong argument from a world that simply shows no reader yet; both
        // return 0.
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
}

// Both list releases share ReleaseHandleList and differ only in the call name and the kind of list
// they pass.
void WorldBackend::FreeDevices(CallRecord& call, StDevice* devices, uint32_t count) {
    ReleaseHandleList(call, "SkyeTek_FreeDevices", Kind::DEVICE_LIST, devices, count);
}

void WorldBackend::FreeReaders(CallRecord& call, StReader* readers, uint32_t count) {
    ReleaseHandleList(call, "SkyeTek_FreeReaders", Kind::READER_LIST, readers, count);
}

}  // namespace stsim

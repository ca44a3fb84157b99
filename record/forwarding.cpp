// The twelve SDK functions of the recording stapi: each forwards to the real SDK with the
// host's own arguments and result places, untouched, and records what it was given and what
// came back. Result places are read only after the call, and only where the SDK wrote them:
// a place that still holds what the host left there is not the SDK's to describe.
#include "call_args.h"
#include "real_sdk.h"
#include "recording.h"

using namespace korvel::record;
using korvel::trace::Function;
using korvel::trace::HandleKind;
using korvel::trace::HandleNumbers;
using korvel::trace::Value;
namespace trace = korvel::trace;

namespace {

// What a call returns when there is no real SDK to forward it to.
constexpr int32_t NO_SDK_STATUS = 0;

Value Number(int64_t value) { return Value(value); }

// One call that returns a value: `args(numbers)` describes it before it is made, `forward()`
// makes it, `results(call, numbers, result)` records what came back.
template <class Args, class Forward, class Results>
auto Forwarded(Function function, Args args, Forward forward, Results results) {
    Recording recording(function);
    recording.Record([&](trace::Call& call, HandleNumbers& numbers) { call.args = args(numbers); });
    const auto result = recording.Time(forward);
    recording.Record(
        [&](trace::Call& call, HandleNumbers& numbers) { results(call, numbers, result); });
    recording.Finish();
    return result;
}

// The place after the call names something the SDK handed out: it changed, or the call says
// it delivered (a new object may reuse the address of one the host still had in its place).
template <class Pointer>
bool Delivered(Pointer before, Pointer after, bool says_delivered) {
    return after != nullptr && (after != before || says_delivered);
}

template <class Pointer>
Pointer Peek(Pointer* place) {
    return place != nullptr ? *place : nullptr;
}

// The bytes of a data object the host passes in, read only when the SDK handed it out: a
// pointer the recorder does not know may point anywhere.
Value KnownDataBytes(const HandleNumbers& numbers, const StData* data) {
    return numbers.Find(HandleKind::DATA, data) > 0 ? DataBytes(data) : Value();
}

// A device or reader list that discovery delivered, with the handles in it.
template <class Handle, class Args, class Forward>
uint32_t ForwardDiscovery(Function function, HandleKind list_kind, HandleKind entry_kind,
                          const char* list_key, const char* entries_key, Handle** place, Args args,
                          Forward forward) {
    Handle* const before = Peek(place);
    return Forwarded(function, args, forward,
                     [&](trace::Call& call, HandleNumbers& numbers, uint32_t count) {
                         call.result = count;
                         Handle* after = Peek(place);
                         Handle* list = Delivered(before, after, count > 0) ? after : nullptr;
                         Value entries = Value::array();
                         call.out[list_key] = Number(numbers.Deliver(list_kind, list));
                         for (uint32_t i = 0; list != nullptr && i < count; ++i) {
                             entries.push_back(Number(numbers.Deliver(entry_kind, list[i])));
                         }
                         call.out[entries_key] = std::move(entries);
                     });
}

// A read that may deliver a data object: its status, and the object's number and bytes.
template <class Args, class Forward>
int32_t ForwardDataRead(Function function, Args args, StData** place, Forward forward) {
    StData* const before = Peek(place);
    return Forwarded(function, args, forward,
                     [&](trace::Call& call, HandleNumbers& numbers, int32_t status) {
                         call.result = status;
                         StData* after = Peek(place);
                         StData* data = Delivered(before, after, status == 1) ? after : nullptr;
                         call.out["data"] = Number(numbers.Deliver(HandleKind::DATA, data));
                         if (data != nullptr) {
                             call.out["bytes"] = DataBytes(data);
                         }
                     });
}

// A call whose status is all it answers.
template <class Args, class Forward>
int32_t ForwardStatus(Function function, Args args, Forward forward) {
    return Forwarded(
        function, args, forward,
        [](trace::Call& call, HandleNumbers&, int32_t status) { call.result = status; });
}

// FreeDevices and FreeReaders: a list of handles given back with its count.
void ForwardListRelease(Function function, HandleKind kind, void** list, uint32_t count,
                        void(STAPI_CALL* release)(void**, uint32_t)) {
    Recording recording(function);
    recording.Record([&](trace::Call& call, HandleNumbers& numbers) {
        call.args = trace::FreeListArgs(numbers, kind, list, count);
        numbers.Forget(kind, list);
    });
    recording.Time([&] { release(list, count); });
    recording.Finish();
}

}  // namespace

extern "C" {

STAPI_API uint32_t STAPI_CALL SkyeTek_DiscoverDevices(StDevice** devices) {
    const RealSdk* sdk = TheRealSdk();
    if (sdk == nullptr) {
        return 0;
    }
    return ForwardDiscovery(
        Function::DISCOVER_DEVICES, HandleKind::DEVICE_LIST, HandleKind::DEVICE, "devicelist",
        "devices", devices, [](const HandleNumbers&) { return Value::object(); },
        [&] { return sdk->discover_devices(devices); });
}

STAPI_API uint32_t STAPI_CALL SkyeTek_DiscoverReaders(StDevice* devices, uint32_t device_count,
                                                      StReader** readers) {
    const RealSdk* sdk = TheRealSdk();
    if (sdk == nullptr) {
        return 0;
    }
    return ForwardDiscovery(
        Function::DISCOVER_READERS, HandleKind::READER_LIST, HandleKind::READER, "readerlist",
        "readers", readers,
        [&](const HandleNumbers& numbers) {
            return trace::DiscoverReadersArgs(numbers, devices, device_count);
        },
        [&] { return sdk->discover_readers(devices, device_count, readers); });
}

STAPI_API void STAPI_CALL SkyeTek_FreeDevices(StDevice* devices, uint32_t count) {
    if (const RealSdk* sdk = TheRealSdk()) {
        ForwardListRelease(Function::FREE_DEVICES, HandleKind::DEVICE_LIST, devices, count,
                           sdk->free_devices);
    }
}

STAPI_API void STAPI_CALL SkyeTek_FreeReaders(StReader* readers, uint32_t count) {
    if (const RealSdk* sdk = TheRealSdk()) {
        ForwardListRelease(Function::FREE_READERS, HandleKind::READER_LIST, readers, count,
                           sdk->free_readers);
    }
}

STAPI_API int32_t STAPI_CALL SkyeTek_GetTags(StReader reader, uint32_t tag_type, StTag*** tags,
                                             uint16_t* count) {
    const RealSdk* sdk = TheRealSdk();
    if (sdk == nullptr) {
        return NO_SDK_STATUS;
    }
    return Forwarded(
        Function::GET_TAGS,
        [&](const HandleNumbers& numbers) { return trace::GetTagsArgs(numbers, reader, tag_type); },
        [&] { return sdk->get_tags(reader, tag_type, tags, count); },
        [&](trace::Call& call, HandleNumbers& numbers, int32_t status) {
            call.result = status;
            const uint16_t delivered_count = count != nullptr ? *count : 0;
            call.out["count"] = Number(delivered_count);
            // Only a successful inventory owes a list; on any other status the place is not
            // read.
            StTag** list = status == 1 ? Peek(tags) : nullptr;
            if (list == nullptr) {
                return;
            }
            call.out["taglist"] = Number(numbers.Deliver(HandleKind::TAG_LIST, list));
            Value entries = Value::array();
            for (uint16_t i = 0; i < delivered_count; ++i) {
                Value entry = Value::object();
                const StTag* tag = list[i];
                entry["tag"] = Number(numbers.Deliver(HandleKind::TAG, tag));
                if (tag != nullptr) {
                    numbers.AddTagOfList(list, tag);
                    entry["reserved"] = Number(tag->reserved);
                    entry["id"] = DataBytes(tag->id);
                }
                entries.push_back(std::move(entry));
            }
            call.out["tags"] = std::move(entries);
        });
}

STAPI_API int32_t STAPI_CALL SkyeTek_FreeTags(StReader reader, StTag** tags, uint16_t count) {
    const RealSdk* sdk = TheRealSdk();
    if (sdk == nullptr) {
        return NO_SDK_STATUS;
    }
    return Forwarded(
        Function::FREE_TAGS,
        [&](const HandleNumbers& numbers) {
            return trace::FreeTagsArgs(numbers, reader, tags, count);
        },
        [&] { return sdk->free_tags(reader, tags, count); },
        [&](trace::Call& call, HandleNumbers& numbers, int32_t status) {
            call.result = status;
            if (status == 1) {
                numbers.Forget(HandleKind::TAG_LIST, tags);
            }
        });
}

STAPI_API int32_t STAPI_CALL SkyeTek_ReadTagData(StReader reader, StTag* tag, StAddress* address,
                                                 uint8_t flags, uint8_t lock, StData** data) {
    const RealSdk* sdk = TheRealSdk();
    if (sdk == nullptr) {
        return NO_SDK_STATUS;
    }
    return ForwardDataRead(
        Function::READ_TAG_DATA,
        [&](const HandleNumbers& numbers) {
            return trace::ReadTagDataArgs(numbers, reader, tag, address, flags, lock);
        },
        data, [&] { return sdk->read_tag_data(reader, tag, address, flags, lock, data); });
}

STAPI_API int32_t STAPI_CALL SkyeTek_WriteTagData(StReader reader, StTag* tag, StAddress* address,
                                                  uint8_t flags, uint8_t lock, StData* data) {
    const RealSdk* sdk = TheRealSdk();
    if (sdk == nullptr) {
        return NO_SDK_STATUS;
    }
    return ForwardStatus(
        Function::WRITE_TAG_DATA,
        [&](const HandleNumbers& numbers) {
            return trace::WriteTagDataArgs(numbers, reader, tag, address, flags, lock, data,
                                           KnownDataBytes(numbers, data));
        },
        [&] { return sdk->write_tag_data(reader, tag, address, flags, lock, data); });
}

STAPI_API int32_t STAPI_CALL SkyeTek_GetSystemParameter(StReader reader, uint32_t parameter,
                                                        StData** data) {
    const RealSdk* sdk = TheRealSdk();
    if (sdk == nullptr) {
        return NO_SDK_STATUS;
    }
    return ForwardDataRead(
        Function::GET_SYSTEM_PARAMETER,
        [&](const HandleNumbers& numbers) {
            return trace::GetSystemParameterArgs(numbers, reader, parameter);
        },
        data, [&] { return sdk->get_system_parameter(reader, parameter, data); });
}

STAPI_API int32_t STAPI_CALL SkyeTek_SetSystemParameter(StReader reader, uint32_t parameter,
                                                        StData* data) {
    const RealSdk* sdk = TheRealSdk();
    if (sdk == nullptr) {
        return NO_SDK_STATUS;
    }
    return ForwardStatus(
        Function::SET_SYSTEM_PARAMETER,
        [&](const HandleNumbers& numbers) {
            return trace::SetSystemParameterArgs(numbers, reader, parameter, data,
                                                 KnownDataBytes(numbers, data));
        },
        [&] { return sdk->set_system_parameter(reader, parameter, data); });
}

STAPI_API StData* STAPI_CALL SkyeTek_AllocateData(uint32_t size) {
    const RealSdk* sdk = TheRealSdk();
    if (sdk == nullptr) {
        return nullptr;
    }
    return Forwarded(
        Function::ALLOCATE_DATA,
        [&](const HandleNumbers&) { return trace::AllocateDataArgs(size); },
        [&] { return sdk->allocate_data(size); },
        [](trace::Call& call, HandleNumbers& numbers, StData* data) {
            call.result = numbers.Deliver(HandleKind::DATA, data);
            if (data != nullptr) {
                call.out["bytes"] = DataBytes(data);
            }
        });
}

STAPI_API void STAPI_CALL SkyeTek_FreeData(StData* data) {
    const RealSdk* sdk = TheRealSdk();
    if (sdk == nullptr) {
        return;
    }
    Recording recording(Function::FREE_DATA);
    recording.Record([&](trace::Call& call, HandleNumbers& numbers) {
        call.args = trace::FreeDataArgs(numbers, data);
        numbers.Forget(HandleKind::DATA, data);
    });
    recording.Time([&] { sdk->free_data(data); });
    recording.Finish();
}

}  // extern "C"

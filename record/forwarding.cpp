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
using korvel::trace::Json;
namespace trace = korvel::trace;

namespace {

// What a call returns when there is no real SDK to forward it to.
constexpr int32_t kNoSdkStatus = 0;

Json Number(int64_t value) { return Json::Integer(value); }

// A device or reader list the discovery delivered, with the handles in it.
void RecordHandleList(korvel::trace::Call& call, HandleNumbers& numbers, HandleKind list_kind,
                      HandleKind entry_kind, const char* list_key, const char* entries_key,
                      void* const* list, uint32_t count) {
    Json entries = Json::Array();
    call.out.Set(list_key, Number(numbers.Deliver(list_kind, list)));
    for (uint32_t i = 0; list != nullptr && i < count; ++i) {
        entries.Push(Number(numbers.Deliver(entry_kind, list[i])));
    }
    call.out.Set(entries_key, std::move(entries));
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
Json KnownDataBytes(const HandleNumbers& numbers, const StData* data) {
    return numbers.Find(HandleKind::kData, data) > 0 ? DataBytes(data) : Json();
}

// A data object a read delivered: its number and bytes, or 0.
void RecordDataOut(korvel::trace::Call& call, HandleNumbers& numbers, StData* data) {
    call.out.Set("data", Number(numbers.Deliver(HandleKind::kData, data)));
    if (data != nullptr) {
        call.out.Set("bytes", DataBytes(data));
    }
}

// FreeDevices and FreeReaders: a list of handles given back with its count.
void ForwardListRelease(Function function, HandleKind kind, void** list, uint32_t count,
                        void(STAPI_CALL* release)(void**, uint32_t)) {
    Recording recording(function);
    recording.Record([&](korvel::trace::Call& call, HandleNumbers& numbers) {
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
    Recording recording(Function::kDiscoverDevices);
    StDevice* const before = Peek(devices);
    const uint32_t count = recording.Time([&] { return sdk->discover_devices(devices); });
    recording.Record([&](korvel::trace::Call& call, HandleNumbers& numbers) {
        call.result = count;
        StDevice* after = Peek(devices);
        RecordHandleList(call, numbers, HandleKind::kDeviceList, HandleKind::kDevice, "devicelist",
                         "devices", Delivered(before, after, count > 0) ? after : nullptr, count);
    });
    recording.Finish();
    return count;
}

STAPI_API uint32_t STAPI_CALL SkyeTek_DiscoverReaders(StDevice* devices, uint32_t device_count,
                                                      StReader** readers) {
    const RealSdk* sdk = TheRealSdk();
    if (sdk == nullptr) {
        return 0;
    }
    Recording recording(Function::kDiscoverReaders);
    recording.Record([&](korvel::trace::Call& call, HandleNumbers& numbers) {
        call.args = trace::DiscoverReadersArgs(numbers, devices, device_count);
    });
    StReader* const before = Peek(readers);
    const uint32_t count =
        recording.Time([&] { return sdk->discover_readers(devices, device_count, readers); });
    recording.Record([&](korvel::trace::Call& call, HandleNumbers& numbers) {
        call.result = count;
        StReader* after = Peek(readers);
        RecordHandleList(call, numbers, HandleKind::kReaderList, HandleKind::kReader, "readerlist",
                         "readers", Delivered(before, after, count > 0) ? after : nullptr, count);
    });
    recording.Finish();
    return count;
}

STAPI_API void STAPI_CALL SkyeTek_FreeDevices(StDevice* devices, uint32_t count) {
    if (const RealSdk* sdk = TheRealSdk()) {
        ForwardListRelease(Function::kFreeDevices, HandleKind::kDeviceList, devices, count,
                           sdk->free_devices);
    }
}

STAPI_API void STAPI_CALL SkyeTek_FreeReaders(StReader* readers, uint32_t count) {
    if (const RealSdk* sdk = TheRealSdk()) {
        ForwardListRelease(Function::kFreeReaders, HandleKind::kReaderList, readers, count,
                           sdk->free_readers);
    }
}

STAPI_API int32_t STAPI_CALL SkyeTek_GetTags(StReader reader, uint32_t tag_type, StTag*** tags,
                                             uint16_t* count) {
    const RealSdk* sdk = TheRealSdk();
    if (sdk == nullptr) {
        return kNoSdkStatus;
    }
    Recording recording(Function::kGetTags);
    recording.Record([&](korvel::trace::Call& call, HandleNumbers& numbers) {
        call.args = trace::GetTagsArgs(numbers, reader, tag_type);
    });
    const int32_t status =
        recording.Time([&] { return sdk->get_tags(reader, tag_type, tags, count); });
    recording.Record([&](korvel::trace::Call& call, HandleNumbers& numbers) {
        call.result = status;
        const uint16_t delivered_count = count != nullptr ? *count : 0;
        call.out.Set("count", Number(delivered_count));
        // Only a successful inventory owes a list; on any other status the place is not read.
        StTag** list = status == 1 ? Peek(tags) : nullptr;
        if (list == nullptr) {
            return;
        }
        call.out.Set("taglist", Number(numbers.Deliver(HandleKind::kTagList, list)));
        Json entries = Json::Array();
        for (uint16_t i = 0; i < delivered_count; ++i) {
            Json entry = Json::Object();
            const StTag* tag = list[i];
            entry.Set("tag", Number(numbers.Deliver(HandleKind::kTag, tag)));
            if (tag != nullptr) {
                numbers.AddTagOfList(list, tag);
                entry.Set("reserved", Number(tag->reserved));
                entry.Set("id", DataBytes(tag->id));
            }
            entries.Push(std::move(entry));
        }
        call.out.Set("tags", std::move(entries));
    });
    recording.Finish();
    return status;
}

STAPI_API int32_t STAPI_CALL SkyeTek_FreeTags(StReader reader, StTag** tags, uint16_t count) {
    const RealSdk* sdk = TheRealSdk();
    if (sdk == nullptr) {
        return kNoSdkStatus;
    }
    Recording recording(Function::kFreeTags);
    recording.Record([&](korvel::trace::Call& call, HandleNumbers& numbers) {
        call.args = trace::FreeTagsArgs(numbers, reader, tags, count);
    });
    const int32_t status = recording.Time([&] { return sdk->free_tags(reader, tags, count); });
    recording.Record([&](korvel::trace::Call& call, HandleNumbers& numbers) {
        call.result = status;
        if (status == 1) {
            numbers.Forget(HandleKind::kTagList, tags);
        }
    });
    recording.Finish();
    return status;
}

STAPI_API int32_t STAPI_CALL SkyeTek_ReadTagData(StReader reader, StTag* tag, StAddress* address,
                                                 uint8_t flags, uint8_t lock, StData** data) {
    const RealSdk* sdk = TheRealSdk();
    if (sdk == nullptr) {
        return kNoSdkStatus;
    }
    Recording recording(Function::kReadTagData);
    recording.Record([&](korvel::trace::Call& call, HandleNumbers& numbers) {
        call.args = trace::ReadTagDataArgs(numbers, reader, tag, address, flags, lock);
    });
    StData* const before = Peek(data);
    const int32_t status =
        recording.Time([&] { return sdk->read_tag_data(reader, tag, address, flags, lock, data); });
    recording.Record([&](korvel::trace::Call& call, HandleNumbers& numbers) {
        call.result = status;
        StData* after = Peek(data);
        RecordDataOut(call, numbers, Delivered(before, after, status == 1) ? after : nullptr);
    });
    recording.Finish();
    return status;
}

STAPI_API int32_t STAPI_CALL SkyeTek_WriteTagData(StReader reader, StTag* tag, StAddress* address,
                                                  uint8_t flags, uint8_t lock, StData* data) {
    const RealSdk* sdk = TheRealSdk();
    if (sdk == nullptr) {
        return kNoSdkStatus;
    }
    Recording recording(Function::kWriteTagData);
    recording.Record([&](korvel::trace::Call& call, HandleNumbers& numbers) {
        call.args = trace::WriteTagDataArgs(numbers, reader, tag, address, flags, lock, data,
                                            KnownDataBytes(numbers, data));
    });
    const int32_t status = recording.Time(
        [&] { return sdk->write_tag_data(reader, tag, address, flags, lock, data); });
    recording.Record([&](korvel::trace::Call& call, HandleNumbers&) { call.result = status; });
    recording.Finish();
    return status;
}

STAPI_API int32_t STAPI_CALL SkyeTek_GetSystemParameter(StReader reader, uint32_t parameter,
                                                        StData** data) {
    const RealSdk* sdk = TheRealSdk();
    if (sdk == nullptr) {
        return kNoSdkStatus;
    }
    Recording recording(Function::kGetSystemParameter);
    recording.Record([&](korvel::trace::Call& call, HandleNumbers& numbers) {
        call.args = trace::GetSystemParameterArgs(numbers, reader, parameter);
    });
    StData* const before = Peek(data);
    const int32_t status =
        recording.Time([&] { return sdk->get_system_parameter(reader, parameter, data); });
    recording.Record([&](korvel::trace::Call& call, HandleNumbers& numbers) {
        call.result = status;
        StData* after = Peek(data);
        RecordDataOut(call, numbers, Delivered(before, after, status == 1) ? after : nullptr);
    });
    recording.Finish();
    return status;
}

STAPI_API int32_t STAPI_CALL SkyeTek_SetSystemParameter(StReader reader, uint32_t parameter,
                                                        StData* data) {
    const RealSdk* sdk = TheRealSdk();
    if (sdk == nullptr) {
        return kNoSdkStatus;
    }
    Recording recording(Function::kSetSystemParameter);
    recording.Record([&](korvel::trace::Call& call, HandleNumbers& numbers) {
        call.args = trace::SetSystemParameterArgs(numbers, reader, parameter, data,
                                                  KnownDataBytes(numbers, data));
    });
    const int32_t status =
        recording.Time([&] { return sdk->set_system_parameter(reader, parameter, data); });
    recording.Record([&](korvel::trace::Call& call, HandleNumbers&) { call.result = status; });
    recording.Finish();
    return status;
}

STAPI_API StData* STAPI_CALL SkyeTek_AllocateData(uint32_t size) {
    const RealSdk* sdk = TheRealSdk();
    if (sdk == nullptr) {
        return nullptr;
    }
    Recording recording(Function::kAllocateData);
    recording.Record([&](korvel::trace::Call& call, HandleNumbers&) {
        call.args = trace::AllocateDataArgs(size);
    });
    StData* const data = recording.Time([&] { return sdk->allocate_data(size); });
    recording.Record([&](korvel::trace::Call& call, HandleNumbers& numbers) {
        call.result = numbers.Deliver(HandleKind::kData, data);
        if (data != nullptr) {
            call.out.Set("bytes", DataBytes(data));
        }
    });
    recording.Finish();
    return data;
}

STAPI_API void STAPI_CALL SkyeTek_FreeData(StData* data) {
    const RealSdk* sdk = TheRealSdk();
    if (sdk == nullptr) {
        return;
    }
    Recording recording(Function::kFreeData);
    recording.Record([&](korvel::trace::Call& call, HandleNumbers& numbers) {
        call.args = trace::FreeDataArgs(numbers, data);
        numbers.Forget(HandleKind::kData, data);
    });
    recording.Time([&] { sdk->free_data(data); });
    recording.Finish();
}

}  // extern "C"

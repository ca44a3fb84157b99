#include "replay_backend.h"

#include <cstdio>
#include <new>

#include "call_args.h"
#include "hex.h"
#include "releases.h"
#include "sdk_support.h"
#include "statuses.h"

namespace stsim {

using korvel::trace::BytesJson;
using korvel::trace::BytesOf;
using korvel::trace::Call;
using korvel::trace::Find;
using korvel::trace::Function;
using korvel::trace::HandleKind;
using korvel::trace::IntegerOf;
using korvel::trace::Value;
namespace trace = korvel::trace;

namespace {

std::string Describe(Function function, const Value& args) {
    return std::string(trace::FunctionName(function)) + " " + trace::ToLine(args);
}

bool DeliversData(const Call& step) { return IntegerOf(step.out, "data") != 0; }

// Logs a call the replay fails: `result` is its logged result (0 for no object).
void LogRefused(CallRecord& call, int64_t result, const std::string& result_text) {
    call.Result(result, result_text).Note("(replay diverged)").Commit();
}

int32_t RefusedStatus(CallRecord& call) {
    LogRefused(call, STSIM_STATUS_REPLAY_DIVERGED, StatusText(STSIM_STATUS_REPLAY_DIVERGED));
    return STSIM_STATUS_REPLAY_DIVERGED;
}

// What the host's data object holds, for a data object the replay handed out.
Value BytesValue(const PassedBytes& bytes) { return bytes ? BytesJson(*bytes) : Value(); }

// Devices and readers of the trace: one world object per number, found by the host's lists.
template <class Object>
void CreateObjects(const trace::Trace& trace, Function function, const char* entries_key,
                   HandleKind kind, std::vector<std::unique_ptr<Object>>& world,
                   std::map<int64_t, Object*>& objects, trace::HandleNumbers& numbers) {
    for (const Call& call : trace.calls) {
        const Value* entries = call.function == function ? Find(call.out, entries_key) : nullptr;
        for (size_t i = 0; entries != nullptr && i < entries->size(); ++i) {
            const int64_t number = (*entries)[i].get<int64_t>();
            if (objects.count(number) == 0) {
                world.push_back(std::make_unique<Object>(Object{static_cast<uint32_t>(number)}));
                objects[number] = world.back().get();
                numbers.Assign(kind, world.back().get(), number);
            }
        }
    }
}

}  // namespace

ReplayBackend::ReplayBackend(trace::Trace trace) : trace_(std::move(trace)) {
    World& world = TheWorld();
    try {
        CreateObjects(trace_, Function::DISCOVER_DEVICES, "devices", HandleKind::DEVICE,
                      world.devices, devices_, numbers_);
        CreateObjects(trace_, Function::DISCOVER_READERS, "readers", HandleKind::READER,
                      world.readers, readers_, numbers_);
    } catch (const std::bad_alloc&) {
        // The trace's values allocate as they are destroyed: take them apart first.
        trace::DismantleCalls(trace_);
        throw;
    }
}

ReplayBackend* ActiveReplay() { return dynamic_cast<ReplayBackend*>(&TheBackend()); }

void ReplayBackend::Diverge(std::string expected, std::string got) {
    divergence_ = next_ + 1;
    expected_ = std::move(expected);
    got_ = std::move(got);
    std::fprintf(stderr, "stapi sim: replay diverged at call %zu: expected %s, got %s\n",
                 divergence_, expected_.c_str(), got_.c_str());
}

// The trace's next call when the host's call is that one. Otherwise the first divergence is
// kept and reported, and the call gets nothing. A host that gives no result place
// (`has_place` false) where the trace's call delivered something (`needs_place`, or always when
// that is NULL) makes a different call, though its arguments agree.
const Call* ReplayBackend::Match(Function function, const Value& args, bool has_place,
                                 bool (*needs_place)(const Call&)) {
    if (divergence_ != 0) {
        return nullptr;
    }
    if (next_ >= trace_.calls.size()) {
        Diverge("the end of the trace", Describe(function, args));
        return nullptr;
    }
    const Call& expected = trace_.calls[next_];
    if (expected.function != function || !trace::SameValue(expected.args, args)) {
        Diverge(Describe(expected.function, expected.args), Describe(function, args));
        return nullptr;
    }
    if (!has_place && (needs_place == nullptr || needs_place(expected))) {
        Diverge(Describe(expected.function, expected.args),
                Describe(function, args) + " with a NULL result place");
        return nullptr;
    }
    ++next_;
    return &expected;
}

// A data object with the recorded bytes, numbered as the trace numbers it.
StData* ReplayBackend::HandOutData(int64_t number, const Value& out) {
    const std::vector<uint8_t> bytes = BytesOf(Find(out, "bytes")).value_or(std::vector<uint8_t>{});
    Handout& live = TheHandouts().Add(NewDataObject(bytes));
    numbers_.Assign(HandleKind::DATA, live.Key(), number);
    return &std::get<DataObject>(live.payload).record;
}

// A read's data object, noted in the call log as the world notes its own.
StData* ReplayBackend::HandOutReadData(CallRecord& call, const Call& step) {
    StData* data = HandOutData(IntegerOf(step.out, "data"), step.out);
    const std::vector<uint8_t> bytes(data->bytes, data->bytes + data->length);
    call.Note(TheHandouts().Live(data, Kind::DATA)->Name())
        .Note(bytes.empty() ? "(0 bytes)" : korvel::HexBytesText(bytes, " "));
    return data;
}

// A call answered with a status alone.
int32_t ReplayBackend::AnswerStatus(CallRecord& call, Function function, const Value& args) {
    const Call* step = Match(function, args);
    if (step == nullptr) {
        return RefusedStatus(call);
    }
    const auto status = static_cast<int32_t>(*step->result);
    call.Result(status, StatusText(status)).Commit();
    return status;
}

// A read answered with a status and the data object the trace delivered, if any.
int32_t ReplayBackend::AnswerWithData(CallRecord& call, Function function, const Value& args,
                                      StData** data) {
    if (data != nullptr) {
        *data = nullptr;
    }
    const Call* step = Match(function, args, data != nullptr, DeliversData);
    if (step == nullptr) {
        return RefusedStatus(call);
    }
    const auto status = static_cast<int32_t>(*step->result);
    call.Result(status, StatusText(status));
    if (DeliversData(*step)) {
        *data = HandOutReadData(call, *step);
    }
    call.Commit();
    return status;
}

int ReplayBackend::WorldTagFor(const std::optional<std::vector<uint8_t>>& id) {
    if (auto known = world_tags_.find(id); known != world_tags_.end()) {
        return known->second;
    }
    return world_tags_[id] = AddTag(id, 0, 0);
}

// A device or reader list with the recorded handles, numbered as the trace numbers it.
template <class List, class Object>
uint32_t ReplayBackend::HandOutList(CallRecord& call, const Call& step, Kind kind,
                                    HandleKind handle_kind, const char* list_key,
                                    const char* entries_key,
                                    const std::map<int64_t, Object*>& objects, const char* word,
                                    void*** place) {
    const auto count = static_cast<uint32_t>(*step.result);
    const int64_t number = IntegerOf(step.out, list_key);
    *place = nullptr;
    call.Result(count, std::to_string(count));
    if (number != 0) {
        auto handout = NewHandout(kind);
        auto& entries = std::get<List>(handout->payload).entries;
        const Value& recorded = *Find(step.out, entries_key);
        // Room for one more: even an empty list then has storage of its own to be known by.
        entries.reserve(recorded.size() + 1);
        std::string names;
        for (const Value& entry : recorded) {
            entries.push_back(objects.at(entry.get<int64_t>()));
            names += (names.empty() ? "" : ", ") + std::string(word) + "#" +
                     std::to_string(entry.get<int64_t>());
        }
        Handout& live = TheHandouts().Add(std::move(handout));
        numbers_.Assign(handle_kind, live.Key(), number);
        *place = std::get<List>(live.payload).entries.data();
        call.Note(live.Name() + " [" + names + "]");
    }
    call.Commit();
    return count;
}

uint32_t ReplayBackend::DiscoverDevices(CallRecord& call, const ArmedCall&, StDevice** devices) {
    const Call* step = Match(Function::DISCOVER_DEVICES, Value::object(), devices != nullptr);
    if (step == nullptr) {
        if (devices != nullptr) {
            *devices = nullptr;
        }
        LogRefused(call, 0, "0");
        return 0;
    }
    return HandOutList<DeviceList>(call, *step, Kind::DEVICE_LIST, HandleKind::DEVICE_LIST,
                                   "devicelist", "devices", devices_, "device", devices);
}

uint32_t ReplayBackend::DiscoverReaders(CallRecord& call, const ArmedCall&, StDevice* devices,
                                        uint32_t device_count, StReader** readers) {
    const Call* step =
        Match(Function::DISCOVER_READERS,
              trace::DiscoverReadersArgs(numbers_, devices, device_count), readers != nullptr);
    if (step == nullptr) {
        if (readers != nullptr) {
            *readers = nullptr;
        }
        LogRefused(call, 0, "0");
        return 0;
    }
    return HandOutList<ReaderList>(call, *step, Kind::READER_LIST, HandleKind::READER_LIST,
                                   "readerlist", "readers", readers_, "reader", readers);
}

// A release of a device or reader list: matched against the trace here, then taken back as the
// world takes it back.
void ReplayBackend::MatchListRelease(Kind kind, const void* list, uint32_t count) {
    const HandleKind handle_kind =
        kind == Kind::DEVICE_LIST ? HandleKind::DEVICE_LIST : HandleKind::READER_LIST;
    const Function function =
        kind == Kind::DEVICE_LIST ? Function::FREE_DEVICES : Function::FREE_READERS;
    Match(function, trace::FreeListArgs(numbers_, handle_kind, list, count));
    numbers_.Forget(handle_kind, list);
}

void ReplayBackend::FreeDevices(CallRecord& call, StDevice* devices, uint32_t count) {
    MatchListRelease(Kind::DEVICE_LIST, devices, count);
    ReleaseHandleList(call, "SkyeTek_FreeDevices", Kind::DEVICE_LIST, devices, count);
}

void ReplayBackend::FreeReaders(CallRecord& call, StReader* readers, uint32_t count) {
    MatchListRelease(Kind::READER_LIST, readers, count);
    ReleaseHandleList(call, "SkyeTek_FreeReaders", Kind::READER_LIST, readers, count);
}

int32_t ReplayBackend::GetTags(CallRecord& call, const ArmedCall&, StReader reader,
                               uint32_t tag_type, StTag*** tags, uint16_t* count) {
    const Call* step = Match(Function::GET_TAGS, trace::GetTagsArgs(numbers_, reader, tag_type),
                             tags != nullptr && count != nullptr);
    if (step == nullptr) {
        return RefusedStatus(call);
    }
    const auto status = static_cast<int32_t>(*step->result);
    const auto listed = static_cast<uint16_t>(IntegerOf(step->out, "count"));
    *count = listed;
    call.Result(status, StatusText(status)).Note("count=" + std::to_string(listed));
    if (status == 1) {
        *tags = nullptr;
    }
    const Value* recorded = Find(step->out, "tags");
    if (status != 1 || recorded == nullptr) {
        call.Commit();
        return status;
    }
    auto handout = NewHandout(Kind::TAG_LIST);
    auto& list = std::get<TagList>(handout->payload);
    const size_t size = recorded->size();
    const int64_t reader_number = numbers_.Find(HandleKind::READER, reader);
    list.reader = reader_number > 0 ? readers_.at(reader_number) : nullptr;
    list.records.resize(size);
    list.ids.resize(size);
    list.id_bytes.resize(size);
    list.tag_indexes.assign(size, -1);
    list.pointers.assign(size + 1, nullptr);
    for (size_t i = 0; i < size; ++i) {
        const Value& entry = (*recorded)[i];
        if (IntegerOf(entry, "tag") == 0) {
            continue;  // the SDK listed a NULL entry
        }
        const std::optional<std::vector<uint8_t>> id =
            Find(entry, "id")->is_null() ? std::nullopt : BytesOf(Find(entry, "id"));
        list.records[i].reserved = static_cast<uint32_t>(IntegerOf(entry, "reserved"));
        list.tag_indexes[i] = WorldTagFor(id);
        if (id) {
            list.id_bytes[i] = *id;
            list.id_bytes[i].push_back(0);  // never an empty vector: bytes is not NULL
            list.ids[i] = StData{list.id_bytes[i].data(), static_cast<uint32_t>(id->size())};
            list.records[i].id = &list.ids[i];
        }
        list.pointers[i] = &list.records[i];
    }
    Handout& live = TheHandouts().Add(std::move(handout));
    auto& delivered = std::get<TagList>(live.payload);
    numbers_.Assign(HandleKind::TAG_LIST, live.Key(), IntegerOf(step->out, "taglist"));
    for (size_t i = 0; i < size; ++i) {
        if (delivered.pointers[i] != nullptr) {
            numbers_.Assign(HandleKind::TAG, delivered.pointers[i],
                            IntegerOf((*recorded)[i], "tag"));
            numbers_.AddTagOfList(live.Key(), delivered.pointers[i]);
        }
    }
    *tags = delivered.pointers.data();
    call.Note(live.Name()).Commit();
    return status;
}

// Answered with the recorded status, giving the list back when that is 1. After a divergence
// the world's release answers instead.
int32_t ReplayBackend::FreeTags(CallRecord& call, const ArmedCall& injected, StReader reader,
                                StTag** tags, uint16_t count) {
    const Call* step =
        Match(Function::FREE_TAGS, trace::FreeTagsArgs(numbers_, reader, tags, count));
    if (step == nullptr) {
        numbers_.Forget(HandleKind::TAG_LIST, tags);
        return ReleaseTagList(call, injected, reader, tags, count);
    }
    const auto status = static_cast<int32_t>(*step->result);
    if (status == 1) {
        if (Handout* live = TheHandouts().Live(tags, Kind::TAG_LIST)) {
            TheHandouts().Release(*live);
        }
        numbers_.Forget(HandleKind::TAG_LIST, tags);
    }
    call.Result(status, StatusText(status)).Commit();
    return status;
}

int32_t ReplayBackend::ReadTagData(CallRecord& call, const ArmedCall&, StReader reader, StTag* tag,
                                   StAddress* address, uint8_t flags, uint8_t lock, StData** data) {
    return AnswerWithData(call, Function::READ_TAG_DATA,
                          trace::ReadTagDataArgs(numbers_, reader, tag, address, flags, lock),
                          data);
}

int32_t ReplayBackend::WriteTagData(CallRecord& call, const ArmedCall&, StReader reader, StTag* tag,
                                    StAddress* address, uint8_t flags, uint8_t lock, StData* data,
                                    const PassedBytes& bytes) {
    return AnswerStatus(call, Function::WRITE_TAG_DATA,
                        trace::WriteTagDataArgs(numbers_, reader, tag, address, flags, lock, data,
                                                BytesValue(bytes)));
}

int32_t ReplayBackend::GetSystemParameter(CallRecord& call, const ArmedCall&, StReader reader,
                                          uint32_t parameter, StData** data) {
    return AnswerWithData(call, Function::GET_SYSTEM_PARAMETER,
                          trace::GetSystemParameterArgs(numbers_, reader, parameter), data);
}

int32_t ReplayBackend::SetSystemParameter(CallRecord& call, const ArmedCall&, StReader reader,
                                          uint32_t parameter, StData* data,
                                          const PassedBytes& bytes) {
    return AnswerStatus(
        call, Function::SET_SYSTEM_PARAMETER,
        trace::SetSystemParameterArgs(numbers_, reader, parameter, data, BytesValue(bytes)));
}

StData* ReplayBackend::AllocateData(CallRecord& call, const ArmedCall&, uint32_t size) {
    const Call* step = Match(Function::ALLOCATE_DATA, trace::AllocateDataArgs(size));
    if (step == nullptr) {
        LogRefused(call, 0, "NULL");
        return nullptr;
    }
    if (*step->result == 0) {
        call.Result(0, "NULL").Commit();
        return nullptr;
    }
    StData* data = HandOutData(*step->result, step->out);
    const Handout* live = TheHandouts().Live(data, Kind::DATA);
    call.Result(live->serial, live->Name()).Commit();
    return data;
}

void ReplayBackend::FreeData(CallRecord& call, StData* data) {
    Match(Function::FREE_DATA, trace::FreeDataArgs(numbers_, data));
    numbers_.Forget(HandleKind::DATA, data);
    ReleaseData(call, data);
}

}  // namespace stsim

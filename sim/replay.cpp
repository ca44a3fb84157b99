#include "replay.h"

#include <cstdio>
#include <map>
#include <memory>
#include <new>
#include <vector>

#include "call_args.h"
#include "hex.h"
#include "sdk_support.h"
#include "simulator_lock.h"
#include "statuses.h"
#include "trace_format.h"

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

struct ReplayState {
    trace::Trace trace;
    size_t next = 0;  // index of the call the host is to make next
    size_t divergence = 0;
    std::string expected;
    std::string got;
    trace::HandleNumbers numbers;  // what the host holds, by the trace's numbers
    std::map<int64_t, Device*> devices;
    std::map<int64_t, Reader*> readers;
    std::map<std::optional<std::vector<uint8_t>>, int> world_tags;  // by ID
};

namespace {

ReplayState& State() { return *TheWorld().replay; }

std::string Describe(Function function, const Value& args) {
    return std::string(trace::FunctionName(function)) + " " + trace::ToLine(args);
}

void Diverge(ReplayState& state, std::string expected, std::string got) {
    state.divergence = state.next + 1;
    state.expected = std::move(expected);
    state.got = std::move(got);
    std::fprintf(stderr, "stapi sim: replay diverged at call %zu: expected %s, got %s\n",
                 state.divergence, state.expected.c_str(), state.got.c_str());
}

bool Always(const Call&) { return true; }
bool DeliversData(const Call& step) { return IntegerOf(step.out, "data") != 0; }

// The trace's next call when the host's call is that one. Otherwise the first divergence is
// kept and reported, and the call gets nothing. A host that gives no result place
// (`has_place` false) where the trace's call delivered something (`needs_place`) makes a
// different call, though its arguments agree.
const Call* Match(Function function, const Value& args, bool has_place = true,
                  bool (*needs_place)(const Call&) = Always) {
    ReplayState& state = State();
    if (state.divergence != 0) {
        return nullptr;
    }
    if (state.next >= state.trace.calls.size()) {
        Diverge(state, "the end of the trace", Describe(function, args));
        return nullptr;
    }
    const Call& expected = state.trace.calls[state.next];
    if (expected.function != function || !trace::SameValue(expected.args, args)) {
        Diverge(state, Describe(expected.function, expected.args), Describe(function, args));
        return nullptr;
    }
    if (!has_place && needs_place(expected)) {
        Diverge(state, Describe(expected.function, expected.args),
                Describe(function, args) + " with a NULL result place");
        return nullptr;
    }
    ++state.next;
    return &expected;
}

// Logs a call the replay fails: `result` is its logged result (0 for no object).
void LogRefused(CallRecord& call, int64_t result, const std::string& result_text) {
    call.Result(result, result_text).Note("(replay diverged)").Commit();
}

int32_t RefusedStatus(CallRecord& call) {
    LogRefused(call, STSIM_STATUS_REPLAY_DIVERGED, StatusText(STSIM_STATUS_REPLAY_DIVERGED));
    return STSIM_STATUS_REPLAY_DIVERGED;
}

// A data object with the recorded bytes, numbered as the trace numbers it.
StData* HandOutData(int64_t number, const Value& out) {
    const std::vector<uint8_t> bytes = BytesOf(Find(out, "bytes")).value_or(std::vector<uint8_t>{});
    Handout& live = TheHandouts().Add(NewDataObject(bytes));
    State().numbers.Assign(HandleKind::DATA, live.Key(), number);
    return &std::get<DataObject>(live.payload).record;
}

// A read's data object, noted in the call log as the simulator notes its own.
StData* HandOutReadData(CallRecord& call, const Call& step) {
    StData* data = HandOutData(IntegerOf(step.out, "data"), step.out);
    const std::vector<uint8_t> bytes(data->bytes, data->bytes + data->length);
    call.Note(TheHandouts().Live(data, Kind::DATA)->Name())
        .Note(bytes.empty() ? "(0 bytes)" : korvel::HexBytesText(bytes, " "));
    return data;
}

// What the host's data object holds, for a data object the replay handed out.
Value LiveBytes(const StData* data) {
    const std::optional<std::vector<uint8_t>> bytes = LiveDataBytes(data);
    return bytes ? BytesJson(*bytes) : Value();
}

// A call answered with a status alone.
int32_t AnswerStatus(CallRecord& call, Function function, const Value& args) {
    const Call* step = Match(function, args);
    if (step == nullptr) {
        return RefusedStatus(call);
    }
    const auto status = static_cast<int32_t>(*step->result);
    call.Result(status, StatusText(status)).Commit();
    return status;
}

// A read answered with a status and the data object the trace delivered, if any.
int32_t AnswerWithData(CallRecord& call, Function function, const Value& args, StData** data) {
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

int WorldTagFor(const std::optional<std::vector<uint8_t>>& id) {
    auto& tags = State().world_tags;
    if (auto known = tags.find(id); known != tags.end()) {
        return known->second;
    }
    return tags[id] = AddTag(id, 0, 0);
}

// A device or reader list with the recorded handles, numbered as the trace numbers it.
template <class List, class Object>
uint32_t HandOutList(CallRecord& call, const Call& step, Kind kind, HandleKind handle_kind,
                     const char* list_key, const char* entries_key,
                     const std::map<int64_t, Object*>& objects, const char* word, void*** place) {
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
        State().numbers.Assign(handle_kind, live.Key(), number);
        *place = std::get<List>(live.payload).entries.data();
        call.Note(live.Name() + " [" + names + "]");
    }
    call.Commit();
    return count;
}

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

bool Replaying() { return TheWorld().replay != nullptr; }

bool StartReplay(const std::string& path, std::string& error) {
    std::shared_ptr<ReplayState> state;
    // Running out of memory refuses the trace, as a trace: the caller says so and leaves an
    // empty world.
    try {
        state = std::make_shared<ReplayState>();
        if (!trace::ReadTraceFile(path, state->trace, error)) {
            return false;
        }
        ResetWorld();
        World& world = TheWorld();
        CreateObjects(state->trace, Function::DISCOVER_DEVICES, "devices", HandleKind::DEVICE,
                      world.devices, state->devices, state->numbers);
        CreateObjects(state->trace, Function::DISCOVER_READERS, "readers", HandleKind::READER,
                      world.readers, state->readers, state->numbers);
        world.replay = std::move(state);
    } catch (const std::bad_alloc&) {
        if (state != nullptr) {
            trace::DismantleCalls(state->trace);
        }
        error = path + ": out of memory for the trace";
        return false;
    }
    return true;
}

uint32_t ReplayDiscoverDevices(CallRecord& call, StDevice** devices) {
    const Call* step = Match(Function::DISCOVER_DEVICES, Value::object(), devices != nullptr);
    if (step == nullptr) {
        if (devices != nullptr) {
            *devices = nullptr;
        }
        LogRefused(call, 0, "0");
        return 0;
    }
    return HandOutList<DeviceList>(call, *step, Kind::DEVICE_LIST, HandleKind::DEVICE_LIST,
                                   "devicelist", "devices", State().devices, "device", devices);
}

uint32_t ReplayDiscoverReaders(CallRecord& call, StDevice* devices, uint32_t device_count,
                               StReader** readers) {
    const Call* step = Match(Function::DISCOVER_READERS,
                             trace::DiscoverReadersArgs(State().numbers, devices, device_count),
                             readers != nullptr);
    if (step == nullptr) {
        if (readers != nullptr) {
            *readers = nullptr;
        }
        LogRefused(call, 0, "0");
        return 0;
    }
    return HandOutList<ReaderList>(call, *step, Kind::READER_LIST, HandleKind::READER_LIST,
                                   "readerlist", "readers", State().readers, "reader", readers);
}

void ReplayFreeList(Kind kind, const void* list, uint32_t count) {
    const HandleKind handle_kind =
        kind == Kind::DEVICE_LIST ? HandleKind::DEVICE_LIST : HandleKind::READER_LIST;
    const Function function =
        kind == Kind::DEVICE_LIST ? Function::FREE_DEVICES : Function::FREE_READERS;
    Match(function, trace::FreeListArgs(State().numbers, handle_kind, list, count));
    State().numbers.Forget(handle_kind, list);
}

int32_t ReplayGetTags(CallRecord& call, StReader reader, uint32_t tag_type, StTag*** tags,
                      uint16_t* count) {
    ReplayState& state = State();
    const Call* step =
        Match(Function::GET_TAGS, trace::GetTagsArgs(state.numbers, reader, tag_type),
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
    const int64_t reader_number = state.numbers.Find(HandleKind::READER, reader);
    list.reader = reader_number > 0 ? state.readers.at(reader_number) : nullptr;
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
    state.numbers.Assign(HandleKind::TAG_LIST, live.Key(), IntegerOf(step->out, "taglist"));
    for (size_t i = 0; i < size; ++i) {
        if (delivered.pointers[i] != nullptr) {
            state.numbers.Assign(HandleKind::TAG, delivered.pointers[i],
                                 IntegerOf((*recorded)[i], "tag"));
            state.numbers.AddTagOfList(live.Key(), delivered.pointers[i]);
        }
    }
    *tags = delivered.pointers.data();
    call.Note(live.Name()).Commit();
    return status;
}

std::optional<int32_t> ReplayFreeTags(CallRecord& call, StReader reader, StTag** tags,
                                      uint16_t count) {
    ReplayState& state = State();
    const Call* step =
        Match(Function::FREE_TAGS, trace::FreeTagsArgs(state.numbers, reader, tags, count));
    if (step == nullptr) {
        state.numbers.Forget(HandleKind::TAG_LIST, tags);
        return std::nullopt;
    }
    const auto status = static_cast<int32_t>(*step->result);
    if (status == 1) {
        if (Handout* live = TheHandouts().Live(tags, Kind::TAG_LIST)) {
            TheHandouts().Release(*live);
        }
        state.numbers.Forget(HandleKind::TAG_LIST, tags);
    }
    call.Result(status, StatusText(status)).Commit();
    return status;
}

int32_t ReplayReadTagData(CallRecord& call, StReader reader, StTag* tag, StAddress* address,
                          uint8_t flags, uint8_t lock, StData** data) {
    return AnswerWithData(
        call, Function::READ_TAG_DATA,
        trace::ReadTagDataArgs(State().numbers, reader, tag, address, flags, lock), data);
}

int32_t ReplayWriteTagData(CallRecord& call, StReader reader, StTag* tag, StAddress* address,
                           uint8_t flags, uint8_t lock, StData* data) {
    return AnswerStatus(call, Function::WRITE_TAG_DATA,
                        trace::WriteTagDataArgs(State().numbers, reader, tag, address, flags, lock,
                                                data, LiveBytes(data)));
}

int32_t ReplayGetSystemParameter(CallRecord& call, StReader reader, uint32_t parameter,
                                 StData** data) {
    return AnswerWithData(call, Function::GET_SYSTEM_PARAMETER,
                          trace::GetSystemParameterArgs(State().numbers, reader, parameter), data);
}

int32_t ReplaySetSystemParameter(CallRecord& call, StReader reader, uint32_t parameter,
                                 StData* data) {
    return AnswerStatus(
        call, Function::SET_SYSTEM_PARAMETER,
        trace::SetSystemParameterArgs(State().numbers, reader, parameter, data, LiveBytes(data)));
}

StData* ReplayAllocateData(CallRecord& call, uint32_t size) {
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

void ReplayFreeData(const StData* data) {
    Match(Function::FREE_DATA, trace::FreeDataArgs(State().numbers, data));
    State().numbers.Forget(HandleKind::DATA, data);
}

}  // namespace stsim

using namespace stsim;

// ---- Control functions --------------------------------------------------------------------

extern "C" {

STAPI_API int stsim_replay_load(const char* path, char* error, size_t error_size) {
    return Guarded(
        [&] {
            std::string why;
            if (path != nullptr && StartReplay(path, why)) {
                return 1;
            }
            if (path == nullptr) {
                why = "no trace file named";
            }
            if (error != nullptr && error_size > 0) {
                std::snprintf(error, error_size, "%s", why.c_str());
            }
            return 0;
        },
        0);
}

STAPI_API int stsim_replay_state(StsimReplay* replay) {
    const SimulatorLock lock;
    if (!Replaying() || replay == nullptr) {
        return 0;
    }
    const ReplayState& state = State();
    replay->calls = state.trace.calls.size();
    replay->answered = state.next;
    replay->divergence = state.divergence;
    replay->expected = state.divergence != 0 ? state.expected.c_str() : nullptr;
    replay->got = state.divergence != 0 ? state.got.c_str() : nullptr;
    return 1;
}

}  // extern "C"

// The replay of a recorded trace: each SDK call is answered with what the trace recorded for
// it, in order, and objects are handed out with the recorded bytes, accounted like any other. A
// call that is not the one the trace has next diverges: the first divergence is kept and
// reported, that call and every later one fail with STSIM_STATUS_REPLAY_DIVERGED, and releases
// go on taking objects back as the world does (releases.h).
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "backend.h"
#include "handle_numbers.h"
#include "handouts.h"
#include "trace_format.h"
#include "world.h"

namespace stsim {

class ReplayBackend final : public Backend {
  public:
    // Puts the trace's devices and readers into the world, which must be empty: the call log
    // names them as it names the world's.
    explicit ReplayBackend(korvel::trace::Trace trace);

    uint32_t DiscoverDevices(CallRecord& call, const ArmedCall& injected,
                             StDevice** devices) override;
    uint32_t DiscoverReaders(CallRecord& call, const ArmedCall& injected, StDevice* devices,
                             uint32_t device_count, StReader** readers) override;
    void FreeDevices(CallRecord& call, StDevice* devices, uint32_t count) override;
    void FreeReaders(CallRecord& call, StReader* readers, uint32_t count) override;

    int32_t GetTags(CallRecord& call, const ArmedCall& injected, StReader reader, uint32_t tag_type,
                    StTag*** tags, uint16_t* count) override;
    int32_t FreeTags(CallRecord& call, const ArmedCall& injected, StReader reader, StTag** tags,
                     uint16_t count) override;

    int32_t ReadTagData(CallRecord& call, const ArmedCall& injected, StReader reader, StTag* tag,
                        StAddress* address, uint8_t flags, uint8_t lock, StData** data) override;
    int32_t WriteTagData(CallRecord& call, const ArmedCall& injected, StReader reader, StTag* tag,
                         StAddress* address, uint8_t flags, uint8_t lock, StData* data,
                         const PassedBytes& bytes) override;

    int32_t GetSystemParameter(CallRecord& call, const ArmedCall& injected, StReader reader,
                               uint32_t parameter, StData** data) override;
    int32_t SetSystemParameter(CallRecord& call, const ArmedCall& injected, StReader reader,
                               uint32_t parameter, StData* data, const PassedBytes& bytes) override;

    StData* AllocateData(CallRecord& call, const ArmedCall& injected, uint32_t size) override;
    void FreeData(CallRecord& call, StData* data) override;

    // Progress, for stsim_replay_state.
    size_t Calls() const { return trace_.calls.size(); }
    size_t Answered() const { return next_; }
    size_t Divergence() const { return divergence_; }  // its call number, 0 for none yet
    const std::string& Expected() const { return expected_; }
    const std::string& Got() const { return got_; }

  private:
    using Call = korvel::trace::Call;
    using Function = korvel::trace::Function;
    using Value = korvel::trace::Value;

    const Call* Match(Function function, const Value& args, bool has_place = true,
                      bool (*needs_place)(const Call&) = nullptr);
    void Diverge(std::string expected, std::string got);
    StData* HandOutData(int64_t number, const Value& out);
    StData* HandOutReadData(CallRecord& call, const Call& step);
    int32_t AnswerStatus(CallRecord& call, Function function, const Value& args);
    int32_t AnswerWithData(CallRecord& call, Function function, const Value& args, StData** data);
    int WorldTagFor(const std::optional<std::vector<uint8_t>>& id);
    template <class List, class Object>
    uint32_t HandOutList(CallRecord& call, const Call& step, Kind kind,
                         korvel::trace::HandleKind handle_kind, const char* list_key,
                         const char* entries_key, const std::map<int64_t, Object*>& objects,
                         const char* word, void*** place);
    void MatchListRelease(Kind kind, const void* list, uint32_t count);

    korvel::trace::Trace trace_;
    size_t next_ = 0;  // index of the call the host is to make next
    size_t divergence_ = 0;
    std::string expected_;
    std::string got_;
    korvel::trace::HandleNumbers numbers_;  // what the host holds, by the trace's numbers
    std::map<int64_t, Device*> devices_;
    std::map<int64_t, Reader*> readers_;
    std::map<std::optional<std::vector<uint8_t>>, int> world_tags_;  // by ID
};

// The replay that answers now, or nullptr when the world does.
ReplayBackend* ActiveReplay();

}  // namespace stsim

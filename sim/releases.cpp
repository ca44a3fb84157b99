#include "releases.h"

#include <string>

#include "sdk_support.h"
#include "statuses.h"

namespace stsim {
namespace {

size_t Entries(const Handout& list) {
    return list.kind == Kind::DEVICE_LIST ? std::get<DeviceList>(list.payload).entries.size()
                                          : std::get<ReaderList>(list.payload).entries.size();
}

}  // namespace

void ReleaseHandleList(CallRecord& call, const char* function, Kind kind, const void* list,
                       uint32_t count) {
    std::string error;
    if (list == nullptr) {
        // An empty list is what a caller holds when discovery found nothing.
        if (count != 0) {
            error = "NULL list with count " + std::to_string(count);
        }
    } else if (Handout* live = TheHandouts().Live(list, kind)) {
        const size_t length = Entries(*live);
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
    if (!error.empty()) {
        call.Note("release error: " + error);
        TheHandouts().RecordError(std::string(function) + "(" + HandoutText(list, kind) + ", " +
                                  std::to_string(count) + "): " + error);
    }
    call.Commit();
}

int32_t ReleaseTagList(CallRecord& call, const ArmedCall& injected, StReader reader, StTag** tags,
                       uint16_t count) {
    std::string error;
    Handout* live = TheHandouts().Live(tags, Kind::TAG_LIST);
    if (live == nullptr) {
        error = TheHandouts().ReleasedSerial(tags, Kind::TAG_LIST) != 0
                    ? "already released"
                    : "not handed out by the simulator";
    } else {
        const auto& list = std::get<TagList>(live->payload);
        if (list.reader != reader) {
            error = "the list was delivered to another reader";
        } else if (list.records.size() != count) {
            error = "wrong count " + std::to_string(count) + ", the list has " +
                    std::to_string(list.records.size());
        }
    }
    if (!error.empty()) {
        TheHandouts().RecordError("SkyeTek_FreeTags(" + ReaderText(reader) + ", " +
                                  HandoutText(tags, Kind::TAG_LIST) + ", " + std::to_string(count) +
                                  "): " + error);
        call.Result(STSIM_STATUS_BAD_RELEASE, StatusText(STSIM_STATUS_BAD_RELEASE))
            .Note("release error: " + error)
            .Commit();
        return STSIM_STATUS_BAD_RELEASE;
    }
    TheHandouts().Release(*live);
    if (injected) {
        call.Result(injected->status, StatusText(injected->status)).Commit();
        return injected->status;
    }
    call.Result(1, "1").Commit();
    return 1;
}

void ReleaseData(CallRecord& call, StData* data) {
    std::string error;
    if (Handout* live = TheHandouts().Live(data, Kind::DATA)) {
        TheHandouts().Release(*live);
    } else if (data == nullptr) {
        // Like free(NULL): a caller may hand back what a failed allocation gave it.
        call.Note("(nothing to release)");
    } else if (TheHandouts().ReleasedSerial(data, Kind::DATA) != 0) {
        error = "already released";
    } else {
        error = "not handed out by the simulator";
    }
    if (!error.empty()) {
        TheHandouts().RecordError("SkyeTek_FreeData(" + HandoutText(data, Kind::DATA) +
                                  "): " + error);
        call.Note("release error: " + error);
    }
    call.Commit();
}

}  // namespace stsim

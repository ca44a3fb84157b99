// The world's reader system parameters: any parameter number holds a run of bytes.
#include "faults.h"
#include "hex.h"
#include "latency.h"
#include "sdk_support.h"
#include "statuses.h"
#include "world_backend.h"

namespace stsim {

// Reads and writes the byte runs kept in the world's parameter map. Both methods check the reader
// and the pointers first, then call SpendParameter, and only then apply injected failures and
// faults, so a call with bad arguments spends nothing. A write replaces the stored run, which the
// next successful read with data hands out in a new data object.
int32_t WorldBackend::GetSystemParameter(CallRecord& call, const ArmedCall& injected,
                                         StReader reader, uint32_t parameter, StData** data) {
    const World& world = TheWorld();
    const Faults& faults = TheFaults();
    auto finish = [&](int32_t status) {
        call.Result(status, StatusText(status)).Commit();
        return status;
    };
    // Cleared before the reader is checked, so that a call refused for its reader also leaves no
    // old pointer behind.
    if (data != nullptr) {
        *data = nullptr;
    }
    if (HandedOutReader(reader) == nullptr) {
        return finish(STSIM_STATUS_BAD_READER);
    }
    if (data == nullptr) {
        return finish(STSIM_STATUS_NULL_ARGUMENT);
    }
    SpendParameter();
    // Used only after the argument checks, since it may write through data. With
    // data_on_failed_reads the caller gets a live object along with the failure status, empty when
    // the parameter is not stored.
    auto fail = [&](int32_t status) {
        if (faults.data_on_failed_reads) {
            auto value = world.parameters.find(parameter);
            Handout& live = TheHandouts().Add(NewDataObject(
                value == world.parameters.end() ? std::vector<uint8_t>{} : value->second));
            *data = &std::get<DataObject>(live.payload).record;
            call.Note(live.Name() + " despite the failure");
        }
        return finish(status);
    };
    // An injection marked without_object passes on to the success without data below, unless a
    // read fault for this parameter fails the call first.
    if (injected && !injected->without_object) {
        return fail(injected->status);
    }
    if (auto fault = faults.parameter_read_faults.find(parameter);
        fault != faults.parameter_read_faults.end()) {
        return fail(fault->second);
    }
    if (injected || faults.parameters_read_without_data.count(parameter) != 0) {
        call.Note("(no data object)");
        return finish(1);
    }
    auto value = world.parameters.find(parameter);
    if (value == world.parameters.end()) {
        // Goes through finish, not fail, so a missing parameter delivers no object even when
        // data_on_failed_reads is set.
        return finish(STSIM_STATUS_NO_PARAMETER);
    }
    Handout& live = TheHandouts().Add(NewDataObject(value->second));
    *data = &std::get<DataObject>(live.payload).record;
    call.Result(1, "1").Note(live.Name());
    // An empty run is still a stored parameter: the read returns 1 with an object.
    call.Note(value->second.empty() ? "(0 bytes)" : korvel::HexBytesText(value->second, " "));
    call.Commit();
    return 1;
}

int32_t WorldBackend::SetSystemParameter(CallRecord& call, const ArmedCall& injected,
                                         StReader reader, uint32_t parameter, StData* data,
                                         const PassedBytes& bytes) {
    World& world = TheWorld();
    int32_t status = 1;
    if (HandedOutReader(reader) == nullptr) {
        status = STSIM_STATUS_BAD_READER;
    } else if (data == nullptr) {
        status = STSIM_STATUS_NULL_ARGUMENT;
    } else if (!bytes) {
        status = STSIM_STATUS_BAD_DATA;
    } else {
        // Refused and injected writes are spent as well, but leave the stored value as it was.
        SpendParameter();
        if (injected) {
            status = injected->status;
        } else if (TheFaults().parameter_writes_refused.count(parameter) != 0) {
            status = STSIM_STATUS_REFUSED;
        } else {
            // Adds the parameter if it is new, and otherwise replaces the whole run: 2 bytes
            // written over 8 leave 2.
            world.parameters[parameter] = *bytes;
        }
    }
    call.Result(status, StatusText(status)).Commit();
    return status;
}

}  // namespace stsim

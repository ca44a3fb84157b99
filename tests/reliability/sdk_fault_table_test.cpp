// Every SDK call failed in turn. For each export, in a few fields and with equal and different
// powers, a clean run counts the SDK calls the export makes; then the export runs again once
// for every call k and every way that call can fail, with the k-th call failing. After each run
// nothing is left handed out or released wrongly, GetError reports what the export's failure
// table allows, and tag memory holds the old record, the new one, or (a write that failed on
// block 1) new bytes 0-1 beside old bytes 2-3.
#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "config/power_settings.h"
#include "error_texts.h"
#include "fake_platform.h"
#include "korvel.h"
#include "sim_fixture.h"
#include "sim_tags.h"
#include "stdout_capture.h"

namespace korvel::test {
namespace {

// A status no simulator status uses, so that it shows where it went.
constexpr std::int32_t INJECTED = 77;
// Stands for "the injected status" in the allowed outcomes.
constexpr int SDK_STATUS = -1000;

const IdBytes WANTED = AcceptedId(0x01);
const IdBytes OTHER = AcceptedId(0x02);
const std::string WANTED_TEXT = HexOf(WANTED);

struct Field {
    const char* name;
    std::function<void()> build;
};

const Field FIELDS[] = {
    {"empty field", [] {}},
    {"one wanted tag", [] { PutRecord(AddTag(WANTED), ValidRecord(WANTED, 0x0491, 1)); }},
    {"several tags, skipped and duplicate IDs",
     [] {
         AddTag({0xE2, 0x00, 0x34, 0x12, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08});
         stsim_add_tag_without_id(0, TAG_BLOCKS);
         PutRecord(AddTag(OTHER), ValidRecord(OTHER, 0x0400, 3));
         PutRecord(AddTag(WANTED), ValidRecord(WANTED, 0x0491, 1));
         PutRecord(AddTag(WANTED), ValidRecord(WANTED, 0x0100, 9));
     }},
};

struct Outcome {
    int status;  // or SDK_STATUS
    std::string text;
};

struct Operation {
    const char* name;
    bool opens_reader;  // runs on a closed reader and opens it itself
    bool writes;        // may change the wanted tag's record
    std::function<int(std::string& buffer)> run;
    std::function<bool(int result)> result_allowed;
    std::vector<Outcome> outcomes;
};

const std::string NOT_FOUND = std::string(TAG_NOT_FOUND_TEXT) + WANTED_TEXT;

bool Is01(int result) { return result == 0 || result == 1; }
bool Is1(int result) { return result == 1; }
bool IsPower(int result) { return result >= 5 && result <= 30; }

int WithBuffer(std::string& buffer, const std::function<int(char*)>& call) {
    char room[4096] = "";
    const int result = call(room);
    buffer = room;
    return result;
}

std::vector<Operation> Operations() {
    const std::vector<Outcome> write_outcomes = {{1, ""},
                                                 {SDK_STATUS, ""},
                                                 {6, NOT_FOUND},
                                                 {SDK_STATUS, WRITE_ERROR_TEXT},
                                                 // No data object to write a block from.
                                                 {0, WRITE_ERROR_TEXT}};
    return {
        {"OpenReader",
         true,
         false,
         [](std::string&) { return OpenReader(2); },
         Is01,
         {{1, ""}, {2, NO_READER_TEXT}}},
        {"CloseReader", false, false, [](std::string&) { return CloseReader(); }, Is1, {{1, ""}}},
        {"ReaderVersion",
         false,
         false,
         [](std::string& buffer) { return WithBuffer(buffer, ReaderVersion); },
         Is1,
         {{1, ""}}},
        {"SetPower", false, false, [](std::string&) { return SetPower(20); }, Is1, {{1, ""}}},
        {"GetPower", false, false, [](std::string&) { return GetPower(); }, IsPower, {{1, ""}}},
        {"GetOptimalPower",
         false,
         false,
         [](std::string&) { return GetOptimalPower(); },
         IsPower,
         {{1, ""}}},
        {"SignTag", false, true, [](std::string&) { return SignTag(WANTED_TEXT.c_str()); }, Is01,
         write_outcomes},
        {"WriteTag", false, true,
         [](std::string&) { return WriteTag(const_cast<char*>(WANTED_TEXT.c_str()), 7); }, Is01,
         write_outcomes},
        {"ClearSign", false, true, [](std::string&) { return ClearSign(WANTED_TEXT.c_str()); },
         Is01, write_outcomes},
        {"CheckTag",
         false,
         false,
         [](std::string& buffer) {
             return WithBuffer(buffer,
                               [](char* room) { return CheckTag(WANTED_TEXT.c_str(), room); });
         },
         Is01,
         {{1, ""},
          {SDK_STATUS, ""},
          {6, NOT_FOUND},
          {SDK_STATUS, READ_ERROR_TEXT},
          {1, BAD_RECORD_TEXT}}},
        {"ReadTags",
         false,
         false,
         [](std::string& buffer) {
             return WithBuffer(buffer, [](char* room) { return ReadTags(room, 2); });
         },
         Is1,
         {{1, ""}, {SDK_STATUS, ""}}},
    };
}

enum class Failure {
    STATUS,                  // a status other than 1 (discovery: nothing found; allocation: NULL)
    STATUS_WITH_OBJECT,      // that, and still a data object handed back
    SUCCESS_WITHOUT_OBJECT,  // status 1 but no data object
};

const char* Describe(Failure failure) {
    switch (failure) {
        case Failure::STATUS:
            return "fails";
        case Failure::STATUS_WITH_OBJECT:
            return "fails handing back a data object";
        case Failure::SUCCESS_WITHOUT_OBJECT:
            return "returns 1 without a data object";
    }
    return "";
}

// The ways the k-th call can fail, by the function it calls.
std::vector<Failure> FailuresOf(const std::string& function) {
    if (function == "SkyeTek_FreeDevices" || function == "SkyeTek_FreeReaders" ||
        function == "SkyeTek_FreeData") {
        return {};  // nothing to report a failure with
    }
    if (function == "SkyeTek_GetSystemParameter" || function == "SkyeTek_ReadTagData") {
        return {Failure::STATUS, Failure::STATUS_WITH_OBJECT, Failure::SUCCESS_WITHOUT_OBJECT};
    }
    return {Failure::STATUS};
}

using Records = std::vector<RecordBytes>;

Records AllRecords() {
    Records records;
    for (std::uint32_t tag = 0; tag < stsim_tag_count(); ++tag) {
        records.push_back(RecordOf(static_cast<int>(tag)));
    }
    return records;
}

// The first tag of the world with the wanted ID, in the order the inventory lists them.
int FirstWanted() {
    for (std::uint32_t tag = 0; tag < stsim_tag_count(); ++tag) {
        IdBytes id(16);
        const std::int32_t length = stsim_tag_id(static_cast<int>(tag), id.data(), 16);
        id.resize(length < 0 ? 0 : static_cast<std::size_t>(length));
        if (id == WANTED) {
            return static_cast<int>(tag);
        }
    }
    return -1;
}

struct RunResult {
    int result = 0;
    ErrorReport report;
    std::string buffer;
    Records before;
    Records after;
    std::vector<std::string> functions;
    std::uint32_t outstanding = 0;
    std::vector<std::string> release_errors;
};

RunResult RunOnce(const Operation& op, const Field& field, bool equal_powers, std::uint32_t failing,
                  Failure failure) {
    CloseReader();
    stsim_reset();
    stsim_set_discovery(1, 1, 1);
    field.build();
    if (!op.opens_reader) {
        OpenReader(1);
        Power1 = 15;
        Power2 = equal_powers ? 15 : 20;
    }
    RunResult run;
    run.before = AllRecords();
    stsim_clear_calls();
    stsim_fail_call(failing, INJECTED, failure == Failure::SUCCESS_WITHOUT_OBJECT ? 1 : 0);
    stsim_data_on_failed_reads(failure == Failure::STATUS_WITH_OBJECT ? 1 : 0);
    run.result = op.run(run.buffer);
    run.report = LastError();
    run.functions = CalledFunctions();
    stsim_fail_call(0, 0, 0);
    CloseReader();
    run.after = AllRecords();
    run.outstanding = stsim_outstanding();
    for (std::uint32_t i = 0; i < stsim_release_errors(); ++i) {
        run.release_errors.emplace_back(stsim_release_error(i));
    }
    return run;
}

bool OutcomeAllowed(const Operation& op, const ErrorReport& report) {
    for (const Outcome& outcome : op.outcomes) {
        const bool status_fits = outcome.status == SDK_STATUS ? report.status == INJECTED
                                                              : report.status == outcome.status;
        if (status_fits && report.text == outcome.text) {
            return true;
        }
    }
    return false;
}

// Old record, new record, or new bytes 0-1 with old bytes 2-3; every other tag untouched.
std::string MemoryProblem(const RunResult& run, const Records& clean_after, bool writes) {
    const int wanted = FirstWanted();
    for (std::size_t tag = 0; tag < run.after.size(); ++tag) {
        const RecordBytes& old_record = run.before[tag];
        const RecordBytes& now = run.after[tag];
        if (now == old_record) {
            continue;
        }
        if (!writes || static_cast<int>(tag) != wanted) {
            return "tag " + std::to_string(tag) + " changed";
        }
        const RecordBytes& new_record = clean_after[tag];
        const RecordBytes half = {new_record[0], new_record[1], old_record[2], old_record[3]};
        if (now != new_record && now != half) {
            return "the wanted tag holds neither the old record, the new one, nor block 0 of it";
        }
    }
    return "";
}

// What went wrong in one run, or "" when nothing did.
std::string ProblemsOf(const Operation& op, const RunResult& run, const RunResult& clean) {
    std::string problems;
    const auto add = [&](const std::string& problem) { problems += "\n  " + problem; };
    if (run.outstanding != 0) {
        add(std::to_string(run.outstanding) + " SDK objects never given back");
    }
    for (const std::string& error : run.release_errors) {
        add("bad release: " + error);
    }
    if (!op.result_allowed(run.result)) {
        add("result " + std::to_string(run.result));
    }
    if (!OutcomeAllowed(op, run.report)) {
        add("status " + std::to_string(run.report.status) + " with the text \"" + run.report.text +
            "\"");
    }
    if (const std::string memory = MemoryProblem(run, clean.after, op.writes); !memory.empty()) {
        add(memory);
    }
    if (op.writes && run.result == 1 && run.after != clean.after) {
        add("reported written, but the tag does not hold the new record");
    }
    return problems;
}

TEST(SdkFaultTable, EveryCallFailedInTurnLeavesNothingBehindAndReportsAnAllowedOutcome) {
    FakePlatform platform;
    FakePlatform::Now() = 1237100400;  // 2009-03-15 10:00 UTC+3
    ScopedTimeZone zone("UTC-3");
    std::size_t runs = 0;
    std::vector<std::string> problems;
    std::set<std::string> failed_functions;
    std::set<std::pair<std::string, int>> statuses_seen;
    {
        StdoutCapture log;  // the library's progress lines, thousands of them
        for (const Operation& op : Operations()) {
            for (const Field& field : FIELDS) {
                for (bool equal_powers : {true, false}) {
                    if (op.opens_reader && !equal_powers) {
                        continue;  // opening loads the powers itself
                    }
                    const RunResult clean = RunOnce(op, field, equal_powers, 0, Failure::STATUS);
                    for (std::uint32_t k = 1; k <= clean.functions.size(); ++k) {
                        const std::string& function = clean.functions[k - 1];
                        for (const Failure failure : FailuresOf(function)) {
                            const RunResult run = RunOnce(op, field, equal_powers, k, failure);
                            log.Clear();
                            ++runs;
                            statuses_seen.insert({op.name, run.report.status});
                            failed_functions.insert(function);
                            if (const std::string found = ProblemsOf(op, run, clean);
                                !found.empty()) {
                                problems.push_back(
                                    std::string(op.name) + " in " + field.name +
                                    (equal_powers ? ", equal powers" : ", different powers") +
                                    ", call " + std::to_string(k) + " (" + function + ") " +
                                    Describe(failure) + ":" + found);
                            }
                        }
                    }
                }
            }
        }
    }
    for (const std::string& problem : problems) {
        ADD_FAILURE() << problem;
    }
    // Every function of the SDK that can fail was made to fail somewhere.
    EXPECT_EQ(failed_functions,
              (std::set<std::string>{
                  "SkyeTek_AllocateData", "SkyeTek_DiscoverDevices", "SkyeTek_DiscoverReaders",
                  "SkyeTek_FreeTags", "SkyeTek_GetSystemParameter", "SkyeTek_GetTags",
                  "SkyeTek_ReadTagData", "SkyeTek_SetSystemParameter", "SkyeTek_WriteTagData"}));
    // The failures reached the outcomes: an inventory that fails passes its status on (a
    // single failed block read or write is retried, and CheckTag reports a failed inventory
    // as not found).
    for (const char* op : {"SignTag", "WriteTag", "ClearSign", "ReadTags"}) {
        EXPECT_EQ(statuses_seen.count({op, INJECTED}), 1u) << op;
    }
    RecordProperty("failed_runs", static_cast<int>(runs));
    std::cerr << "SDK fault table: " << runs << " runs with one SDK call failing\n";
}

}  // namespace
}  // namespace korvel::test

/*
 * Tries out, against a real reader or the simulator, what the library relies on in the SDK, and
 * records a verdict for each check. RunProbe builds a Probe and calls Run, which finds a reader,
 * reads its parameters, takes an inventory at the configured powers, reads accepted tags and, if
 * asked, writes to one tag and restores it. The steps leave their findings in shared members that
 * later checks only evaluate, so their order matters. SDK objects are released before the statuses
 * and the accounting are judged, since those two cover the whole run.
 */
#include "probe.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <thread>

#include "hex.h"
#include "korvel_build_config.h"
#include "probe_calls.h"
#include "status_table.h"
#include "trace_show.h"

namespace korvel::tool {
namespace {

// The library's unit of tag memory, and what it reads as the sign record.
constexpr size_t BLOCK_BYTES = 2;
// The check byte covers this many ID bytes: a tag of ours has at least as many.
constexpr size_t CHECKED_ID_BYTES = 12;
// The prefix is hex text, two digits to a byte. Its closing NUL is counted by sizeof but lost in
// the division: 12 digits give 13 / 2 = 6.
constexpr size_t PREFIX_BYTES = sizeof(KORVEL_ACCEPTED_PREFIX) / 2;
// The record --write puts on the tag for a moment: day 1 (2006-01-02), and a mark no signing
// gives, so that it differs from what a tag holds; never today's date, so a trace replays on
// any day.
constexpr uint8_t PROBE_MARK = 0xA5;
// Used when the tag already holds the record made with the first mark.
constexpr uint8_t PROBE_MARK_OTHER = 0x5A;
// The library pauses this long after a failed discovery attempt.
constexpr std::chrono::milliseconds DISCOVERY_PAUSE{100};

// Empty input gets words of its own, so that a report line never ends in nothing.
std::string Bytes(const std::vector<uint8_t>& bytes) {
    return bytes.empty() ? "no bytes" : HexBytesText(bytes, " ");
}

// Only a count of 1 takes the singular, so 0 gives "0 tags". Without `many` an "s" is added; words
// such as "entry" have to pass their plural.
std::string Plural(size_t count, const std::string& one, const std::string& many = "") {
    return std::to_string(count) + " " + (count == 1 ? one : many.empty() ? one + "s" : many);
}

// Whole dB only, as the division drops the tenths: raw 150 and raw 155 both give 20. For whole dB
// it undoes the dB x 10 - 50 in Powers.
int PowerDb(uint8_t raw) { return raw / 10 + 5; }

// What the library relies on, check by check, in the order the probe makes them.
const std::vector<std::pair<std::string, std::string>>& ReliesOn() {
    // Blank looks these texts up by name, so a name changed here has to change in its Blank call
    // as well.
    static const std::vector<std::pair<std::string, std::string>> relies = {
        {"discovery",
         "SkyeTek_DiscoverDevices finds a device and SkyeTek_DiscoverReaders a "
         "reader on it at the first attempt; the library uses entry 0 of the "
         "reader list"},
        {"version",
         "parameter 1 reads with status 1 and at least one byte, the reader's "
         "version (ReaderVersion gives it as hex)"},
        {"power",
         "parameter 18 reads with status 1 and one raw byte, the power in tenths "
         "of a dB above 5 dB (GetPower)"},
        {"optimal power",
         "parameter 71 reads with status 1 and one raw byte on the same scale "
         "(GetOptimalPower)"},
        {"power set",
         "a power set through parameter 18 as raw dB x 10 - 50 reads back "
         "as the same raw byte"},
        {"inventory",
         "SkyeTek_GetTags(0x8200) returns status 1 with a list of its "
         "count of tags, each with its whole ID: at least the prefix's 6 "
         "bytes, 12 for an accepted tag"},
        {"accepted prefix", "the tags to sign carry the accepted prefix " KORVEL_ACCEPTED_PREFIX
                            " (every other tag is skipped)"},
        {"block reads",
         "SkyeTek_ReadTagData of block 0 and of block 1 of an accepted tag "
         "returns status 1 within 4 attempts with 2 bytes each, the sign record"},
        {"write",
         "SkyeTek_WriteTagData writes 2 bytes into block 0 and into block 1 "
         "with status 1 within 4 attempts, and a read gives them back"},
        {"statuses",
         "the SDK's statuses are 1 for success and, for a failure, a positive "
         "value other than the library's own 2, 6 and 8, which the library "
         "passes to its host unchanged"},
        {"accounting",
         "every list and data object the SDK hands out comes back through "
         "the release the library makes, once, and the SDK then holds none"},
    };
    return relies;
}

// Starts a check with its name and the matching text from ReliesOn; an unknown name leaves that
// text empty. The verdict keeps the default of Check until Differs or NotChecked sets another.
Check Blank(const std::string& name) {
    Check check;
    check.name = name;
    for (const auto& [known, relies] : ReliesOn()) {
        if (known == name) {
            check.relies = relies;
        }
    }
    return check;
}

// Each reason is said once, however many times it is found.
void Differs(Check& check, const std::string& why) {
    check.verdict = Verdict::DIFFERS;
    if (check.why.find(why) == std::string::npos) {
        check.why += (check.why.empty() ? "" : "; ") + why;
    }
}

void NotChecked(Check& check, const std::string& why) {
    // Replaces the verdict and the whole reason, where Differs adds to the reason, so the order of
    // calls on one check matters.
    check.verdict = Verdict::NOT_CHECKED;
    check.why = why;
}

// One accepted tag: its ID and what its blocks 0 and 1 gave.
struct TagSeen {
    std::vector<uint8_t> id;
    // The ID as hex text, the form compared with the requested write ID.
    std::string text;
    // Failed reads are kept as well, with their status and attempts, for BlockReads to report.
    ProbeCalls::Read blocks[2];
};

// Holds the state of one run. The request, the SDK and the callback are kept by reference and have
// to outlive it. Tag and reader calls go through `calls_`, whose records Statuses and Accounting
// read at the end.
class Probe {
  public:
    Probe(const ProbeSdk& sdk, const ProbeRequest& request,
          const std::function<void(const Check&)>& done)
        : sdk_(sdk), calls_(sdk.calls), request_(request), done_(done) {}

    ProbeReport Run();

  private:
    void Decide(Check check) {
        // The callback comes first because the check is moved into the report afterwards; it lets
        // the caller show a check as soon as it is decided. An empty std::function would throw
        // here.
        done_(check);
        report_.checks.push_back(std::move(check));
    }
    void NotCheckedAll(const std::vector<Check>& checks, const std::string& why);
    Check Discovery();
    Check Parameter(const char* name, uint32_t parameter, std::optional<uint8_t>* raw);
    void Powers(Check& power_set, Check& inventory);
    void InventoryAt(int32_t power, Check& inventory);
    void ReadTag(StTag* tag, const std::vector<uint8_t>& id, const std::string& text);
    Check Prefix() const;
    Check BlockReads() const;
    Check Statuses() const;
    Check Accounting() const;
    void WriteAndRestore(StTag* tag, const TagSeen& seen);
    std::vector<uint8_t> ReadRecord(StTag* tag, std::string& failure);

    const ProbeSdk& sdk_;
    ProbeCalls calls_;
    const ProbeRequest& request_;
    const std::function<void(const Check&)>& done_;
    ProbeReport report_;

    // Lists handed out by the SDK; Run gives them back after the last tag call.
    StDevice* devices_ = nullptr;
    StReader* readers_ = nullptr;
    uint32_t device_count_ = 0;
    uint32_t reader_count_ = 0;
    // Entry 0 of `readers_`, or null when none was found, which is how Run chooses its path.
    StReader reader_ = nullptr;
    // The raw power found before anything is set; empty if it could not be read, and then nothing
    // is put back.
    std::optional<uint8_t> original_raw_;
    // Set by the first inventory with status 1; tells "no accepted tag seen" from "nothing could
    // be listed".
    bool inventory_ran_ = false;
    // Counts list entries over all inventories, NULL entries and repeated tags included.
    size_t tags_listed_ = 0;
    std::vector<TagSeen> accepted_;  // in the order first seen
    // Filled at most once, also when the write was declined, so no second write is tried at the
    // next power.
    std::optional<Check> write_;
};

void Probe::NotCheckedAll(const std::vector<Check>& checks, const std::string& why) {
    // Works on copies, so the caller's list stays unchanged, and reports in the list's order.
    for (Check check : checks) {
        NotChecked(check, why);
        Decide(std::move(check));
    }
}

Check Probe::Discovery() {
    Check check = Blank("discovery");
    int attempt = 0;
    // A device without a reader does not end the search. With 0 attempts allowed the loop does not
    // run and the answer reads "no reader in 0 attempts".
    while (attempt < request_.attempts && reader_count_ == 0) {
        ++attempt;
        device_count_ = calls_.DiscoverDevices(&devices_);
        if (device_count_ > 0) {
            reader_count_ = calls_.DiscoverReaders(devices_, device_count_, &readers_);
            if (reader_count_ == 0) {
                // The next attempt overwrites `devices_`, so a list without a reader has to go
                // back first or it would be lost and show up in the accounting.
                calls_.FreeDevices(devices_, device_count_);
                devices_ = nullptr;
                device_count_ = 0;
            }
        }
        if (reader_count_ == 0) {
            std::this_thread::sleep_for(DISCOVERY_PAUSE);  // as OpenReader pauses
        }
    }
    if (reader_count_ == 0 || readers_ == nullptr) {
        check.answer = "no reader in " + Plural(static_cast<size_t>(request_.attempts), "attempt");
        Differs(check, "no reader found: the library's OpenReader fails with status 2");
        reader_count_ = readers_ == nullptr ? 0 : reader_count_;
        return check;
    }
    // The other entries are not tried, since the library uses the first one too.
    reader_ = readers_[0];
    check.answer = Plural(device_count_, "device") + ", " + Plural(reader_count_, "reader") +
                   " at attempt " + std::to_string(attempt) + " of " +
                   std::to_string(request_.attempts) + "; entry 0 of the reader list is used";
    // Success on a later try still differs: found at attempt 3, the host has to allow OpenReader
    // at least 3.
    if (attempt > 1) {
        Differs(check, "the reader was found only at attempt " + std::to_string(attempt) +
                           ": OpenReader needs at least " + std::to_string(attempt) +
                           " attempts (korvel --attempts, the host's OpenReader argument)");
    }
    if (reader_count_ > 1) {
        check.details.push_back("several readers: the library uses the first one listed");
    }
    return check;
}

// Reads one parameter and judges it in three steps: a failed status, a success without a value,
// and a value. `raw` is null for a parameter that is not a power; otherwise it receives the first
// byte and the answer gains the dB reading, such as "raw 150 = 20 dB". It stays empty when no
// value came.
Check Probe::Parameter(const char* name, uint32_t parameter, std::optional<uint8_t>* raw) {
    Check check = Blank(name);
    const ProbeCalls::Read read = calls_.GetParameter(reader_, parameter);
    const std::string asked = "parameter " + std::to_string(parameter);
    if (read.status != 1) {
        check.answer = asked + ": status " + std::to_string(read.status);
        Differs(check, "the read failed: the library then reads no value");
    } else if (!read.data || read.bytes.empty()) {
        check.answer = asked + ": status 1 with " + (read.data ? "0 bytes" : "no data object");
        Differs(check, "no value came: the library then reads none");
    } else {
        check.answer = asked + ": " + Plural(read.bytes.size(), "byte") + " " + Bytes(read.bytes);
        if (raw != nullptr) {
            *raw = read.bytes.front();
            check.answer += " (raw " + std::to_string(read.bytes.front()) + " = " +
                            std::to_string(PowerDb(read.bytes.front())) + " dB)";
            // A power of more bytes is on some other scale than the one byte the library
            // reads, of which it takes the first alone.
            if (read.bytes.size() > 1) {
                Differs(check, Plural(read.bytes.size(), "byte") +
                                   ", not one: the library takes the first alone as the raw power");
            }
        }
    }
    return check;
}

// Reads blocks 0 and 1 of a tag the first time its ID is seen; the same tag at the next power is
// not read again. InventoryAt calls this for accepted tags alone, so a requested write cannot
// reach any other tag.
void Probe::ReadTag(StTag* tag, const std::vector<uint8_t>& id, const std::string& text) {
    const bool seen = std::any_of(accepted_.begin(), accepted_.end(),
                                  [&](const TagSeen& known) { return known.id == id; });
    if (seen) {
        return;
    }
    TagSeen tag_seen;
    tag_seen.id = id;
    tag_seen.text = text;
    // Both blocks are read before any write, as WriteAndRestore takes these bytes as the ones to
    // put back.
    tag_seen.blocks[0] = calls_.ReadBlock(reader_, tag, 0);
    tag_seen.blocks[1] = calls_.ReadBlock(reader_, tag, 1);
    accepted_.push_back(tag_seen);
    // The ID has to match as text in the form HexBytesText gives.
    if (!request_.write_id.empty() && text == request_.write_id && !write_) {
        WriteAndRestore(tag, tag_seen);
    }
}

// Lists the tags at the power now set on the reader and walks the list as the library does, adding
// lines and differences to a check shared by all powers. Accepted tags go on to ReadTag during the
// walk.
void Probe::InventoryAt(int32_t power, Check& inventory) {
    const ProbeCalls::Inventory listed = calls_.GetTags(reader_);
    const std::string at = "at " + std::to_string(power) + " dB: ";
    if (listed.status != 1) {
        inventory.details.push_back(at + "status " + std::to_string(listed.status));
        Differs(inventory,
                "the inventory " + at + "failed with status " + std::to_string(listed.status));
        return;
    }
    inventory_ran_ = true;
    std::string line = at + Plural(listed.count, "tag");
    if (listed.high_half != 0) {
        line += " (the count's place was filled with 32 bits; the library takes the low 16)";
    }
    inventory.details.push_back(line);
    // A null list with a count above 0 is not walked.
    const uint16_t walkable = listed.tags != nullptr ? listed.count : 0;
    for (uint16_t i = 0; i < walkable; ++i) {
        StTag* tag = listed.tags[i];
        ++tags_listed_;
        if (tag == nullptr) {
            inventory.details.push_back("  entry " + std::to_string(i) + ": NULL");
            Differs(inventory, "entry " + std::to_string(i) + " of the list is NULL");
            continue;
        }
        // Noted but no difference, since the library passes over such an entry too.
        if (tag->id == nullptr) {
            inventory.details.push_back("  (no ID record): skipped by the library");
            continue;
        }
        std::vector<uint8_t> id;
        // A record without bytes leaves the ID empty; it is then reported as shorter than the
        // prefix.
        if (tag->id->bytes != nullptr) {
            id.assign(tag->id->bytes, tag->id->bytes + tag->id->length);
        }
        const std::string text = HexBytesText(id);
        // Compared as hex text, so the prefix has to use the same digit case as HexBytesText.
        const bool accepted = text.starts_with(KORVEL_ACCEPTED_PREFIX);
        inventory.details.push_back("  " + (text.empty() ? std::string("(empty ID)") : text) +
                                    ": " + Plural(id.size(), "ID byte") +
                                    (accepted ? ", accepted prefix" : ", other prefix"));
        // Two limits: an ID below 6 bytes cannot carry the prefix, whatever the tag. An accepted
        // ID of 6 to 11 bytes passes the prefix but falls short of the 12 that the check byte
        // covers.
        if (id.size() < PREFIX_BYTES) {
            Differs(inventory, "an ID of " + Plural(id.size(), "byte") +
                                   " is shorter than the accepted prefix (" +
                                   std::to_string(PREFIX_BYTES) + " bytes)");
        } else if (accepted && id.size() < CHECKED_ID_BYTES) {
            Differs(inventory, "an accepted ID of " + Plural(id.size(), "byte") +
                                   ": the sign record's check byte covers 12");
        }
        // Has to happen while the list is held, because the tag pointer belongs to it and FreeTags
        // gives it back below.
        if (accepted) {
            ReadTag(tag, id, text);
        }
    }
    calls_.FreeTags(reader_, listed);
}

// Sets each configured power, reads it back and takes an inventory, filling both checks at once.
// Finally it restores the power the reader had. It needs `original_raw_` from the earlier power
// check and leaves `accepted_` for the checks after it.
void Probe::Powers(Check& power_set, Check& inventory) {
    std::vector<int32_t> powers = {request_.settings.power1};
    // Equal settings are tried once, so there are one or two inventories.
    if (request_.settings.power2 != request_.settings.power1) {
        powers.push_back(request_.settings.power2);
    }
    std::optional<uint8_t> last_set;
    for (const int32_t power : powers) {
        // The range also keeps the raw value inside a byte: 10 gives 50 and 30 gives 250, while 31
        // would give 260.
        if (power < 10 || power > 30) {
            power_set.details.push_back(std::to_string(power) +
                                        " dB: outside 10 to 30, not set (the library refuses it "
                                        "with status 8 and keeps the reader's power)");
            NotChecked(power_set, "a power setting of " + std::to_string(power) +
                                      " dB is outside 10 to 30: fix " + request_.settings.path);
        } else {
            const auto raw = static_cast<uint8_t>(power * 10 - 50);
            // The status goes into the report line only; what reads back decides the verdict.
            const std::optional<int32_t> status = calls_.SetParameter(reader_, 18, {raw});
            const ProbeCalls::Read back = calls_.GetParameter(reader_, 18);
            // Noted whatever the status, since a set that reports failure may still have changed
            // the power.
            last_set = raw;
            std::string line = std::to_string(power) + " dB: set raw " + std::to_string(raw) +
                               (status ? " (status " + std::to_string(*status) + ")"
                                       : " (no data object to send it in)");
            if (back.status != 1 || back.bytes.empty()) {
                line += ", read back nothing (status " + std::to_string(back.status) + ")";
                Differs(power_set, "the power could not be read back after setting " +
                                       std::to_string(power) + " dB");
            } else {
                line += ", read back raw " + std::to_string(back.bytes.front()) + " = " +
                        std::to_string(PowerDb(back.bytes.front())) + " dB";
                // Compared as raw bytes, which is finer than dB: 150 set and 155 read back differ
                // although both show as 20 dB.
                if (back.bytes.front() != raw) {
                    Differs(power_set, "set " + std::to_string(power) + " dB, read back " +
                                           std::to_string(PowerDb(back.bytes.front())) +
                                           " dB: the reader holds another power than the "
                                           "library sets");
                }
            }
            power_set.details.push_back(line);
        }
        // Runs also when the power was refused above; the reader then lists at the power it
        // already had.
        InventoryAt(power, inventory);
    }
    // Read-only: the reader gets back the power it had.
    if (original_raw_ && last_set && *last_set != *original_raw_) {
        calls_.SetParameter(reader_, 18, {*original_raw_});
        power_set.details.push_back("put back raw " + std::to_string(*original_raw_) + " as found");
    }
    power_set.answer = Plural(powers.size(), "power setting") + " from " +
                       (request_.settings.from_site ? std::string("the site's run")
                        : request_.settings.exists  ? request_.settings.path
                                                    : std::string("the defaults"));
    size_t with_prefix = accepted_.size();
    // Entries and tags are counted differently: one accepted tag seen at two powers gives "2 tag
    // entries listed in 2 inventories; 1 accepted tag".
    inventory.answer = Plural(tags_listed_, "tag entry", "tag entries") + " listed in " +
                       Plural(powers.size(), "inventory", "inventories") + "; " +
                       Plural(with_prefix, "accepted tag");
}

Check Probe::Prefix() const {
    Check check = Blank("accepted prefix");
    // Without a successful inventory the lack of tags proves nothing, so the check is left open
    // instead of differing.
    if (!inventory_ran_) {
        NotChecked(check, "no inventory succeeded");
        return check;
    }
    check.answer =
        accepted_.empty() ? "seen on no tag" : "seen on " + Plural(accepted_.size(), "tag");
    if (accepted_.empty()) {
        Differs(check,
                "no tag in the field carries the prefix: the library skips them all "
                "(put one of the site's tags in the field)");
    }
    return check;
}

// Judges the reads that ReadTag stored and makes no SDK calls, so it shows the tags as they were
// before any test write.
Check Probe::BlockReads() const {
    Check check = Blank("block reads");
    if (accepted_.empty()) {
        NotChecked(check, inventory_ran_ ? "no accepted tag" : "no inventory succeeded");
        return check;
    }
    size_t good = 0;
    for (const TagSeen& tag : accepted_) {
        std::string line = tag.text + ":";
        std::vector<uint8_t> record;
        // Stays true only if both blocks read with status 1 and gave 2 bytes; only then is the
        // record decoded.
        bool whole = true;
        for (uint32_t block = 0; block < 2; ++block) {
            const ProbeCalls::Read& read = tag.blocks[block];
            const std::string name = "block " + std::to_string(block);
            line += " " + name + " ";
            if (read.status != 1) {
                line += "status " + std::to_string(read.status) + " after " +
                        Plural(read.attempts, "attempt");
                Differs(check, name + " of " + tag.text + " failed " +
                                   Plural(read.attempts, "time") + ", last with status " +
                                   std::to_string(read.status));
                whole = false;
                // Goes on to the other block, so that both are reported when block 0 fails.
                continue;
            }
            line += read.bytes.empty() ? "(no bytes)" : Bytes(read.bytes);
            if (read.attempts > 1) {
                line += " (" + Plural(read.attempts, "attempt") + ")";
            }
            if (read.bytes.size() != BLOCK_BYTES) {
                Differs(check, name + " of " + tag.text + " gave " +
                                   Plural(read.bytes.size(), "byte") + ", not 2");
                whole = false;
            }
            record.insert(record.end(), read.bytes.begin(), read.bytes.end());
        }
        // The record is exactly 4 bytes here, block 0 followed by block 1.
        if (whole) {
            ++good;
            line += "; " + SignRecordReading(record, tag.id);
        }
        check.details.push_back(line);
    }
    check.answer = Plural(accepted_.size(), "accepted tag") + ", " + std::to_string(good) +
                   " with blocks 0 and 1 of 2 bytes each";
    return check;
}

// The library's own status values: a status of the SDK's that equals one reads to a host as
// the library's. Its statuses of giving up are negative so as not to meet the SDK's.
bool LibraryStatus(int32_t status) {
    // 1 is success on both sides and never a clash. Zero and negative values always count as the
    // library's; a positive value counts if the status table knows it.
    return status <= 0 || (status != 1 && FindStatus(status) != nullptr);
}

// Groups the statuses that `calls_` recorded by value, naming the functions that returned each,
// and marks those a host could not tell from the library's own.
Check Probe::Statuses() const {
    Check check = Blank("statuses");
    std::string answer;
    for (const auto& [status, functions] : calls_.Statuses()) {
        std::string names;
        for (const std::string& function : functions) {
            names += (names.empty() ? "" : ", ") + function;
        }
        answer += (answer.empty() ? "" : "; ") + std::to_string(status);
        check.details.push_back(std::to_string(status) + ": " + names);
        if (LibraryStatus(status)) {
            const std::string_view name = StatusName(status);
            Differs(check, "status " + std::to_string(status) + " from " + names +
                               (name.empty() ? std::string(" is not a positive value")
                                             : " is the library's own " + std::string(name)) +
                               ": a host would take it for the library's");
        }
    }
    check.answer = answer.empty() ? "no status returned" : "statuses " + answer;
    return check;
}

// Compares two accounts: the one `calls_` kept of objects handed out and given back, and the SDK's
// own where it has one. It has to follow the releases in Run, or the device and reader lists would
// count as not given back.
Check Probe::Accounting() const {
    Check check = Blank("accounting");
    check.answer = Plural(calls_.HandedOut(), "object") + " handed out, " +
                   std::to_string(calls_.GivenBack()) + " given back";
    for (const std::string& kept : calls_.NotGivenBack()) {
        check.details.push_back("not given back: " + kept);
        Differs(check, "an object is never given back: " + kept);
    }
    for (const std::string& twice : calls_.HandedTwice()) {
        check.details.push_back("handed out twice: " + twice);
        Differs(check, "the SDK handed out an object twice");
    }
    // The counting functions are called only when the SDK has them, which is what this test
    // decides.
    if (!sdk_.KeepsAccounts()) {
        check.answer += "; the SDK keeps no count of its own to compare";
    } else {
        const uint32_t outstanding = sdk_.outstanding();
        const uint32_t errors = sdk_.release_errors();
        check.answer += "; the simulator counts " + std::to_string(outstanding) +
                        " still handed out and " + Plural(errors, "release error");
        if (outstanding != 0) {
            Differs(check, "the SDK still counts " + Plural(outstanding, "object") +
                               " as handed out after every release");
        }
        for (uint32_t i = 0; i < errors; ++i) {
            // A null text is shown as "?", since building a string from null is undefined.
            const char* error = sdk_.release_error(i);
            check.details.push_back(std::string("release error: ") + (error ? error : "?"));
            // The reason is the same for all errors and appears once; the details list them one by
            // one.
            Differs(check, "the SDK counts a release error");
        }
    }
    return check;
}

// Reads blocks 0 and 1 into one record and stops at the first failed block, with the cause in
// `failure` and the bytes so far returned. An empty `failure` means both statuses were 1, not that
// 4 bytes came; callers compare the whole record, so a short read shows as a mismatch.
std::vector<uint8_t> Probe::ReadRecord(StTag* tag, std::string& failure) {
    std::vector<uint8_t> record;
    for (uint32_t block = 0; block < 2; ++block) {
        const ProbeCalls::Read read = calls_.ReadBlock(reader_, tag, block);
        if (read.status != 1) {
            failure = "block " + std::to_string(block) + " could not be read (status " +
                      std::to_string(read.status) + ")";
            return record;
        }
        record.insert(record.end(), read.bytes.begin(), read.bytes.end());
    }
    return record;
}

// Writes a test record to one tag, reads it back and restores the original bytes, then reads once
// more to confirm them. `seen` has to hold the blocks as read before the write. The outcome goes
// to `write_`, and a failed restore also to the report.
void Probe::WriteAndRestore(StTag* tag, const TagSeen& seen) {
    Check check = Blank("write");
    std::vector<uint8_t> original;
    for (const ProbeCalls::Read& read : seen.blocks) {
        // Without both blocks whole there is nothing to restore from, so the method leaves before
        // the first write.
        if (read.status != 1 || read.bytes.size() != BLOCK_BYTES) {
            NotChecked(check, "blocks 0 and 1 of " + seen.text +
                                  " were not read whole, so they could not be put back: "
                                  "nothing was written");
            write_ = check;
            return;
        }
        original.insert(original.end(), read.bytes.begin(), read.bytes.end());
    }
    // Bytes 0 and 1 are the day and go into block 0; byte 2 is the mark and byte 3 the check byte,
    // both for block 1.
    std::vector<uint8_t> record = {0x00, 0x01, PROBE_MARK};
    record.push_back(SignCheckByte(record, seen.id));
    // Writing what the tag already holds would prove nothing, as the read would match even if no
    // write took place. The check byte is worked out again because the mark has changed.
    if (record == original) {
        record[2] = PROBE_MARK_OTHER;
        record[3] = SignCheckByte(record, seen.id);
    }
    check.details.push_back("original blocks 0 and 1: " + Bytes(original));
    // Block 1 is written only once block 0 is, as the library writes a record.
    uint32_t attempted = 0;
    bool written = true;
    bool read_back = true;
    for (uint32_t block = 0; block < 2 && written; ++block) {
        // Counted before the write, so a block whose write failed is restored too: if block 1
        // fails, both are put back; if block 0 fails, block 0 alone.
        ++attempted;
        const ProbeCalls::Write write =
            calls_.WriteBlock(reader_, tag, block, {record[2 * block], record[2 * block + 1]});
        // The status is optional, and an empty one compares unequal to 1, so a missing data object
        // counts as a failure.
        if (write.status != 1) {
            written = false;
            const std::string status =
                write.status ? "status " + std::to_string(*write.status) : "no data object";
            check.details.push_back("write of block " + std::to_string(block) + ": " + status +
                                    " after " + Plural(write.attempts, "attempt"));
            Differs(check,
                    "the write of block " + std::to_string(block) + " failed (" + status + ")");
        }
    }
    if (written) {
        std::string failure;
        const std::vector<uint8_t> back = ReadRecord(tag, failure);
        check.details.push_back("wrote " + Bytes(record) + ", read back " +
                                (failure.empty() ? Bytes(back) : failure));
        // The whole record is compared, so missing bytes differ as well as wrong ones.
        if (!failure.empty() || back != record) {
            read_back = false;
            Differs(check, "the bytes read back are not the bytes written");
        }
    }
    // Every block a write was tried on gets its original bytes again, also after a failed
    // write, which may have changed it part way.
    for (uint32_t block = 0; block < attempted; ++block) {
        // The statuses of these writes are not used; the read that follows decides whether the
        // restore worked.
        calls_.WriteBlock(reader_, tag, block, {original[2 * block], original[2 * block + 1]});
    }
    std::string failure;
    const std::vector<uint8_t> after = ReadRecord(tag, failure);
    // Both blocks are compared, including one that no write was tried on.
    if (failure.empty() && after == original) {
        check.details.push_back("original bytes " + Bytes(original) +
                                " put back, and read back the same");
    } else {
        // Kept apart from the check, with the tag's ID and original bytes, so that the caller has
        // what is needed to put them back by hand.
        report_.restore_failure =
            "RESTORE FAILED: " + seen.text + " may not hold its original bytes " + Bytes(original) +
            " in blocks 0 and 1: " + (failure.empty() ? "it reads " + Bytes(after) : failure);
        Differs(check, "the original bytes could not be put back");
    }
    const std::string what = !written     ? "the write failed"
                             : !read_back ? "written, read back otherwise"
                                          : "written and read back";
    check.answer = "a record on " + seen.text + ": " + what +
                   (report_.restore_failure.empty() ? "; its original bytes are back"
                                                    : "; its original bytes are NOT back");
    write_ = check;
}

// Runs the checks in a fixed order and reports each through Decide. Without a reader, the checks
// that need one are still listed, as not checked, so the report keeps its shape; statuses and
// accounting are judged either way.
ProbeReport Probe::Run() {
    Check discovery = Discovery();
    const bool found = reader_ != nullptr;
    Decide(discovery);
    Check power_set = Blank("power set");
    Check inventory = Blank("inventory");
    // Prefix and BlockReads run here before any tag is read, so they give little more than name
    // and text. The list is used only without a reader; otherwise both are worked out again below.
    std::vector<Check> later = {Blank("version"), Blank("power"), Blank("optimal power"),
                                power_set,        inventory,      Prefix(),
                                BlockReads()};
    if (!found) {
        NotCheckedAll(later, "no reader");
        // The write check appears in the report only when a write was asked for.
        if (!request_.write_id.empty()) {
            NotCheckedAll({Blank("write")}, "no reader");
        }
    } else {
        Decide(Parameter("version", 1, nullptr));
        // Has to come before Powers, which changes the power and needs the value found here to put
        // it back.
        Decide(Parameter("power", 18, &original_raw_));
        std::optional<uint8_t> optimal_raw;
        Decide(Parameter("optimal power", 71, &optimal_raw));
        // Fills the two checks decided next, along with the tags that Prefix, BlockReads and the
        // write check draw on.
        Powers(power_set, inventory);
        Decide(power_set);
        Decide(inventory);
        Decide(Prefix());
        Decide(BlockReads());
        if (!request_.write_id.empty()) {
            // Still empty when no accepted tag with the requested ID turned up in any inventory.
            if (!write_) {
                write_ = Blank("write");
                NotChecked(*write_, "no accepted tag " + request_.write_id +
                                        " in the field at any power setting");
            }
            Decide(*write_);
        }
    }
    // Readers go back before the devices they were found on. Discovery has already given back
    // device lists that had no reader.
    if (reader_count_ > 0) {
        calls_.FreeReaders(readers_, reader_count_);
        calls_.FreeDevices(devices_, device_count_);
    }
    Decide(Statuses());
    Decide(Accounting());
    // Taken last, so that the report's calls include the releases.
    report_.calls = calls_.Calls();
    return report_;
}

}  // namespace

const char* VerdictName(Verdict verdict) {
    switch (verdict) {
        case Verdict::OK:
            return "ok";
        case Verdict::DIFFERS:
            return "differs";
        case Verdict::NOT_CHECKED:
            return "not checked";
    }
    // Reached only by a value outside the enum. With no default case, a compiler can warn when a
    // new verdict is not handled.
    return "?";
}

bool ProbeReport::AllOk() const {
    // A check that was not made counts against the result just as a difference does.
    return restore_failure.empty() &&
           std::all_of(checks.begin(), checks.end(),
                       [](const Check& check) { return check.verdict == Verdict::OK; });
}

ProbeReport RunProbe(const ProbeSdk& sdk, const ProbeRequest& request,
                     const std::function<void(const Check&)>& done) {
    // The temporary Probe lives until Run has returned its report by value, so the references it
    // keeps stay valid.
    return Probe(sdk, request, done).Run();
}

}  // namespace korvel::tool

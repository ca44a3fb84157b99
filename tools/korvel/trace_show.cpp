#include "trace_show.h"

#include <chrono>
#include <cstdio>
#include <map>
#include <new>
#include <optional>
#include <vector>

#include "checked_input.h"
#include "hex.h"
#include "output.h"
#include "trace_format.h"

namespace korvel::tool {
namespace {

using trace::Call;
using trace::Find;
using trace::Function;
using trace::IntegerOf;
using trace::Value;

// "reader#1", "NULL", "unknown taglist".
std::string Handle(std::string_view kind, int64_t number) {
    if (number == 0) {
        return "NULL";
    }
    if (number < 0) {
        return "unknown " + std::string(kind);
    }
    return std::string(kind) + "#" + std::to_string(number);
}

// The kind is both the member looked up and the word printed; the fallback -1 comes out as
// "unknown KIND".
std::string Handle(const Value& object, std::string_view kind) {
    return Handle(kind, IntegerOf(object, kind, -1));
}

// "1D BA", or "(0 bytes)".
std::string Bytes(const std::vector<uint8_t>& bytes) {
    return bytes.empty() ? "(0 bytes)" : HexBytesText(bytes, " ");
}

// Absent bytes become an empty vector, which Bytes prints as "(0 bytes)".
std::vector<uint8_t> BytesIn(const Value& object) {
    return trace::BytesOf(Find(object, "bytes")).value_or(std::vector<uint8_t>{});
}

// The calendar date `days` days after 2006-01-01, the sign record's epoch.
std::string SignDate(unsigned days) {
    using namespace std::chrono;
    // Going through sys_days takes care of month lengths and leap years: 256 days give 2006-09-14.
    // A 16-bit count ends in the year 2185, so the text fits the buffer.
    const year_month_day date{sys_days{year{2006} / January / 1} + std::chrono::days{days}};
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
    return text;
}

// Formats calls while keeping state between them, so one object must serve a whole trace and see
// its calls in recorded order.
class TraceText {
  public:
    // The lines of one call: the call itself, then what it listed or carried.
    std::vector<std::string> Lines(const Call& call);

  private:
    std::string Tag(int64_t number) const;
    std::string BlockArgs(const Value& args) const;
    // The sign record, when this block completes one for its tag.
    std::optional<std::string> SignRecord(const Value& args, bool is_write,
                                          const std::vector<uint8_t>& bytes);

    // A missing entry means that no listing has shown the tag yet; an entry holding nothing means
    // that it was listed without an ID.
    std::map<int64_t, std::optional<std::vector<uint8_t>>> ids_;  // by tag number
    struct FirstBlock {
        // Keeps a block 0 that was read from being joined to a block 1 that was written, and the
        // reverse.
        bool is_write = false;
        std::vector<uint8_t> bytes;
    };
    std::map<int64_t, FirstBlock> first_blocks_;  // block 0 seen last, by tag number
};

// Adds the ID when an earlier listing showed this tag number, so that reads and writes can be
// matched to a tag by eye.
std::string TraceText::Tag(int64_t number) const {
    const auto id = ids_.find(number);
    if (number <= 0 || id == ids_.end()) {
        return "tag " + Handle("tag", number);
    }
    return "tag#" + std::to_string(number) +
           (id->second ? " " + HexBytesText(*id->second) : std::string(" (no ID record)"));
}

std::string TraceText::BlockArgs(const Value& args) const {
    // A negative start stands for a null address; otherwise start 0 with 2 blocks prints as "block
    // 0 x2".
    const int64_t start = IntegerOf(args, "start", -1);
    const std::string address = start < 0 ? "address NULL"
                                          : "block " + std::to_string(start) + " x" +
                                                std::to_string(IntegerOf(args, "blocks", -1));
    return Handle(args, "reader") + ", " + Tag(IntegerOf(args, "tag", -1)) + ", " + address + ", " +
           std::to_string(IntegerOf(args, "flags")) + ", " +
           std::to_string(IntegerOf(args, "lock"));
}

std::optional<std::string> TraceText::SignRecord(const Value& args, bool is_write,
                                                 const std::vector<uint8_t>& bytes) {
    const int64_t tag = IntegerOf(args, "tag", -1);
    const int64_t start = IntegerOf(args, "start", -1);
    const int64_t blocks = IntegerOf(args, "blocks", -1);
    const auto id = ids_.find(tag);
    const std::optional<std::vector<uint8_t>> tag_id = id == ids_.end() ? std::nullopt : id->second;
    if (start == 0 && blocks == 2) {
        return SignRecordReading(bytes, tag_id);
    }
    if (start == 0 && blocks == 1) {
        first_blocks_[tag] = {is_write, bytes};
        return std::nullopt;
    }
    const auto first = first_blocks_.find(tag);
    if (start != 1 || blocks != 1 || first == first_blocks_.end() ||
        first->second.is_write != is_write) {
        return std::nullopt;
    }
    std::vector<uint8_t> record = first->second.bytes;
    record.insert(record.end(), bytes.begin(), bytes.end());
    first_blocks_.erase(first);
    return SignRecordReading(record, tag_id);
}

// Three parts are built separately because they print in another order than they are found: text
// holds the name and arguments, delivered holds what the call handed back and goes after the
// result, and more holds the detail lines below.
std::vector<std::string> TraceText::Lines(const Call& call) {
    const Value& args = call.args;
    const Value& out = call.out;
    const int64_t result = call.result.value_or(0);
    std::string text = std::string(trace::FunctionName(call.function)) + "(";
    std::string delivered;
    std::vector<std::string> more;
    switch (call.function) {
        case Function::DISCOVER_DEVICES:
        case Function::DISCOVER_READERS: {
            const bool devices = call.function == Function::DISCOVER_DEVICES;
            if (!devices) {
                text +=
                    Handle(args, "devicelist") + ", " + std::to_string(IntegerOf(args, "count"));
            }
            const char* list = devices ? "devicelist" : "readerlist";
            // List number 0 means NULL: the call handed out no list, so nothing is added after the
            // result.
            if (IntegerOf(out, list) != 0) {
                delivered = " " + Handle(out, list) + " [";
                const Value* entries = Find(out, devices ? "devices" : "readers");
                for (size_t i = 0; entries != nullptr && i < entries->size(); ++i) {
                    delivered += (i == 0 ? "" : ", ") + Handle(devices ? "device" : "reader",
                                                               (*entries)[i].get<int64_t>());
                }
                delivered += "]";
            }
            break;
        }
        case Function::FREE_DEVICES:
            text += Handle(args, "devicelist") + ", " + std::to_string(IntegerOf(args, "count"));
            break;
        case Function::FREE_READERS:
            text += Handle(args, "readerlist") + ", " + std::to_string(IntegerOf(args, "count"));
            break;
        case Function::GET_TAGS: {
            char type[16];
            std::snprintf(type, sizeof type, "0x%llX",
                          static_cast<unsigned long long>(IntegerOf(args, "type")));
            text += Handle(args, "reader") + ", " + type;
            delivered = " count=" + std::to_string(IntegerOf(out, "count"));
            if (const Value* tags = Find(out, "tags")) {
                delivered += " " + Handle(out, "taglist");
                for (const Value& tag : tags->get_ref<const Value::array_t&>()) {
                    const int64_t number = IntegerOf(tag, "tag");
                    // A null entry in the list has no number to remember, but keeps its line so
                    // that the lines match the entries.
                    if (number == 0) {
                        more.push_back("NULL entry");
                        continue;
                    }
                    // Stored before Tag is called, which looks the ID up here. A later listing
                    // overwrites the entry, so each line shows the ID as last listed.
                    ids_[number] =
                        Find(tag, "id")->is_null() ? std::nullopt : trace::BytesOf(Find(tag, "id"));
                    more.push_back(Tag(number));
                }
            }
            break;
        }
        case Function::FREE_TAGS:
            text += Handle(args, "reader") + ", " + Handle(args, "taglist") + ", " +
                    std::to_string(IntegerOf(args, "count"));
            break;
        case Function::READ_TAG_DATA: {
            text += BlockArgs(args);
            if (IntegerOf(out, "data") != 0) {
                const std::vector<uint8_t> bytes = BytesIn(out);
                delivered = " " + Handle(out, "data") + " " + Bytes(bytes);
                // Bytes handed out by a call with another result are still printed, but are not
                // taken as part of a sign record.
                if (result == 1) {
                    if (auto record = SignRecord(args, false, bytes)) {
                        more.push_back(*record);
                    }
                }
            }
            break;
        }
        case Function::WRITE_TAG_DATA: {
            const std::vector<uint8_t> bytes = BytesIn(args);
            text += BlockArgs(args) + ", " + Handle(args, "data") + " " + Bytes(bytes);
            // Decoded from the bytes passed in, whatever the call returned.
            if (auto record = SignRecord(args, true, bytes)) {
                more.push_back(*record);
            }
            break;
        }
        case Function::GET_SYSTEM_PARAMETER:
            text += Handle(args, "reader") + ", " + std::to_string(IntegerOf(args, "parameter"));
            if (IntegerOf(out, "data") != 0) {
                delivered = " " + Handle(out, "data") + " " + Bytes(BytesIn(out));
            }
            break;
        case Function::SET_SYSTEM_PARAMETER:
            text += Handle(args, "reader") + ", " + std::to_string(IntegerOf(args, "parameter")) +
                    ", " + Handle(args, "data") + " " + Bytes(BytesIn(args));
            break;
        case Function::ALLOCATE_DATA:
            text += std::to_string(IntegerOf(args, "size"));
            break;
        case Function::FREE_DATA:
            text += Handle(args, "data");
            break;
    }
    text += ")";
    // The result here is a data number, so it prints as a handle, with NULL for 0. Other calls
    // print the plain number, or no arrow when the trace holds no result.
    if (call.function == Function::ALLOCATE_DATA) {
        text += " -> " + Handle("data", result);
    } else if (call.result) {
        text += " -> " + std::to_string(result);
    }
    std::vector<std::string> lines = {text + delivered};
    for (const std::string& line : more) {
        lines.push_back("        " + line);
    }
    return lines;
}

}  // namespace

uint8_t SignCheckByte(const std::vector<uint8_t>& record,
                      const std::optional<std::vector<uint8_t>>& id) {
    uint8_t check = 0;
    for (size_t i = 0; i < 3 && i < record.size(); ++i) {
        check ^= record[i];
    }
    for (size_t i = 0; id && i < 12 && i < id->size(); ++i) {
        check ^= (*id)[i];
    }
    return check;
}

std::string SignRecordReading(const std::vector<uint8_t>& record,
                              const std::optional<std::vector<uint8_t>>& id) {
    std::string text = "sign record " + Bytes(record) + ": ";
    if (record.size() != 4) {
        return text + "not 4 bytes";
    }
    if (record == std::vector<uint8_t>{0, 0, 0, 0}) {
        return text + "cleared";
    }
    const uint8_t check = SignCheckByte(record, id);
    const unsigned days = record[0] << 8 | record[1];
    text += "mark " + std::to_string(record[2]) + ", " +
            (days == 0 ? std::string("no date") : "dated " + SignDate(days));
    return text +
           (check == record[3] ? ", check byte fits the tag" : ", check byte does not fit the tag");
}

namespace {
int PrintTrace(const trace::Trace& recorded);
}  // namespace

int ShowTrace(const std::string& path, bool json) {
    if (json) {
        const std::string text =
            "korvel: trace show is for people; the trace itself is one JSON object a line\n";
        std::fwrite(text.data(), 1, text.size(), stderr);
        return 2;
    }
    trace::Trace recorded;
    std::string error;
    if (!trace::ReadTraceFile(path, recorded, error)) {
        const std::string text = "error: trace refused: " + Printable(error) + "\n";
        std::fwrite(text.data(), 1, text.size(), stderr);
        return 1;
    }
    // This runs outside main's catch of running out of memory, which says nothing of a trace.
    try {
        return PrintTrace(recorded);
    } catch (const std::bad_alloc&) {
        trace::DismantleCalls(recorded);
        const std::string text =
            "korvel: out of memory showing the trace " + Printable(path) + "\n";
        std::fwrite(text.data(), 1, text.size(), stderr);
        return 1;
    }
}

namespace {

int PrintTrace(const trace::Trace& recorded) {
    std::string text = "trace of " + Printable(recorded.sdk) + ": " +
                       std::to_string(recorded.calls.size()) + " calls\n";
    TraceText lines;
    for (const Call& call : recorded.calls) {
        char number[32];
        std::snprintf(number, sizeof number, "%5lld  ", static_cast<long long>(call.number));
        const std::vector<std::string> call_lines = lines.Lines(call);
        for (size_t i = 0; i < call_lines.size(); ++i) {
            text += (i == 0 ? std::string(number) : std::string(7, ' ')) + call_lines[i];
            if (i == 0) {
                text += "  (" + std::to_string(call.microseconds) + " us)";
            }
            text += "\n";
        }
    }
    std::fwrite(text.data(), 1, text.size(), stdout);
    return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : FailedWrite("standard output");
}

}  // namespace

}  // namespace korvel::tool

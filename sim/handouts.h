// Every object the SDK functions hand out (device, reader and tag lists, data objects), so that
// each release can be checked against what is really live before anything is touched.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "stapi.h"

namespace stsim {

struct Reader;

enum class Kind { DEVICE_LIST, READER_LIST, TAG_LIST, DATA };

// The word a kind goes by in the call log and release errors: "taglist", "data", ...
const char* KindName(Kind kind);

struct DeviceList {
    std::vector<StDevice> entries;
};

struct ReaderList {
    std::vector<StReader> entries;
};

// One inventory result. `pointers` is the array the caller holds; it has one spare NULL entry
// so that even an empty list has a storage address of its own to be recognised by.
struct TagList {
    const Reader* reader = nullptr;
    std::vector<StTag> records;
    std::vector<StData> ids;
    std::vector<std::vector<uint8_t>> id_bytes;
    std::vector<int> tag_indexes;  // world tag of each record
    std::vector<StTag*> pointers;
};

// `storage` always has at least one byte so that `record.bytes` is never NULL, even for 0 bytes.
struct DataObject {
    StData record{};
    std::vector<uint8_t> storage;
};

struct Handout {
    Kind kind = Kind::DATA;
    uint32_t serial = 0;  // per kind, from 1 after each reset
    std::variant<DeviceList, ReaderList, TagList, DataObject> payload;

    // The pointer the caller holds and gives back.
    const void* Key() const;
    // "devicelist#1", "readerlist#2", "taglist#3", "data#4".
    std::string Name() const;
};

std::unique_ptr<Handout> NewHandout(Kind kind);
// A data object holding `bytes`.
std::unique_ptr<Handout> NewDataObject(const std::vector<uint8_t>& bytes);

class Handouts {
  public:
    // Registers a filled-in handout under its key and gives it its serial.
    Handout& Add(std::unique_ptr<Handout> handout);
    // The live handout of `kind` whose key is `key`, or nullptr. Never dereferences `key`.
    Handout* Live(const void* key, Kind kind);
    // The serial of a handout of `kind` that was live under `key` and is given back, or 0.
    uint32_t ReleasedSerial(const void* key, Kind kind) const;
    // Takes a live handout back. Its memory is kept a while longer (see kept_), so a stale
    // pointer still held by the caller neither dangles nor soon names a new object.
    void Release(Handout& handout);

    std::vector<Handout*> LiveOf(Kind kind);
    uint32_t Outstanding() const { return static_cast<uint32_t>(live_.size()); }

    void RecordError(std::string text);
    const std::deque<std::string>& Errors() const { return errors_; }

    // Forgets everything handed out (keeping the memory, as Release does) and every error.
    void Reset();

  private:
    void Keep(std::unique_ptr<Handout> handout);

    std::map<const void*, std::unique_ptr<Handout>> live_;
    std::map<const void*, std::pair<Kind, uint32_t>> released_;
    std::deque<std::unique_ptr<Handout>> kept_;
    size_t kept_tag_records_ = 0;     // in the tag lists among kept_
    std::deque<std::string> errors_;  // a deque: the texts' addresses are handed out
    std::map<Kind, uint32_t> next_serial_;
};

// Everything the SDK functions hand out. A reset forgets it but keeps the memory, so that stale
// pointers held by a caller stay harmless.
Handouts& TheHandouts();

}  // namespace stsim

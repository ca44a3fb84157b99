/*
 * Turns the raw pointers a caller passes into things the simulator knows, and into the numbers and
 * texts of the call log. Handles are matched by address against the world's readers and the table
 * of handouts, and their contents are read only after a match. The lookups read that shared state
 * without changing it, so they rely on the caller holding the simulator's lock, as Guarded does.
 */
#include "sdk_support.h"

#include <cstdint>

#include "hex.h"

namespace stsim {

namespace {

const Reader* WorldReader(StReader handle) {
    for (const auto& reader : TheWorld().readers) {
        if (reader.get() == handle) {
            return reader.get();
        }
    }
    return nullptr;
}

}  // namespace

// Being in the world is not enough: once every reader list naming the reader has been given back,
// the handle is refused although the reader still exists. One live list that holds it suffices.
const Reader* HandedOutReader(StReader handle) {
    const Reader* reader = WorldReader(handle);
    if (reader == nullptr) {
        return nullptr;
    }
    for (const Handout* list : TheHandouts().LiveOf(Kind::READER_LIST)) {
        for (StReader entry : std::get<ReaderList>(list->payload).entries) {
            if (entry == handle) {
                return reader;
            }
        }
    }
    return nullptr;
}

int64_t ReaderNumber(StReader handle) {
    if (handle == nullptr) {
        return 0;
    }
    const Reader* reader = WorldReader(handle);
    return reader ? reader->number : -1;
}

// The text is derived from the number alone, so a world reader must not be numbered 0, or it would
// be logged as NULL.
std::string ReaderText(StReader handle) {
    const int64_t number = ReaderNumber(handle);
    if (number == 0) {
        return "NULL";
    }
    return number < 0 ? "unknown reader" : "reader#" + std::to_string(number);
}

int64_t HandoutNumber(const void* key, Kind kind) {
    if (key == nullptr) {
        return 0;
    }
    // Live handouts are asked first because memory can be reused: an address that was released
    // earlier may now belong to a new object, whose serial is the one to log.
    if (const Handout* live = TheHandouts().Live(key, kind)) {
        return live->serial;
    }
    const uint32_t released = TheHandouts().ReleasedSerial(key, kind);
    return released ? released : -1;
}

std::string HandoutText(const void* key, Kind kind) {
    if (key == nullptr) {
        return "NULL";
    }
    if (const Handout* live = TheHandouts().Live(key, kind)) {
        return live->Name();
    }
    const std::string word = KindName(kind);
    if (const uint32_t released = TheHandouts().ReleasedSerial(key, kind)) {
        return word + "#" + std::to_string(released) + " (released)";
    }
    return "unknown " + word;
}

std::optional<LiveTagRecord> FindLiveTagRecord(const StTag* record) {
    if (record == nullptr) {
        return std::nullopt;
    }
    // By address range, so that finding a record costs the same in a list of any length. The
    // pointer is only compared as a number, never dereferenced, until it names an entry.
    const auto address = reinterpret_cast<std::uintptr_t>(record);
    for (Handout* list : TheHandouts().LiveOf(Kind::TAG_LIST)) {
        const auto& tags = std::get<TagList>(list->payload);
        const auto first = reinterpret_cast<std::uintptr_t>(tags.records.data());
        const std::uintptr_t size = tags.records.size() * sizeof(StTag);
        // The lower bound is tested first, as the unsigned subtraction would wrap for a smaller
        // address. With three records of 16 bytes from address 1000, 1032 is offset 32 and index
        // 2, 1040 fails the remainder test because it points inside a record, and 1048 is past the
        // end.
        if (address >= first && address - first < size && (address - first) % sizeof(StTag) == 0) {
            const size_t index = (address - first) / sizeof(StTag);
            // Relies on tag_indexes running parallel to records, one world tag index for each
            // record in the same order.
            return LiveTagRecord{list, &tags, tags.tag_indexes[index]};
        }
    }
    return std::nullopt;
}

std::string TagRecordText(const StTag* record) {
    if (record == nullptr) {
        return "tag NULL";
    }
    const auto found = FindLiveTagRecord(record);
    // The ID is taken from the world's tag, not from the caller's record, so changes the caller
    // made to the record do not show in the log.
    const Tag* tag = found ? FindTag(found->tag) : nullptr;
    if (tag == nullptr) {
        return "tag (not in a live list)";
    }
    const std::string index = std::to_string(found->tag);
    if (!tag->id) {
        return "tag #" + index + " (no ID record)";
    }
    if (tag->id->empty()) {
        return "tag #" + index + " (0-byte ID)";
    }
    return "tag " + IdText(*tag);
}

std::string DataArgText(const StData* data, const std::vector<uint8_t>* bytes) {
    if (data == nullptr) {
        return "data NULL";
    }
    // A live object whose record was re-pointed also arrives here without bytes and is logged by
    // name, such as "data#2", with no contents.
    if (bytes == nullptr) {
        return HandoutText(data, Kind::DATA);
    }
    return "data " +
           (bytes->empty() ? std::string("(0 bytes)") : korvel::HexBytesText(*bytes, " "));
}

std::optional<std::vector<uint8_t>> LiveDataBytes(const StData* data) {
    Handout* live = TheHandouts().Live(data, Kind::DATA);
    if (live == nullptr) {
        return std::nullopt;
    }
    const auto& object = std::get<DataObject>(live->payload);
    // A caller that re-pointed the record would have us read memory we know nothing about.
    if (object.record.bytes != object.storage.data() ||
        object.record.length > object.storage.size()) {
        return std::nullopt;
    }
    // Copies only the length the record now states, which a caller may have shortened: 4 stored
    // bytes with a length of 2 give the first 2.
    return std::vector<uint8_t>(object.storage.begin(),
                                object.storage.begin() + object.record.length);
}

// The address is the caller's own structure, not a handout, so NULL is the only bad pointer that
// can be recognised before it is read.
std::string AddressText(const StAddress* address) {
    if (address == nullptr) {
        return "address NULL";
    }
    return "block " + std::to_string(address->start_block) + " x" + std::to_string(address->blocks);
}

}  // namespace stsim

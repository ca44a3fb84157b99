#include "handouts.h"

namespace stsim {
namespace {

// How many given-back objects keep their memory. Enough that the pointers of the last few
// hundred calls stay distinct from new ones; few enough that a long session stays small.
constexpr size_t KEPT_OBJECTS = 4096;
// A tag list of a full field holds 65535 records; a few such lists are kept, not thousands.
constexpr size_t KEPT_TAG_RECORDS = 262144;

size_t TagRecords(const Handout& handout) {
    return handout.kind == Kind::TAG_LIST ? std::get<TagList>(handout.payload).records.size() : 0;
}

}  // namespace

Handouts& TheHandouts() {
    static Handouts handouts;
    return handouts;
}

const char* KindName(Kind kind) {
    switch (kind) {
        case Kind::DEVICE_LIST:
            return "devicelist";
        case Kind::READER_LIST:
            return "readerlist";
        case Kind::TAG_LIST:
            return "taglist";
        case Kind::DATA:
            return "data";
    }
    return "object";
}

// For lists this is the vector's buffer, which moves when the vector grows, so a list must be
// complete before it is added.
const void* Handout::Key() const {
    switch (kind) {
        case Kind::DEVICE_LIST:
            return std::get<DeviceList>(payload).entries.data();
        case Kind::READER_LIST:
            return std::get<ReaderList>(payload).entries.data();
        case Kind::TAG_LIST:
            return std::get<TagList>(payload).pointers.data();
        case Kind::DATA:
            return &std::get<DataObject>(payload).record;
    }
    return nullptr;
}

std::string Handout::Name() const { return KindName(kind) + ("#" + std::to_string(serial)); }

// Kind and payload are set together because std::get throws when the payload is of another type
// than the kind says.
std::unique_ptr<Handout> NewHandout(Kind kind) {
    auto handout = std::make_unique<Handout>();
    handout->kind = kind;
    switch (kind) {
        case Kind::DEVICE_LIST:
            handout->payload = DeviceList{};
            break;
        case Kind::READER_LIST:
            handout->payload = ReaderList{};
            break;
        case Kind::TAG_LIST:
            handout->payload = TagList{};
            break;
        case Kind::DATA:
            handout->payload = DataObject{};
            break;
    }
    return handout;
}

std::unique_ptr<Handout> NewDataObject(const std::vector<uint8_t>& bytes) {
    auto handout = NewHandout(Kind::DATA);
    auto& data = std::get<DataObject>(handout->payload);
    data.storage = bytes;
    // The extra byte must be there before the address is taken, since resizing may move the
    // buffer. The record's length still counts only the given bytes.
    data.storage.resize(bytes.size() + 1);
    data.record.bytes = data.storage.data();
    data.record.length = static_cast<uint32_t>(bytes.size());
    return handout;
}

Handout& Handouts::Add(std::unique_ptr<Handout> handout) {
    handout->serial = ++next_serial_[handout->kind];
    const void* key = handout->Key();
    // An address can come round again once its old object is freed; a live object must not also
    // count as released.
    released_.erase(key);
    auto& slot = live_[key];
    slot = std::move(handout);
    return *slot;
}

Handout* Handouts::Live(const void* key, Kind kind) {
    if (key == nullptr) {
        return nullptr;
    }
    auto it = live_.find(key);
    if (it == live_.end() || it->second->kind != kind) {
        return nullptr;
    }
    return it->second.get();
}

uint32_t Handouts::ReleasedSerial(const void* key, Kind kind) const {
    auto it = released_.find(key);
    if (it == released_.end() || it->second.first != kind) {
        return 0;
    }
    return it->second.second;
}

void Handouts::Release(Handout& handout) {
    auto it = live_.find(handout.Key());
    if (it == live_.end()) {
        return;
    }
    // The release is noted before Keep runs, which may erase the notes of older objects it drops.
    released_[it->first] = {handout.kind, handout.serial};
    Keep(std::move(it->second));
    live_.erase(it);
}

// The order follows the addresses, not the serials.
std::vector<Handout*> Handouts::LiveOf(Kind kind) {
    std::vector<Handout*> found;
    for (auto& [key, handout] : live_) {
        if (handout->kind == kind) {
            found.push_back(handout.get());
        }
    }
    return found;
}

void Handouts::RecordError(std::string text) { errors_.push_back(std::move(text)); }

void Handouts::Reset() {
    for (auto& [key, handout] : live_) {
        Keep(std::move(handout));
    }
    live_.clear();
    released_.clear();
    errors_.clear();
    next_serial_.clear();
}

void Handouts::Keep(std::unique_ptr<Handout> handout) {
    kept_tag_records_ += TagRecords(*handout);
    kept_.push_back(std::move(handout));
    // Four lists of 65535 records make 262140 and fit; a fifth makes 327675 and pushes out the
    // oldest. The newest object stays even if it exceeds the record limit alone.
    while (kept_.size() > KEPT_OBJECTS ||
           (kept_.size() > 1 && kept_tag_records_ > KEPT_TAG_RECORDS)) {
        const Handout& oldest = *kept_.front();
        auto it = released_.find(oldest.Key());
        // Objects kept across a reset have no note left, so kind and serial must both match before
        // one is erased.
        if (it != released_.end() && it->second == std::pair{oldest.kind, oldest.serial}) {
            released_.erase(it);
        }
        kept_tag_records_ -= TagRecords(oldest);
        kept_.pop_front();
    }
}

}  // namespace stsim

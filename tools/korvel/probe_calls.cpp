#include "probe_calls.h"

namespace korvel::tool {

int32_t ProbeCalls::Noted(const char* function, int32_t status) {
    statuses_[status].insert(function);
    return status;
}

void ProbeCalls::Handed(const void* object, std::string what) {
    if (object == nullptr) {
        return;
    }
    ++handed_out_;
    if (const auto found = out_.find(object); found != out_.end()) {
        handed_twice_.push_back(what + " is " + found->second + ", which was still handed out");
    }
    out_[object] = std::move(what);
}

void ProbeCalls::GiveBack(const void* object) {
    if (object == nullptr) {
        return;
    }
    ++given_back_;
    out_.erase(object);
}

std::vector<std::string> ProbeCalls::NotGivenBack() const {
    std::vector<std::string> texts;
    for (const auto& [object, what] : out_) {
        texts.push_back(what);
    }
    return texts;
}

uint32_t ProbeCalls::DiscoverDevices(StDevice** devices) {
    ++calls_;
    *devices = nullptr;
    const uint32_t count = sdk_.discover_devices(devices);
    // A list that comes with a count of 0 is one the library never gives back.
    Handed(*devices, count > 0 ? "a device list"
                               : "a device list that came with a count of 0 (the library "
                                 "gives none back then)");
    return count;
}

uint32_t ProbeCalls::DiscoverReaders(StDevice* devices, uint32_t count, StReader** readers) {
    ++calls_;
    *readers = nullptr;
    const uint32_t found = sdk_.discover_readers(devices, count, readers);
    Handed(*readers, found > 0 ? "a reader list"
                               : "a reader list that came with a count of 0 (the library "
                                 "gives none back then)");
    return found;
}

void ProbeCalls::FreeDevices(StDevice* devices, uint32_t count) {
    ++calls_;
    sdk_.free_devices(devices, count);
    GiveBack(devices);
}

void ProbeCalls::FreeReaders(StReader* readers, uint32_t count) {
    ++calls_;
    sdk_.free_readers(readers, count);
    GiveBack(readers);
}

ProbeCalls::Inventory ProbeCalls::GetTags(StReader reader) {
    ++calls_;
    Inventory inventory;
    // A zeroed 32-bit place, as the library passes: an SDK may fill 32 bits of it.
    uint32_t count_place = 0;
    inventory.status =
        Noted("SkyeTek_GetTags", sdk_.get_tags(reader, STAPI_TAG_TYPE_INVENTORY, &inventory.tags,
                                               reinterpret_cast<uint16_t*>(&count_place)));
    inventory.count = static_cast<uint16_t>(count_place & 0xFFFF);
    inventory.high_half = static_cast<uint16_t>(count_place >> 16);
    Handed(inventory.tags, inventory.status == 1
                               ? "a tag list"
                               : "a tag list that came with status " +
                                     std::to_string(inventory.status) +
                                     " (the library gives none back after a failed inventory)");
    return inventory;
}

void ProbeCalls::FreeTags(StReader reader, const Inventory& inventory) {
    ++calls_;
    Noted("SkyeTek_FreeTags", sdk_.free_tags(reader, inventory.tags, inventory.count));
    GiveBack(inventory.tags);
}

ProbeCalls::Read ProbeCalls::ReadBlock(StReader reader, StTag* tag, uint32_t block) {
    Read read;
    StAddress address{block, 1};
    while (read.attempts < BLOCK_ATTEMPTS) {
        ++read.attempts;
        ++calls_;
        StData* data = nullptr;
        read.status =
            Noted("SkyeTek_ReadTagData", sdk_.read_tag_data(reader, tag, &address, 0, 0, &data));
        read.data = data != nullptr;
        Handed(data, "a data object of SkyeTek_ReadTagData");
        if (data != nullptr) {
            if (read.status == 1 && data->bytes != nullptr) {
                read.bytes.assign(data->bytes, data->bytes + data->length);
            }
            ++calls_;
            sdk_.free_data(data);
            GiveBack(data);
        }
        if (read.status == 1) {
            break;
        }
    }
    return read;
}

ProbeCalls::Write ProbeCalls::WriteBlock(StReader reader, StTag* tag, uint32_t block,
                                         std::array<uint8_t, 2> bytes) {
    Write write;
    ++calls_;
    StData* data = sdk_.allocate_data(2);
    Handed(data, "a data object of SkyeTek_AllocateData");
    if (data == nullptr) {
        return write;
    }
    if (data->bytes == nullptr || data->length < 2) {
        ++calls_;
        sdk_.free_data(data);
        GiveBack(data);
        return write;
    }
    data->bytes[0] = bytes[0];
    data->bytes[1] = bytes[1];
    StAddress address{block, 1};
    while (write.attempts < BLOCK_ATTEMPTS) {
        ++write.attempts;
        ++calls_;
        write.status =
            Noted("SkyeTek_WriteTagData", sdk_.write_tag_data(reader, tag, &address, 0, 0, data));
        if (*write.status == 1) {
            break;
        }
    }
    ++calls_;
    sdk_.free_data(data);
    GiveBack(data);
    return write;
}

ProbeCalls::Read ProbeCalls::GetParameter(StReader reader, uint32_t parameter) {
    Read read;
    read.attempts = 1;
    ++calls_;
    StData* data = nullptr;
    read.status =
        Noted("SkyeTek_GetSystemParameter", sdk_.get_system_parameter(reader, parameter, &data));
    read.data = data != nullptr;
    Handed(data, "a data object of SkyeTek_GetSystemParameter");
    if (data != nullptr) {
        if (read.status == 1 && data->bytes != nullptr) {
            read.bytes.assign(data->bytes, data->bytes + data->length);
        }
        ++calls_;
        sdk_.free_data(data);
        GiveBack(data);
    }
    return read;
}

std::optional<int32_t> ProbeCalls::SetParameter(StReader reader, uint32_t parameter,
                                                const std::vector<uint8_t>& bytes) {
    ++calls_;
    StData* data = sdk_.allocate_data(static_cast<uint32_t>(bytes.size()));
    Handed(data, "a data object of SkyeTek_AllocateData");
    if (data == nullptr) {
        return std::nullopt;
    }
    std::optional<int32_t> status;
    if (data->bytes != nullptr && data->length >= bytes.size()) {
        std::copy(bytes.begin(), bytes.end(), data->bytes);
        ++calls_;
        status =
            Noted("SkyeTek_SetSystemParameter", sdk_.set_system_parameter(reader, parameter, data));
    }
    ++calls_;
    sdk_.free_data(data);
    GiveBack(data);
    return status;
}

}  // namespace korvel::tool

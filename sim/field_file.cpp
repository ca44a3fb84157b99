#include "field_file.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "faults.h"
#include "field_attachment.h"
#include "field_parser.h"
#include "forced_unwind.h"
#include "locked_file.h"
#include "reset.h"
#include "simulator_lock.h"
#include "world.h"

namespace stsim {
namespace {

// A field file always holds one device and one reader; what it does not set keeps the
// defaults of an empty world.
void ApplyField(Field field, const std::string& path) {
    ResetWorld();
    World& world = TheWorld();
    SetDiscovery(1, 1, field.reader_from_call);
    for (auto& [parameter, bytes] : field.parameters) {
        world.parameters[parameter] = std::move(bytes);
    }
    FieldAttachment attachment;
    attachment.path = path;
    attachment.tags_in_file = field.tags.size();
    for (auto& tag : field.tags) {
        const int index = AddTag(std::move(tag.id), tag.min_power_db, 0);
        world.tags[static_cast<size_t>(index)].memory = std::move(tag.memory);
    }
    for (const FieldShortRead& short_read : field.short_reads) {
        world.tags[static_cast<size_t>(short_read.tag)].short_reads[short_read.block] =
            short_read.length;
    }
    Faults& faults = TheFaults();
    faults.inventory_faults = std::move(field.inventory_faults);
    faults.block_faults = std::move(field.block_faults);
    faults.allocate_faults = std::move(field.allocate_faults);
    faults.parameter_read_faults = std::move(field.parameter_read_faults);
    faults.parameters_read_without_data = std::move(field.parameters_read_without_data);
    faults.parameter_writes_refused = std::move(field.parameter_writes_refused);
    faults.free_data_kept = std::move(field.free_data_kept);
    AttachedField() = std::move(attachment);
}

// A directory or a device would read as an empty field, or never end: only a regular file (or
// a link to one) is a field file.
std::string NotAFile(const std::string& path) {
    std::error_code failure;
    const std::filesystem::file_status status = std::filesystem::status(path, failure);
    if (failure || !std::filesystem::exists(status) || std::filesystem::is_regular_file(status)) {
        return "";  // reading the file says what is wrong with a missing one
    }
    return std::filesystem::is_directory(status) ? "a directory" : "not a regular file";
}

// An inventory's count is 16 bits wide, so it lists only the first this many tags it sees: a
// larger field loads, but its last tags would go unseen without a word.
std::string TooManyTags(const std::string& path, size_t tags) {
    if (tags <= UINT16_MAX) {
        return "";
    }
    return path + ": " + std::to_string(tags) + " tags; an inventory lists only the first " +
           std::to_string(UINT16_MAX) + " it sees (its count is 16 bits)";
}

}  // namespace

bool LoadFieldFile(const std::string& path, std::string& error, std::string& warning) {
    warning.clear();
    if (const std::string what = NotAFile(path); !what.empty()) {
        error = path + ": cannot read the file: it is " + what + ", not a field file";
        return false;
    }
    std::string content;
    std::string read_error;
    if (!ReadSharedFile(path, content, read_error)) {
        error = path + ": cannot read the file: " + read_error;
        return false;
    }
    Field field;
    FieldError parse_error;
    if (!ParseField(content, field, parse_error)) {
        error = path + ":" + std::to_string(parse_error.line) + ": " + parse_error.message;
        return false;
    }
    warning = TooManyTags(path, field.tags.size());
    ApplyField(std::move(field), path);
    return true;
}

}  // namespace stsim

extern "C" {

KORVEL_CATCHES_FORCED_UNWIND STAPI_API int stsim_load_field(const char* path, char* error,
                                                            size_t error_size) {
    const stsim::SimulatorLock lock;
    std::string message;
    std::string warning;
    bool loaded = false;
    try {
        loaded = path != nullptr && stsim::LoadFieldFile(path, message, warning);
        if (!warning.empty()) {
            std::fprintf(stderr, "stapi sim: warning: %s\n", warning.c_str());
        }
        if (path == nullptr) {
            message = "no field file named";
        }
    } catch (korvel::ForcedUnwind&) {
        throw;
    } catch (...) {
        message = std::string(path ? path : "") + ": simulator out of memory";
    }
    if (!loaded && error != nullptr && error_size != 0) {
        const size_t length = std::min(message.size(), error_size - 1);
        std::memcpy(error, message.data(), length);
        error[length] = '\0';
    }
    return loaded ? 1 : 0;
}

}  // extern "C"

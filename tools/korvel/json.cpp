#include "json.h"

#include <cstdio>

namespace korvel::tool {

std::string json_string(std::string_view text) {
    std::string quoted = "\"";
    for (const char c : text) {
        switch (c) {
            case '"':
                quoted += "\\\"";
                break;
            case '\\':
                quoted += "\\\\";
                break;
            case '\n':
                quoted += "\\n";
                break;
            case '\r':
                quoted += "\\r";
                break;
            case '\t':
                quoted += "\\t";
                break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    char escaped[8];
                    std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
                    quoted += escaped;
                } else {
                    quoted += c;
                }
        }
    }
    return quoted + "\"";
}

JsonObject& JsonObject::add_string(std::string_view key, std::string_view value) {
    return add_member(key, json_string(value));
}

JsonObject& JsonObject::add_number(std::string_view key, int64_t value) {
    return add_member(key, std::to_string(value));
}

JsonObject& JsonObject::add_bool(std::string_view key, bool value) {
    return add_member(key, value ? "true" : "false");
}

JsonObject& JsonObject::add_null(std::string_view key) { return add_member(key, "null"); }

JsonObject& JsonObject::add_raw(std::string_view key, std::string_view json) {
    return add_member(key, json);
}

JsonObject& JsonObject::merge(const JsonObject& other) {
    if (!other.members_.empty()) {
        if (!members_.empty()) {
            members_ += ',';
        }
        members_ += other.members_;
    }
    return *this;
}

JsonObject& JsonObject::add_member(std::string_view key, std::string_view json) {
    if (!members_.empty()) {
        members_ += ',';
    }
    members_ += json_string(key);
    members_ += ':';
    members_ += json;
    return *this;
}

}  // namespace korvel::tool

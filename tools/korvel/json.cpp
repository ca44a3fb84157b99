#include "json.h"

#include <cstdio>

namespace korvel::tool {

std::string JsonString(std::string_view text) {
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

JsonObject& JsonObject::AddString(std::string_view key, std::string_view value) {
    return AddMember(key, JsonString(value));
}

JsonObject& JsonObject::AddNumber(std::string_view key, int64_t value) {
    return AddMember(key, std::to_string(value));
}

JsonObject& JsonObject::AddBool(std::string_view key, bool value) {
    return AddMember(key, value ? "true" : "false");
}

JsonObject& JsonObject::AddNull(std::string_view key) { return AddMember(key, "null"); }

JsonObject& JsonObject::AddRaw(std::string_view key, std::string_view json) {
    return AddMember(key, json);
}

JsonObject& JsonObject::Merge(const JsonObject& other) {
    if (!other.members_.empty()) {
        if (!members_.empty()) {
            members_ += ',';
        }
        members_ += other.members_;
    }
    return *this;
}

JsonObject& JsonObject::AddMember(std::string_view key, std::string_view json) {
    if (!members_.empty()) {
        members_ += ',';
    }
    members_ += JsonString(key);
    members_ += ':';
    members_ += json;
    return *this;
}

}  // namespace korvel::tool

/*
 * Dumps compactly; bytes that are not UTF-8 come out as U+FFFD.
 */
#include "json.h"

namespace korvel::tool {

std::string JsonText(const Json& value) {
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace korvel::tool

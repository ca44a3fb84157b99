#include "status/last_error.h"

namespace korvel {

std::int32_t LastStatus = STATUS_SUCCESS;
std::string LastErrorText;

void SetFailure(std::int32_t status, std::string_view text) {
    LastStatus = status;
    LastErrorText.assign(text);
}

}  // namespace korvel

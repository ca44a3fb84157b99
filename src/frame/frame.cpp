#include "frame/frame.h"

#include "frame/error_texts.h"
#include "reader/reader_state.h"

namespace korvel {

std::int32_t LastStatus = STATUS_SUCCESS;
std::string LastErrorText;

void SetFailure(std::int32_t status, std::string_view text) {
    LastStatus = status;
    LastErrorText.assign(text);
}

bool EnsureReaderReady() {
    LastStatus = STATUS_SUCCESS;
    LastErrorText.clear();
    // Only the count says whether a reader is open; the lists are the SDK's business.
    if (ReaderState.reader_count != 0) {
        return true;
    }
    SetFailure(STATUS_NO_READER, error_text::kNoReader);
    return false;
}

}  // namespace korvel

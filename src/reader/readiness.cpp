#include "reader/readiness.h"

#include "reader/reader_state.h"
#include "status/last_error.h"

namespace korvel {

bool EnsureReaderReady() {
    LastStatus = STATUS_SUCCESS;
    LastErrorText.clear();
    // Only the count says whether a reader is open; the lists are the SDK's business.
    if (ReaderState.reader_count != 0) {
        return true;
    }
    SetFailure(STATUS_NO_READER, StatusText(STATUS_NO_READER));
    return false;
}

}  // namespace korvel

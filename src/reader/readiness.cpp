#include "reader/readiness.h"

#include "reader/reader_state.h"
#include "status/last_error.h"

namespace korvel {

bool EnsureReaderReady() {
    BeginGuardedCall();
    // Only the count says whether a reader is open; the lists are the SDK's business.
    if (ReaderState.reader_count != 0) {
        return true;
    }
    SetLibraryStatus(STATUS_NO_READER);
    return false;
}

}  // namespace korvel

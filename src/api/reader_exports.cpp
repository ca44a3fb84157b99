// OpenReader, CloseReader and ReaderVersion.
#include "api/call_barrier.h"
#include "korvel.h"
#include "ops/open_reader.h"
#include "reader/reader_link.h"

using korvel::CallBarrier;

int OpenReader(int attempts) KORVEL_NOEXCEPT {
    // A failed open leaves no reader behind, also when it fails half way.
    return CallBarrier(
        0, [attempts] { return korvel::OpenReaderSession(attempts); }, korvel::ReleaseReader);
}

int CloseReader() KORVEL_NOEXCEPT {
    return CallBarrier(0, [] {
        korvel::ReleaseReader();
        return 1;
    });
}

int ReaderVersion(char* buffer) KORVEL_NOEXCEPT {
    return CallBarrier(0, [buffer] { return korvel::CopyReaderVersion(buffer); });
}

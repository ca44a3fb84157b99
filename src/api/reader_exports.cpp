// OpenReader, CloseReader and ReaderVersion.
#include "korvel.h"
#include "ops/open_reader.h"
#include "reader/reader_link.h"

int OpenReader(int attempts) noexcept { return korvel::OpenReaderSession(attempts); }

int CloseReader() noexcept {
    korvel::ReleaseReader();
    return 1;
}

int ReaderVersion(char* buffer) noexcept { return korvel::CopyReaderVersion(buffer); }

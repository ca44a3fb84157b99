/*
 * Finds a reader through the SDK and keeps the discovered lists in ReaderState until they are
 * given back. ConnectReader first releases what an earlier call left, then repeats DiscoverOnce
 * until it succeeds or the attempts run out. CopyReaderVersion works only between a successful
 * connect and the release.
 */
#include "reader/reader_link.h"

#include <cstring>
#include <string>

#include "platform/platform.h"
#include "reader/reader_state.h"
#include "reader/readiness.h"
#include "reader/system_parameter.h"
#include "status/last_error.h"
#include "status/log.h"
#include "util/decimal_text.h"

namespace korvel {

ReaderStateRecord ReaderState;

namespace {

// Pointers are tested as well as counts, so a list held with a count of zero is also given back.
bool AnyReaderStateHeld() {
    return ReaderState.device_list != nullptr || ReaderState.reader_list != nullptr ||
           ReaderState.device_count != 0 || ReaderState.reader_count != 0;
}

// One discovery attempt; true when a reader was found and both lists are held.
bool DiscoverOnce() {
    ReaderState.device_count = SkyeTek_DiscoverDevices(&ReaderState.device_list);
    if (ReaderState.device_count == 0) {
        return false;
    }
    ReaderState.reader_count = SkyeTek_DiscoverReaders(
        ReaderState.device_list, ReaderState.device_count, &ReaderState.reader_list);
    if (ReaderState.reader_count != 0) {
        return true;
    }
    // Devices without a reader are of no use; give them back at once.
    SkyeTek_FreeDevices(ReaderState.device_list, ReaderState.device_count);
    // Cleared so that a later ReleaseReader does not free the same devices again.
    ReaderState.device_list = nullptr;
    ReaderState.device_count = 0;
    return false;
}

}  // namespace

bool ConnectReader(int attempts) {
    BeginOpenCall();
    LogLine("Initializing reader with repeats = " + DecimalText(attempts));
    if (AnyReaderStateHeld()) {
        ReleaseReader();
    }
    // With zero or negative `attempts` no discovery runs and the call fails at once.
    for (int left = attempts; left > 0; --left) {
        if (DiscoverOnce()) {
            return true;
        }
        platform::Sleep(DISCOVERY_PAUSE_MS);
    }
    LogLine("Reader not initialized.");
    SetLibraryStatus(STATUS_NO_READER);
    return false;
}

void ReleaseReader() {
    SkyeTek_FreeReaders(ReaderState.reader_list, ReaderState.reader_count);
    SkyeTek_FreeDevices(ReaderState.device_list, ReaderState.device_count);
    ReaderState = ReaderStateRecord{};
}

int CopyReaderVersion(char* buffer) {
    if (!EnsureReaderReady() || buffer == nullptr) {
        return 0;
    }
    // FirstReader reads entry 0 of the list, so this has to follow the readiness check.
    const std::string text = VersionText(FirstReader());
    // The extra byte is the terminating zero. The buffer must have room for the whole text and
    // that zero.
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return 1;
}

}  // namespace korvel

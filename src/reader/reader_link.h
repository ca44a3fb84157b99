// Opening and closing the reader, and its version.
#pragma once

#include <cstdint>

namespace korvel {

// Pause after every failed discovery attempt: the SDK needs a moment before devices re-enumerate.
inline constexpr std::uint32_t DISCOVERY_PAUSE_MS = 100;

// Sets the status to success (the text stays), logs the attempt count, gives back any reader
// still held, then runs up to `attempts` discoveries with a pause after each failed one. True
// when a reader was found and ReaderState holds both lists; otherwise logs that and leaves
// STATUS_NO_READER with its text.
bool ConnectReader(int attempts);

// Gives both lists back, even empty ones (the SDK accepts them), and zeroes ReaderState.
void ReleaseReader();

// After the readiness check, copies the version text over the buffer from its first byte.
// Returns 1 when it did, 0 with no reader open or no buffer.
int CopyReaderVersion(char* buffer);

}  // namespace korvel

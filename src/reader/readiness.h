// The readiness check that guarded exports begin with.
#pragma once

namespace korvel {

// Resets status and text, then answers whether a reader is open. When none is, leaves
// STATUS_NO_READER with its text.
bool EnsureReaderReady();

}  // namespace korvel

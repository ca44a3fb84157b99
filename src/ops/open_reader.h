// Opening the reader as a session: discovery, then the settings and the first power.
#pragma once

namespace korvel {

// Connects the reader; once one is found, loads the power settings and applies Power1 (whose
// result is not looked at). Returns 1 when a reader was found, 0 otherwise.
int OpenReaderSession(int attempts);

}  // namespace korvel

#include "ops/open_reader.h"

#include "config/power_settings.h"
#include "power/power.h"
#include "reader/reader_link.h"

namespace korvel {

int OpenReaderSession(int attempts) {
    if (!ConnectReader(attempts)) {
        return 0;
    }
    // Has to precede ApplyPowerDb, as it sets Power1 from Korvel.ini or to its default.
    LoadPowerSettings();
    ApplyPowerDb(Power1);
    return 1;
}

}  // namespace korvel

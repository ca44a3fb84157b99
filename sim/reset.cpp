/*
 * Puts the state that simulator calls share back to its starting point, choosing the answering
 * backend last.
 */
#include "reset.h"

#include "backend.h"
#include "call_log.h"
#include "faults.h"
#include "field_attachment.h"
#include "handouts.h"
#include "world.h"

namespace stsim {

void ResetWorld() {
    ClearWorld();
    TheFaults() = Faults{};
    TheHandouts().Reset();
    TheCallLog().Reset();
    AttachedField().reset();
    ChooseWorldBackend();
}

}  // namespace stsim

/*
 * Holds the attachment in one static, empty until first set.
 */
#include "field_attachment.h"

namespace stsim {

std::optional<FieldAttachment>& AttachedField() {
    static std::optional<FieldAttachment> attached;
    return attached;
}

}  // namespace stsim

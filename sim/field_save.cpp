#include "field_save.h"

#include "field_attachment.h"
#include "field_rewrite.h"
#include "locked_file.h"

namespace stsim {

bool WriteTagMemory(int tag, uint32_t start, const std::vector<Block>& blocks, std::string& error) {
    const std::optional<FieldAttachment>& field = AttachedField();
    Tag& written = *FindTag(tag);
    if (!field || static_cast<size_t>(tag) >= field->tags_in_file) {
        OverwriteBlocks(written.memory, start, blocks);
        return true;
    }
    std::vector<Block> memory;
    const bool saved = ReplaceSharedFile(
        field->path,
        [&](const std::string& current, std::string& replacement, std::string& why) {
            return RewriteTagLine(current, tag, written.id, written.memory.size(), start, blocks,
                                  memory, replacement, why);
        },
        error);
    if (saved) {
        written.memory = std::move(memory);
    }
    return saved;
}

}  // namespace stsim

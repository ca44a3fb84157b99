#include "field_save.h"

#include <cstdio>

#include "atomic_file.h"
#include "hex.h"
#include "world.h"

namespace stsim {
namespace {

std::string MemoryText(const std::vector<Block>& memory) {
    std::string text = "memory";
    for (const Block& block : memory) {
        text += ' ' + HexText(block, false);
    }
    return text;
}

std::string JoinLines(const std::vector<std::string>& lines) {
    std::string content;
    for (size_t i = 0; i < lines.size(); ++i) {
        content += (i == 0 ? "" : "\n") + lines[i];
    }
    return content;
}

}  // namespace

void SaveTagMemory(int tag) {
    World& world = TheWorld();
    const Tag* written = FindTag(tag);
    if (!world.field || written == nullptr) {
        return;
    }
    FieldAttachment& field = *world.field;
    auto it = field.tag_memory.find(tag);
    if (it == field.tag_memory.end()) {
        return;
    }
    // Only the memory words of the tag's line change; everything else, comments included,
    // stays as the user wrote it.
    MemorySpan& span = it->second;
    std::string& line = field.lines[span.line];
    const std::string memory = MemoryText(written->memory);
    if (span.present) {
        line.replace(span.begin, span.end - span.begin, memory);
    } else {
        line.insert(span.begin, " " + memory);
        span.begin += 1;
        span.present = true;
    }
    span.end = span.begin + memory.size();

    std::string error;
    if (!ReplaceFileAtomically(field.path, JoinLines(field.lines), error)) {
        std::fprintf(stderr, "stapi sim: tag memory not saved to %s: %s\n", field.path.c_str(),
                     error.c_str());
    }
}

}  // namespace stsim

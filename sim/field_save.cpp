#include "field_save.h"

#include "field_parser.h"
#include "hex.h"
#include "locked_file.h"

namespace stsim {
namespace {

std::string MemoryText(const std::vector<Block>& memory) {
    std::string text = "memory";
    for (const Block& block : memory) {
        text += ' ' + HexText(block, false);
    }
    return text;
}

std::string JoinLines(const std::vector<std::string>& lines, const std::string& line_end) {
    std::string content;
    for (size_t i = 0; i < lines.size(); ++i) {
        content += (i == 0 ? "" : line_end) + lines[i];
    }
    return content;
}

void Overwrite(std::vector<Block>& memory, uint32_t start, const std::vector<Block>& blocks) {
    for (size_t i = 0; i < blocks.size(); ++i) {
        memory[start + i] = blocks[i];
    }
}

// The file as it is now with the blocks written into the memory of tag line `tag`; everything
// else, comments and other processes' writes included, stays as it is. `memory` receives that
// tag's whole memory.
bool RewriteTagLine(const std::string& current, int tag, const Tag& written, uint32_t start,
                    const std::vector<Block>& blocks, std::vector<Block>& memory,
                    std::string& replacement, std::string& error) {
    Field field;
    FieldError parse_error;
    if (!ParseField(current, field, parse_error)) {
        error = "the file no longer loads (line " + std::to_string(parse_error.line) + ": " +
                parse_error.message + ")";
        return false;
    }
    const size_t index = static_cast<size_t>(tag);
    if (index >= field.tags.size() || field.tags[index].id != written.id ||
        field.tags[index].memory.size() != written.memory.size()) {
        error = "the file's tag line " + std::to_string(index + 1) +
                " is no longer the tag that was loaded";
        return false;
    }
    FieldTag& line_tag = field.tags[index];
    memory = line_tag.memory;
    Overwrite(memory, start, blocks);

    const MemorySpan& span = line_tag.memory_span;
    std::string& line = field.lines[span.line];
    const std::string text = MemoryText(memory);
    if (span.present) {
        line.replace(span.begin, span.end - span.begin, text);
    } else {
        line.insert(span.begin, " " + text);
    }
    replacement = JoinLines(field.lines, field.line_end);
    return true;
}

}  // namespace

bool WriteTagMemory(int tag, uint32_t start, const std::vector<Block>& blocks, std::string& error) {
    World& world = TheWorld();
    Tag& written = *FindTag(tag);
    if (!world.field || static_cast<size_t>(tag) >= world.field->tags_in_file) {
        Overwrite(written.memory, start, blocks);
        return true;
    }
    std::vector<Block> memory;
    const bool saved = ReplaceSharedFile(
        world.field->path,
        [&](const std::string& current, std::string& replacement, std::string& why) {
            return RewriteTagLine(current, tag, written, start, blocks, memory, replacement, why);
        },
        error);
    if (saved) {
        written.memory = std::move(memory);
    }
    return saved;
}

}  // namespace stsim

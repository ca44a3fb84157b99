/*
 * Builds the new text of a field file without touching the disk. The current text is parsed, the
 * wanted tag line is compared with what the caller expects, the blocks are laid over the memory
 * read from that line, and the result replaces just that memory's span before the lines are joined
 * again. When it returns false, `memory` and `replacement` are still as the caller passed them.
 */
#include "field_rewrite.h"

#include "field_parser.h"
#include "hex.h"

namespace stsim {
namespace {

std::string MemoryText(const std::vector<Block>& memory) {
    std::string text = "memory";
    for (const Block& block : memory) {
        text += ' ' + korvel::HexBytesText(block);
    }
    return text;
}

std::string JoinLines(const std::vector<std::string>& lines, const std::string& line_end) {
    std::string content;
    for (size_t i = 0; i < lines.size(); ++i) {
        // The line end goes between lines only: "a" and "b" give "a\nb", with nothing added after
        // the last.
        content += (i == 0 ? "" : line_end) + lines[i];
    }
    return content;
}

}  // namespace

void OverwriteBlocks(std::vector<Block>& memory, uint32_t start, const std::vector<Block>& blocks) {
    for (size_t i = 0; i < blocks.size(); ++i) {
        memory[start + i] = blocks[i];
    }
}

bool RewriteTagLine(const std::string& current, int tag,
                    const std::optional<std::vector<uint8_t>>& id, size_t block_count,
                    uint32_t start, const std::vector<Block>& blocks, std::vector<Block>& memory,
                    std::string& replacement, std::string& error) {
    Field field;
    FieldError parse_error;
    if (!ParseField(current, field, parse_error)) {
        error = "the file no longer loads (line " + std::to_string(parse_error.line) + ": " +
                parse_error.message + ")";
        return false;
    }
    const size_t index = static_cast<size_t>(tag);
    // The range must fit too: with 8 blocks, start 6 takes 2 blocks but not 3.
    if (index >= field.tags.size() || field.tags[index].id != id ||
        field.tags[index].memory.size() != block_count || start + blocks.size() > block_count) {
        error = "the file's tag line " + std::to_string(index + 1) +
                " is no longer the tag that was loaded";
        return false;
    }
    FieldTag& line_tag = field.tags[index];
    memory = line_tag.memory;
    OverwriteBlocks(memory, start, blocks);

    const MemorySpan& span = line_tag.memory_span;
    std::string& line = field.lines[span.line];
    const std::string text = MemoryText(memory);
    if (span.present) {
        line.replace(span.begin, span.end - span.begin, text);
    } else {
        // The leading space parts the new word from the text before it.
        line.insert(span.begin, " " + text);
    }
    replacement = JoinLines(field.lines, field.line_end);
    return true;
}

}  // namespace stsim

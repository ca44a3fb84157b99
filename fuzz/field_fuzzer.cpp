// The field-file parser on any text; for a text it accepts, writing a block into each tag's
// memory and parsing the result again must give back the same field with just that block new.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "field_parser.h"
#include "field_rewrite.h"

namespace {

// Being a plain function, it evaluates its argument in every build, so calls with side effects may
// stand inside it.
void Require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    stsim::Field field;
    stsim::FieldError error;
    if (!stsim::ParseField(text, field, error)) {
        // A refusal must carry a line number counted from 1 and a message.
        Require(error.line >= 1 && !error.message.empty());
        return 0;
    }
    for (size_t tag = 0; tag < field.tags.size() && tag < 8; ++tag) {
        const stsim::FieldTag& before = field.tags[tag];
        // The modulo keeps the block inside the tag's memory: tag 5 with 4 blocks gets block 1. It
        // needs a memory of at least one block.
        const uint32_t start = static_cast<uint32_t>(tag % before.memory.size());
        // The cast keeps the low byte of the size: tag 2 and 300 input bytes give A2 2C.
        const std::vector<stsim::Block> written = {
            {static_cast<uint8_t>(0xA0 + tag), static_cast<uint8_t>(size)}};
        std::vector<stsim::Block> memory;
        std::string replacement;
        std::string why;
        Require(stsim::RewriteTagLine(text, static_cast<int>(tag), before.id, before.memory.size(),
                                      start, written, memory, replacement, why));
        stsim::Field after;
        Require(stsim::ParseField(replacement, after, error));
        Require(after.tags.size() == field.tags.size() && after.lines.size() == field.lines.size());
        for (size_t other = 0; other < field.tags.size(); ++other) {
            Require(after.tags[other].id == field.tags[other].id);
            std::vector<stsim::Block> expected = field.tags[other].memory;
            if (other == tag) {
                expected[start] = written[0];
                // The rewrite must hand back the tag's whole new memory, not just the written
                // block.
                Require(memory == expected);
            }
            Require(after.tags[other].memory == expected);
        }
        for (size_t line = 0; line < field.lines.size(); ++line) {
            // Only the line holding this tag's memory may differ.
            Require(line == before.memory_span.line || after.lines[line] == field.lines[line]);
        }
        // Writes add up from tag to tag, so text and field must advance together. This comes last
        // because the assignment to field may invalidate the reference `before`.
        text = replacement;
        field = after;
    }
    return 0;
}

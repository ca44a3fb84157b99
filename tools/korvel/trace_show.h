// korvel trace show FILE: a recorded trace, one readable line a call, with the tags each
// inventory listed and the sign records that block reads and writes carried.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace korvel::tool {

// Prints the trace at `path` on standard output; returns the exit code.
int ShowTrace(const std::string& path, bool json);

// The check byte a sign record's bytes 0 to 2 ask for on a tag with this ID: their XOR with the
// first 12 ID bytes (those there are).
uint8_t SignCheckByte(const std::vector<uint8_t>& record,
                      const std::optional<std::vector<uint8_t>>& id);

// The four bytes of blocks 0 and 1 read as the library reads a sign record: "sign record 1D BA
// 01 50: mark 1, dated 2026-11-02, check byte fits the tag", "...: cleared", "...: not 4 bytes".
std::string SignRecordReading(const std::vector<uint8_t>& record,
                              const std::optional<std::vector<uint8_t>>& id);

}  // namespace korvel::tool

// ReaderState: what discovery handed out, held from a successful OpenReader until CloseReader
// or the next OpenReader.
#pragma once

#include <cstdint>

#include "stapi.h"

namespace korvel {

struct ReaderStateRecord {
    StDevice* device_list = nullptr;
    StReader* reader_list = nullptr;
    std::uint32_t device_count = 0;
    std::uint32_t reader_count = 0;
};

extern ReaderStateRecord ReaderState;

// Entry 0 of the reader list: the reader of every SDK call. Only valid while a reader is open.
inline StReader FirstReader() { return ReaderState.reader_list[0]; }

}  // namespace korvel

// Moving a sign record between a byte array and blocks 0 and 1 of a tag: two bytes per block,
// one SDK call per block, tried up to four times in a row.
#pragma once

#include <cstdint>

#include "stapi.h"
#include "util/grow_array.h"

namespace korvel {

inline constexpr std::uint32_t RECORD_BLOCKS = 2;
inline constexpr std::uint32_t BLOCK_ATTEMPTS = 4;

// The status of a block write for which SkyeTek_AllocateData gave no data object. The SDK
// reports success with 1 only, so 0 never reads as a written block; the caller reports it like
// any failed write.
inline constexpr std::int32_t STATUS_NO_DATA_OBJECT = 0;

// Writes record bytes 0-1 into block 0, then bytes 2-3 into block 1 (bytes past the record's
// end as 0; a cleared record's bytes 4-9 never reach the tag). Returns 1 when both blocks were
// written, else the status of the failing block's last attempt; block 1 is not tried after
// block 0 failed. `tag` must belong to a list that is still held.
std::int32_t WriteSignRecord(StReader reader, StTag* tag, const ByteArray& record);

// Empties `record`, then appends every byte the reader returns for block 0 and then block 1.
// Returns 1 when both blocks were read, else the status of the failing block's last attempt,
// with the bytes of the blocks read before it left in `record`.
std::int32_t ReadSignRecord(StReader reader, StTag* tag, ByteArray& record);

}  // namespace korvel

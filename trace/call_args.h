// The "args" of each SDK call as a trace line holds them. The recording stapi describes the
// calls it forwards with these, and the simulator the calls it is asked to replay, so that the
// two descriptions of the same call are the same value.
#pragma once

#include <cstdint>

#include "handle_numbers.h"
#include "json_line.h"
#include "stapi.h"

namespace korvel::trace {

Value DiscoverReadersArgs(const HandleNumbers& numbers, StDevice* devices, uint32_t device_count);
// FreeDevices (kind DEVICE_LIST) and FreeReaders (READER_LIST).
Value FreeListArgs(const HandleNumbers& numbers, HandleKind kind, const void* list, uint32_t count);
Value GetTagsArgs(const HandleNumbers& numbers, StReader reader, uint32_t tag_type);
Value FreeTagsArgs(const HandleNumbers& numbers, StReader reader, StTag** tags, uint16_t count);
Value ReadTagDataArgs(const HandleNumbers& numbers, StReader reader, const StTag* tag,
                      const StAddress* address, uint8_t flags, uint8_t lock);
// `bytes` is what the data object holds; it is shown only for a data object the SDK handed out.
Value WriteTagDataArgs(const HandleNumbers& numbers, StReader reader, const StTag* tag,
                       const StAddress* address, uint8_t flags, uint8_t lock, const StData* data,
                       const Value& bytes);
Value GetSystemParameterArgs(const HandleNumbers& numbers, StReader reader, uint32_t parameter);
Value SetSystemParameterArgs(const HandleNumbers& numbers, StReader reader, uint32_t parameter,
                             const StData* data, const Value& bytes);
Value AllocateDataArgs(uint32_t size);
Value FreeDataArgs(const HandleNumbers& numbers, const StData* data);

}  // namespace korvel::trace

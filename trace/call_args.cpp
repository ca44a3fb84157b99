/*
 * Builds the JSON arguments of an SDK call, with each pointer replaced by the number
 * HandleNumbers::Find has for it. The functions only look numbers up, so a pointer has to be
 * numbered beforehand, and the arguments of a freeing call have to be built before Forget drops
 * the pointer, or it shows as -1.
 */
#include "call_args.h"

namespace korvel::trace {
namespace {

// Widening to int64_t makes the JSON library hold a signed integer, as ParseLine does, where a
// plain uint32_t would be held as unsigned.
Value Number(int64_t value) { return Value(value); }

Value ReaderArgs(const HandleNumbers& numbers, StReader reader) {
    Value args = Value::object();
    args["reader"] = Number(numbers.Find(HandleKind::READER, reader));
    return args;
}

// Data number 2 with bytes gives both members; NULL (0) or an unknown pointer (-1) gives "data"
// alone, and so does a null `bytes`.
void AddData(Value& args, const HandleNumbers& numbers, const StData* data, const Value& bytes) {
    const int64_t number = numbers.Find(HandleKind::DATA, data);
    args["data"] = Number(number);
    if (number > 0 && !bytes.is_null()) {
        args["bytes"] = bytes;
    }
}

}  // namespace

Value DiscoverReadersArgs(const HandleNumbers& numbers, StDevice* devices, uint32_t device_count) {
    Value args = Value::object();
    args["devicelist"] = Number(numbers.Find(HandleKind::DEVICE_LIST, devices));
    args["count"] = Number(device_count);
    return args;
}

Value FreeListArgs(const HandleNumbers& numbers, HandleKind kind, const void* list,
                   uint32_t count) {
    Value args = Value::object();
    // Any kind but DEVICE_LIST is written as "readerlist", so callers must pass one of the two
    // list kinds.
    args[kind == HandleKind::DEVICE_LIST ? "devicelist" : "readerlist"] =
        Number(numbers.Find(kind, list));
    args["count"] = Number(count);
    return args;
}

Value GetTagsArgs(const HandleNumbers& numbers, StReader reader, uint32_t tag_type) {
    Value args = ReaderArgs(numbers, reader);
    args["type"] = Number(tag_type);
    return args;
}

Value FreeTagsArgs(const HandleNumbers& numbers, StReader reader, StTag** tags, uint16_t count) {
    Value args = ReaderArgs(numbers, reader);
    args["taglist"] = Number(numbers.Find(HandleKind::TAG_LIST, tags));
    args["count"] = Number(count);
    return args;
}

Value ReadTagDataArgs(const HandleNumbers& numbers, StReader reader, const StTag* tag,
                      const StAddress* address, uint8_t flags, uint8_t lock) {
    Value args = ReaderArgs(numbers, reader);
    args["tag"] = Number(numbers.Find(HandleKind::TAG, tag));
    // A null address becomes -1 in both members, apart from a real block 0. The int64_t branch
    // makes the whole conditional signed, so -1 survives even beside an unsigned field.
    args["start"] = Number(address != nullptr ? int64_t{address->start_block} : -1);
    args["blocks"] = Number(address != nullptr ? int64_t{address->blocks} : -1);
    args["flags"] = Number(flags);
    args["lock"] = Number(lock);
    return args;
}

Value WriteTagDataArgs(const HandleNumbers& numbers, StReader reader, const StTag* tag,
                       const StAddress* address, uint8_t flags, uint8_t lock, const StData* data,
                       const Value& bytes) {
    // A write has all the members of a read, followed by the data, so a member added to the read
    // appears here too.
    Value args = ReadTagDataArgs(numbers, reader, tag, address, flags, lock);
    AddData(args, numbers, data, bytes);
    return args;
}

Value GetSystemParameterArgs(const HandleNumbers& numbers, StReader reader, uint32_t parameter) {
    Value args = ReaderArgs(numbers, reader);
    args["parameter"] = Number(parameter);
    return args;
}

Value SetSystemParameterArgs(const HandleNumbers& numbers, StReader reader, uint32_t parameter,
                             const StData* data, const Value& bytes) {
    Value args = GetSystemParameterArgs(numbers, reader, parameter);
    AddData(args, numbers, data, bytes);
    return args;
}

Value AllocateDataArgs(uint32_t size) {
    Value args = Value::object();
    args["size"] = Number(size);
    return args;
}

Value FreeDataArgs(const HandleNumbers& numbers, const StData* data) {
    Value args = Value::object();
    args["data"] = Number(numbers.Find(HandleKind::DATA, data));
    return args;
}

}  // namespace korvel::trace

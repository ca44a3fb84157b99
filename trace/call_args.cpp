#include "call_args.h"

namespace korvel::trace {
namespace {

Json Number(int64_t value) { return Json::Integer(value); }

Json ReaderArgs(const HandleNumbers& numbers, StReader reader) {
    Json args = Json::Object();
    args.Set("reader", Number(numbers.Find(HandleKind::READER, reader)));
    return args;
}

void AddData(Json& args, const HandleNumbers& numbers, const StData* data, const Json& bytes) {
    const int64_t number = numbers.Find(HandleKind::DATA, data);
    args.Set("data", Number(number));
    if (number > 0 && !bytes.IsNull()) {
        args.Set("bytes", bytes);
    }
}

}  // namespace

Json DiscoverReadersArgs(const HandleNumbers& numbers, StDevice* devices, uint32_t device_count) {
    Json args = Json::Object();
    args.Set("devicelist", Number(numbers.Find(HandleKind::DEVICE_LIST, devices)));
    args.Set("count", Number(device_count));
    return args;
}

Json FreeListArgs(const HandleNumbers& numbers, HandleKind kind, const void* list, uint32_t count) {
    Json args = Json::Object();
    args.Set(kind == HandleKind::DEVICE_LIST ? "devicelist" : "readerlist",
             Number(numbers.Find(kind, list)));
    args.Set("count", Number(count));
    return args;
}

Json GetTagsArgs(const HandleNumbers& numbers, StReader reader, uint32_t tag_type) {
    Json args = ReaderArgs(numbers, reader);
    args.Set("type", Number(tag_type));
    return args;
}

Json FreeTagsArgs(const HandleNumbers& numbers, StReader reader, StTag** tags, uint16_t count) {
    Json args = ReaderArgs(numbers, reader);
    args.Set("taglist", Number(numbers.Find(HandleKind::TAG_LIST, tags)));
    args.Set("count", Number(count));
    return args;
}

Json ReadTagDataArgs(const HandleNumbers& numbers, StReader reader, const StTag* tag,
                     const StAddress* address, uint8_t flags, uint8_t lock) {
    Json args = ReaderArgs(numbers, reader);
    args.Set("tag", Number(numbers.Find(HandleKind::TAG, tag)));
    args.Set("start", Number(address != nullptr ? int64_t{address->start_block} : -1));
    args.Set("blocks", Number(address != nullptr ? int64_t{address->blocks} : -1));
    args.Set("flags", Number(flags));
    args.Set("lock", Number(lock));
    return args;
}

Json WriteTagDataArgs(const HandleNumbers& numbers, StReader reader, const StTag* tag,
                      const StAddress* address, uint8_t flags, uint8_t lock, const StData* data,
                      const Json& bytes) {
    Json args = ReadTagDataArgs(numbers, reader, tag, address, flags, lock);
    AddData(args, numbers, data, bytes);
    return args;
}

Json GetSystemParameterArgs(const HandleNumbers& numbers, StReader reader, uint32_t parameter) {
    Json args = ReaderArgs(numbers, reader);
    args.Set("parameter", Number(parameter));
    return args;
}

Json SetSystemParameterArgs(const HandleNumbers& numbers, StReader reader, uint32_t parameter,
                            const StData* data, const Json& bytes) {
    Json args = GetSystemParameterArgs(numbers, reader, parameter);
    AddData(args, numbers, data, bytes);
    return args;
}

Json AllocateDataArgs(uint32_t size) {
    Json args = Json::Object();
    args.Set("size", Number(size));
    return args;
}

Json FreeDataArgs(const HandleNumbers& numbers, const StData* data) {
    Json args = Json::Object();
    args.Set("data", Number(numbers.Find(HandleKind::DATA, data)));
    return args;
}

}  // namespace korvel::trace

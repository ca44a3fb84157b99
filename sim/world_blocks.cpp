// The world's reads and writes of tag memory blocks, addressed through a tag record of a live
// list.
#include <cstdio>

#include "call_log.h"
#include "faults.h"
#include "field_attachment.h"
#include "field_save.h"
#include "hex.h"
#include "latency.h"
#include "sdk_support.h"
#include "statuses.h"
#include "world_backend.h"

namespace stsim {
namespace {

struct BlockTarget {
    int tag = -1;
    uint32_t start = 0;
    uint32_t blocks = 0;
};

// The checks both calls make, in this order: reader, NULL arguments, flags, tag record, blocks.
int32_t CheckTarget(StReader reader, StTag* record, const StAddress* address, bool has_data_place,
                    uint8_t flags, uint8_t lock, BlockTarget& target) {
    const Reader* live_reader = HandedOutReader(reader);
    if (live_reader == nullptr) {
        return STSIM_STATUS_BAD_READER;
    }
    if (address == nullptr || !has_data_place) {
        return STSIM_STATUS_NULL_ARGUMENT;
    }
    if (flags != 0 || lock != 0) {
        return STSIM_STATUS_BAD_FLAGS;
    }
    const auto found = FindLiveTagRecord(record);
    if (!found || found->tags->reader != live_reader) {
        return STSIM_STATUS_BAD_TAG;
    }
    const Tag* tag = FindTag(found->tag);
    const uint64_t end = uint64_t{address->start_block} + address->blocks;
    if (tag == nullptr || address->blocks == 0 || end > tag->memory.size()) {
        return STSIM_STATUS_BAD_BLOCK;
    }
    target = BlockTarget{found->tag, address->start_block, address->blocks};
    return 1;
}

uint64_t BlockAttemptKey(int tag, uint32_t block, bool is_write) {
    return uint64_t{static_cast<uint32_t>(tag)} << 33 | uint64_t{block} << 1 | (is_write ? 1 : 0);
}

// Counts this attempt on every addressed block in `attempts` and returns the status of the
// first fault that fires, or 1.
int32_t InjectedFault(const BlockTarget& target, bool is_write,
                      std::unordered_map<uint64_t, uint32_t>& attempts) {
    int32_t status = 1;
    for (uint32_t block = target.start; block < target.start + target.blocks; ++block) {
        const uint32_t attempt = ++attempts[BlockAttemptKey(target.tag, block, is_write)];
        for (const BlockFault& fault : TheFaults().block_faults) {
            if (status == 1 && fault.tag == target.tag && fault.block == block &&
                fault.is_write == is_write && (fault.attempt == 0 || fault.attempt == attempt)) {
                status = fault.status;
            }
        }
    }
    return status;
}

// The bytes a successful read of the target returns; a block set to read short gives its
// first bytes, and a third byte 0xEE.
std::vector<uint8_t> ReadBytes(const BlockTarget& target) {
    const Tag& tag = *FindTag(target.tag);
    std::vector<uint8_t> bytes;
    for (uint32_t block = target.start; block < target.start + target.blocks; ++block) {
        const Block& stored = tag.memory[block];
        auto short_read = tag.short_reads.find(block);
        const uint32_t length = short_read == tag.short_reads.end() ? 2 : short_read->second;
        for (uint32_t i = 0; i < length; ++i) {
            bytes.push_back(i < 2 ? stored[i] : 0xEE);
        }
    }
    return bytes;
}

void RecordWrite(int tag, const StAddress* address, const std::vector<uint8_t>& bytes,
                 int32_t status) {
    StsimWrite write{};
    write.tag = tag;
    write.block = address ? address->start_block : 0;
    write.length = static_cast<uint32_t>(bytes.size());
    for (size_t i = 0; i < bytes.size() && i < sizeof write.bytes; ++i) {
        write.bytes[i] = bytes[i];
    }
    write.status = status;
    TheCallLog().AddWrite(write);
}

// Puts the written bytes into the tag, and into the attached field file. A write that cannot
// be saved fails as a whole: reporting success would lose it at the next load.
int32_t StoreWrite(const BlockTarget& target, const std::vector<uint8_t>& bytes) {
    std::vector<Block> blocks;
    for (uint32_t i = 0; i < target.blocks; ++i) {
        blocks.push_back({bytes[2 * i], bytes[2 * i + 1]});
    }
    std::string error;
    if (!WriteTagMemory(target.tag, target.start, blocks, error)) {
        FieldAttachment& field = *AttachedField();
        if (error != field.save_failure) {
            std::fprintf(stderr, "stapi sim: tag memory not saved to %s: %s\n", field.path.c_str(),
                         error.c_str());
            field.save_failure = error;
        }
        return STSIM_STATUS_NOT_SAVED;
    }
    if (AttachedField()) {
        AttachedField()->save_failure.clear();
    }
    return 1;
}

}  // namespace

int32_t WorldBackend::ReadTagData(CallRecord& call, const ArmedCall& injected, StReader reader,
                                  StTag* tag, StAddress* address, uint8_t flags, uint8_t lock,
                                  StData** data) {
    if (data != nullptr) {
        *data = nullptr;
    }
    BlockTarget target;
    int32_t status = CheckTarget(reader, tag, address, data != nullptr, flags, lock, target);
    if (status == 1) {
        SpendBlocks(false, target.blocks);
        status = InjectedFault(target, false, block_attempts_);
    }
    if (status == 1 && injected && injected->without_object) {
        call.Result(1, "1").Note("(no data object)").Commit();
        return 1;
    }
    if (status == 1 && injected) {
        status = injected->status;
    }
    if (status != 1) {
        call.Result(status, StatusText(status));
        if (target.tag >= 0 && TheFaults().data_on_failed_reads) {
            Handout& live = TheHandouts().Add(NewDataObject(ReadBytes(target)));
            *data = &std::get<DataObject>(live.payload).record;
            call.Note(live.Name() + " despite the failure");
        }
        call.Commit();
        return status;
    }
    const std::vector<uint8_t> bytes = ReadBytes(target);
    Handout& live = TheHandouts().Add(NewDataObject(bytes));
    *data = &std::get<DataObject>(live.payload).record;
    call.Result(1, "1")
        .Note(live.Name())
        .Note(bytes.empty() ? "(0 bytes)" : korvel::HexBytesText(bytes, " "))
        .Commit();
    return 1;
}

int32_t WorldBackend::WriteTagData(CallRecord& call, const ArmedCall& injected, StReader reader,
                                   StTag* tag, StAddress* address, uint8_t flags, uint8_t lock,
                                   StData* data, const PassedBytes& bytes) {
    BlockTarget target;
    int32_t status = CheckTarget(reader, tag, address, data != nullptr, flags, lock, target);
    if (status == 1 && !bytes) {
        status = STSIM_STATUS_BAD_DATA;
    }
    if (status == 1 && bytes->size() != 2 * uint64_t{target.blocks}) {
        status = STSIM_STATUS_BAD_LENGTH;
    }
    if (status == 1) {
        SpendBlocks(true, target.blocks);
        status = InjectedFault(target, true, block_attempts_);
    }
    if (status == 1 && injected) {
        status = injected->status;
    }
    if (status == 1) {
        status = StoreWrite(target, *bytes);
    }
    const auto found = FindLiveTagRecord(tag);
    RecordWrite(found ? found->tag : -1, address, bytes.value_or(std::vector<uint8_t>{}), status);
    call.Result(status, StatusText(status)).Commit();
    return status;
}

}  // namespace stsim

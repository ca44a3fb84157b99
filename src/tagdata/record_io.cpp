#include "tagdata/record_io.h"

#include "status_table.h"
#include "tagdata/sign_record.h"
#include "util/on_scope_exit.h"

namespace korvel {
namespace {

inline constexpr std::uint32_t BLOCK_SIZE = 2;
// The two further arguments of every block call: no flags, no lock.
inline constexpr std::uint8_t NO_FLAGS = 0;
inline constexpr std::uint8_t NO_LOCK = 0;

std::int32_t WriteBlock(StReader reader, StTag* tag, const ByteArray& record, std::uint32_t block) {
    StData* data = SkyeTek_AllocateData(BLOCK_SIZE);
    if (data == nullptr) {
        return STATUS_NO_DATA_OBJECT;
    }
    // An object that holds less than asked for is no object to write a block from.
    if (data->bytes == nullptr || data->length < BLOCK_SIZE) {
        SkyeTek_FreeData(data);
        return STATUS_NO_DATA_OBJECT;
    }
    data->bytes[0] = RecordByte(record, block * BLOCK_SIZE);
    data->bytes[1] = RecordByte(record, block * BLOCK_SIZE + 1);
    StAddress address{.start_block = block, .blocks = 1};
    std::int32_t status = 0;
    for (std::uint32_t attempt = 0; attempt < BLOCK_ATTEMPTS; ++attempt) {
        status = SkyeTek_WriteTagData(reader, tag, &address, NO_FLAGS, NO_LOCK, data);
        if (status == STATUS_SUCCESS) {
            break;
        }
    }
    SkyeTek_FreeData(data);
    return status;
}

// Appends the block's bytes to `record` on success.
std::int32_t ReadBlock(StReader reader, StTag* tag, ByteArray& record, std::uint32_t block) {
    StAddress address{.start_block = block, .blocks = 1};
    std::int32_t status = 0;
    for (std::uint32_t attempt = 0; attempt < BLOCK_ATTEMPTS; ++attempt) {
        StData* data = nullptr;
        status = SkyeTek_ReadTagData(reader, tag, &address, NO_FLAGS, NO_LOCK, &data);
        if (status == STATUS_SUCCESS) {
            // A successful read without a data object is a block of no bytes.
            if (data != nullptr) {
                const OnScopeExit give_back([data] { SkyeTek_FreeData(data); });
                for (std::uint32_t i = 0; i < data->length; ++i) {
                    record.Append(data->bytes[i]);
                }
            }
            return status;
        }
        // Should an SDK hand a data object back with a failure, it goes back before the next
        // try, so that no attempt leaves one behind.
        if (data != nullptr) {
            SkyeTek_FreeData(data);
        }
    }
    return status;
}

}  // namespace

std::int32_t WriteSignRecord(StReader reader, StTag* tag, const ByteArray& record) {
    for (std::uint32_t block = 0; block < RECORD_BLOCKS; ++block) {
        const std::int32_t status = WriteBlock(reader, tag, record, block);
        if (status != STATUS_SUCCESS) {
            return status;
        }
    }
    return STATUS_SUCCESS;
}

std::int32_t ReadSignRecord(StReader reader, StTag* tag, ByteArray& record) {
    record.Clear();
    for (std::uint32_t block = 0; block < RECORD_BLOCKS; ++block) {
        const std::int32_t status = ReadBlock(reader, tag, record, block);
        if (status != STATUS_SUCCESS) {
            return status;
        }
    }
    return STATUS_SUCCESS;
}

}  // namespace korvel

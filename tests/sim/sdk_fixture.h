// A fresh, empty simulated world per test, and short ways to drive it through the SDK calls.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "korvel_build_config.h"
#include "stapi_sim.h"

namespace sim_test {

// IDs with the accepted prefix the build chose, like the demo field's first two.
inline const std::vector<uint8_t> ID_A = {
    KORVEL_ACCEPTED_PREFIX_BYTES, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01};
// The tests pass 12 as the length of these IDs, so the prefix has to supply six bytes ahead of the
// six written here.
inline const std::vector<uint8_t> ID_B = {
    KORVEL_ACCEPTED_PREFIX_BYTES, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02};

// ID_A with its last byte replaced: a field of tags told apart by that byte alone.
inline std::vector<uint8_t> IdEndingIn(uint8_t last) {
    // Length and prefix stay those of ID_A, so IdEndingIn(1) equals ID_A and IdEndingIn(2) equals
    // ID_B.
    std::vector<uint8_t> id(ID_A.begin(), ID_A.end() - 1);
    id.push_back(last);
    return id;
}

// Starts with status 0, which is not the SDK's success value 1. Tests may preset count to see
// whether a call writes it.
struct Inventory {
    int32_t status = 0;
    StTag** tags = nullptr;
    uint16_t count = 0;
};

// Resets the simulator before and after each test, because its state is global to the process. A
// derived SetUp() must call this one before it adds tags or opens a reader, and a derived
// TearDown() must call this one last.
class SdkTest : public ::testing::Test {
  protected:
    void SetUp() override { stsim_reset(); }
    void TearDown() override { stsim_reset(); }

    // One device and one reader, discovered; the device and reader lists stay handed out.
    StReader OpenReader() {
        stsim_set_discovery(1, 1, 1);
        return Discover();
    }
    // Readers are looked up in the device list, so devices come first. Returns null when either
    // step finds none, and replaces the stored lists without giving back earlier ones, so call
    // CloseReader() before a second discovery.
    StReader Discover() {
        devices_ = nullptr;
        readers_ = nullptr;
        device_count_ = SkyeTek_DiscoverDevices(&devices_);
        reader_count_ =
            device_count_ ? SkyeTek_DiscoverReaders(devices_, device_count_, &readers_) : 0;
        return reader_count_ ? readers_[0] : nullptr;
    }
    // Gives lists back in the reverse order of discovery. StReader values held by a test are not
    // cleared and count as unknown afterwards.
    void CloseReader() {
        SkyeTek_FreeReaders(readers_, reader_count_);
        SkyeTek_FreeDevices(devices_, device_count_);
        readers_ = nullptr;
        devices_ = nullptr;
        reader_count_ = device_count_ = 0;
    }

    // A successful scan must be passed to Release(), even with a count of 0. A failed one delivers
    // no list.
    static Inventory Scan(StReader reader, uint32_t tag_type = STAPI_TAG_TYPE_INVENTORY) {
        Inventory inventory;
        inventory.status = SkyeTek_GetTags(reader, tag_type, &inventory.tags, &inventory.count);
        return inventory;
    }
    static void Release(StReader reader, const Inventory& inventory) {
        // A failed ASSERT leaves this function but not the test that called it, which goes on
        // marked as failed.
        ASSERT_EQ(SkyeTek_FreeTags(reader, inventory.tags, inventory.count), 1);
    }

    static std::vector<uint8_t> IdOf(const StTag* tag) {
        // A tag without an ID and one with a zero-length ID both give an empty vector, so a test
        // that has to tell them apart must look at tag->id itself.
        if (tag->id == nullptr) {
            return {};
        }
        return {tag->id->bytes, tag->id->bytes + tag->id->length};
    }
    // The IDs of an inventory's tags, in list order.
    static std::vector<std::vector<uint8_t>> Ids(const Inventory& inventory) {
        std::vector<std::vector<uint8_t>> ids;
        for (uint16_t i = 0; i < inventory.count; ++i) {
            ids.push_back(IdOf(inventory.tags[i]));
        }
        return ids;
    }

    // The caller owns the result and gives it back with SkyeTek_FreeData. It may be null if the
    // allocation fails.
    static StData* DataWith(const std::vector<uint8_t>& bytes) {
        StData* data = SkyeTek_AllocateData(static_cast<uint32_t>(bytes.size()));
        if (data != nullptr) {
            std::copy(bytes.begin(), bytes.end(), data->bytes);
        }
        return data;
    }

    // One write through the SDK, with the data object given back; returns the status.
    static int32_t Write(StReader reader, StTag* tag, uint32_t block,
                         const std::vector<uint8_t>& bytes) {
        // A block is two bytes, so four bytes address two blocks. An odd last byte is not counted
        // in the address, so pass whole blocks.
        StAddress address{block, static_cast<uint32_t>(bytes.size() / 2)};
        StData* data = DataWith(bytes);
        const int32_t status = SkyeTek_WriteTagData(reader, tag, &address, 0, 0, data);
        SkyeTek_FreeData(data);
        return status;
    }

    struct Read {
        int32_t status = 0;
        std::vector<uint8_t> bytes;
    };
    static Read ReadBlocks(StReader reader, StTag* tag, uint32_t block, uint32_t blocks = 1) {
        StAddress address{block, blocks};
        StData* data = nullptr;
        Read read;
        read.status = SkyeTek_ReadTagData(reader, tag, &address, 0, 0, &data);
        // A read that delivers no data leaves bytes empty, so check the status to tell failure
        // from an empty result.
        if (data != nullptr) {
            read.bytes.assign(data->bytes, data->bytes + data->length);
            SkyeTek_FreeData(data);
        }
        return read;
    }

    // Reads the simulator's own memory, without an SDK call, for the tag at this index in order of
    // adding. Memory(0, 2) gives the four bytes of the first tag's first two blocks.
    static std::vector<uint8_t> Memory(int tag, uint32_t blocks) {
        std::vector<uint8_t> bytes;
        for (uint32_t block = 0; block < blocks; ++block) {
            uint8_t pair[2] = {0, 0};
            EXPECT_EQ(stsim_get_block(tag, block, pair), 1);
            bytes.insert(bytes.end(), pair, pair + 2);
        }
        return bytes;
    }

    static std::vector<std::string> CallTexts() {
        std::vector<std::string> texts;
        for (size_t i = 0; i < stsim_call_count(); ++i) {
            StsimCall call{};
            stsim_call(i, &call);
            texts.emplace_back(call.text);
        }
        return texts;
    }
    // Needs at least one logged call, since the index is the unsigned count minus one.
    static StsimCall LastCall() {
        StsimCall call{};
        stsim_call(stsim_call_count() - 1, &call);
        return call;
    }

    static std::vector<std::string> ReleaseErrors() {
        std::vector<std::string> errors;
        for (uint32_t i = 0; i < stsim_release_errors(); ++i) {
            errors.emplace_back(stsim_release_error(i));
        }
        return errors;
    }

    // Kept so that CloseReader() can give back exactly what Discover() received. The base
    // TearDown() does not release them, it only resets the simulator.
    StDevice* devices_ = nullptr;
    StReader* readers_ = nullptr;
    uint32_t device_count_ = 0;
    uint32_t reader_count_ = 0;
};

}  // namespace sim_test

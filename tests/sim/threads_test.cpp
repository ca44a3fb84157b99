// The simulator serves SDK calls from several threads at once, as a vendor SDK does: every
// thread keeps its own lists and data objects, its writes land in its own tag, and the
// accounting and the call log count every call exactly once.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "sdk_fixture.h"

namespace sim_test {
namespace {

constexpr int THREADS = 8;
constexpr int ROUNDS = 150;

class ThreadsTest : public SdkTest {
  protected:
    // One tag per thread, each with an ID of its own.
    void SetUp() override {
        SdkTest::SetUp();
        stsim_set_discovery(1, 1, 1);
        for (int i = 0; i < THREADS; ++i) {
            std::vector<uint8_t> id = ID_A;
            id.back() = static_cast<uint8_t>(0x10 + i);
            tags_.push_back(stsim_add_tag(id.data(), static_cast<uint32_t>(id.size()), 0, 4));
        }
        stsim_set_parameter(STAPI_PARAMETER_POWER, std::vector<uint8_t>{100}.data(), 1);
    }

    // What one thread does ROUNDS times on lists of its own: an inventory, a write of its tag and
    // a read back, a parameter read. Returns what went wrong, empty when nothing did.
    std::string Hammer(int thread) const {
        StDevice* devices = nullptr;
        StReader* readers = nullptr;
        const uint32_t device_count = SkyeTek_DiscoverDevices(&devices);
        const uint32_t reader_count =
            device_count != 0 ? SkyeTek_DiscoverReaders(devices, device_count, &readers) : 0;
        if (reader_count != 1) {
            return "discovery found " + std::to_string(reader_count) + " readers";
        }
        const StReader reader = readers[0];
        std::string failure;
        for (int round = 0; round < ROUNDS && failure.empty(); ++round) {
            Inventory inventory;
            inventory.status = SkyeTek_GetTags(reader, STAPI_TAG_TYPE_INVENTORY, &inventory.tags,
                                               &inventory.count);
            if (inventory.status != 1 || inventory.count != THREADS) {
                failure = "inventory status " + std::to_string(inventory.status) + ", count " +
                          std::to_string(inventory.count);
                break;
            }
            StTag* own = inventory.tags[thread];
            const std::vector<uint8_t> bytes = {static_cast<uint8_t>(thread),
                                                static_cast<uint8_t>(round)};
            if (Write(reader, own, 2, bytes) != 1) {
                failure = "write failed in round " + std::to_string(round);
            } else if (ReadBlocks(reader, own, 2).bytes != bytes) {
                failure = "read back another thread's bytes in round " + std::to_string(round);
            }
            StData* power = nullptr;
            if (SkyeTek_GetSystemParameter(reader, STAPI_PARAMETER_POWER, &power) != 1 ||
                power == nullptr || power->length != 1 || power->bytes[0] != 100) {
                failure = "power read failed in round " + std::to_string(round);
            }
            SkyeTek_FreeData(power);
            if (SkyeTek_FreeTags(reader, inventory.tags, inventory.count) != 1) {
                failure = "tag list release refused in round " + std::to_string(round);
            }
        }
        SkyeTek_FreeReaders(readers, reader_count);
        SkyeTek_FreeDevices(devices, device_count);
        return failure;
    }

    std::vector<int> tags_;
};

// Before the simulator took a lock, this crashed in the handout bookkeeping.
TEST_F(ThreadsTest, CallsFromManyThreadsAreCountedAndKeptApart) {
    std::vector<std::string> failures(THREADS);
    std::atomic<bool> done{false};
    std::vector<std::thread> threads;
    for (int i = 0; i < THREADS; ++i) {
        threads.emplace_back([this, i, &failures] { failures[i] = Hammer(i); });
    }
    // The control interface is read meanwhile, as a test or a tool watching the SDK does.
    std::thread watcher([&done] {
        while (!done) {
            (void)stsim_outstanding();
            (void)stsim_count_calls("SkyeTek_GetTags");
            StsimCall call{};
            (void)stsim_call(stsim_call_count() / 2, &call);
            std::this_thread::yield();
        }
    });
    for (std::thread& thread : threads) {
        thread.join();
    }
    done = true;
    watcher.join();

    for (int i = 0; i < THREADS; ++i) {
        EXPECT_EQ(failures[i], "") << "thread " << i;
    }
    EXPECT_EQ(stsim_outstanding(), 0u);
    EXPECT_EQ(stsim_release_errors(), 0u);
    const size_t calls = size_t{THREADS} * ROUNDS;
    EXPECT_EQ(stsim_count_calls("SkyeTek_GetTags"), calls);
    EXPECT_EQ(stsim_count_calls("SkyeTek_WriteTagData"), calls);
    EXPECT_EQ(stsim_count_calls("SkyeTek_ReadTagData"), calls);
    EXPECT_EQ(stsim_count_calls("SkyeTek_AllocateData"), calls);
    EXPECT_EQ(stsim_count_calls("SkyeTek_FreeData"), 3 * calls);
    EXPECT_EQ(stsim_write_count(), calls);
    for (int i = 0; i < THREADS; ++i) {
        EXPECT_EQ(Memory(tags_[i], 3)[4], i) << "the last write to tag " << i << " is another's";
        EXPECT_EQ(Memory(tags_[i], 3)[5], ROUNDS - 1);
    }
}

}  // namespace
}  // namespace sim_test

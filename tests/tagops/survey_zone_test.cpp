// A survey whose zone changes between two tags of one attempt: by TZ, as another thread of the
// host may change it, and by the system's zone file replaced under a host without TZ. Each date
// is decoded in the zone of its moment, so the later tag follows. The SDK's block read is
// wrapped (the GNU linker's --wrap) so that the change comes right before the later tag's read.
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "korvel.h"
#include "stapi.h"
#include "tag_ops_fixture.h"

namespace {

// Run once, right before the first read of a block of the tag whose ID starts with `later_id`.
std::function<void()> before_later_read;
korvel::test::IdBytes later_id;

bool IsLaterTag(const StTag* tag) {
    if (tag == nullptr || tag->id == nullptr || tag->id->length != later_id.size()) {
        return false;
    }
    for (std::size_t i = 0; i < later_id.size(); ++i) {
        if (tag->id->bytes[i] != later_id[i]) {
            return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int32_t __real_SkyeTek_ReadTagData(StReader, StTag*, StAddress*, uint8_t, uint8_t,
                                              StData**);
extern "C" int32_t __wrap_SkyeTek_ReadTagData(StReader reader, StTag* tag, StAddress* address,
                                              uint8_t flags, uint8_t lock, StData** data) {
    if (before_later_read && IsLaterTag(tag)) {
        const std::function<void()> change = std::move(before_later_read);
        before_later_read = nullptr;
        change();
    }
    return __real_SkyeTek_ReadTagData(reader, tag, address, flags, lock, data);
}

namespace korvel::test {
namespace {

constexpr std::uint16_t DAY_5488 = 5488;  // 2021-01-10 in UTC, 2021-01-11 in Pacific/Apia

class SurveyZoneTest : public TagOpsTest {
  protected:
    void SetUp() override {
        TagOpsTest::SetUp();
        for (std::uint8_t serial = 1; serial <= 2; ++serial) {
            const int tag = AddTag(AcceptedId(serial));
            PutRecord(tag, ValidRecord(AcceptedId(serial), DAY_5488, 1));
        }
        later_id = AcceptedId(2);
        expected_ = HexOf(AcceptedId(1)) + ":2021-01-10;" + HexOf(AcceptedId(2)) + ":2021-01-11;";
    }
    void TearDown() override {
        before_later_read = nullptr;
        TagOpsTest::TearDown();
    }

    std::string Survey() {
        char buffer[256] = "";
        EXPECT_EQ(ReadTags(buffer, 1), 1) << Explain();
        return buffer;
    }

    std::string expected_;
};

TEST_F(SurveyZoneTest, ATzChangedBetweenTwoTagsIsFollowedForTheLaterOne) {
    ScopedTimeZone zone("UTC0");
    // Changed as another thread would: the variable only, nothing told the C library.
    before_later_read = [] { setenv("TZ", "Pacific/Apia", 1); };
    EXPECT_EQ(Survey(), expected_);
}

// Mounts `zone_file` over /etc/localtime in this process's own mount namespace.
bool MountZoneFile(const char* zone_file) {
    return mount(zone_file, "/etc/localtime", nullptr, MS_BIND, nullptr) == 0;
}

// A mount namespace of the process's own, in which /etc/localtime is UTC: false when the
// system does not permit one.
bool OwnMountNamespaceWithUtc() {
    return unshare(CLONE_NEWNS) == 0 &&
           mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
           MountZoneFile("/usr/share/zoneinfo/UTC");
}

TEST_F(SurveyZoneTest, TheSystemZoneFileReplacedBetweenTwoTagsIsFollowedForTheLaterOne) {
    if (access("/usr/share/zoneinfo/Pacific/Apia", R_OK) != 0 ||
        access("/etc/localtime", F_OK) != 0) {
        GTEST_SKIP() << "needs the zone files (tzdata) and /etc/localtime";
    }
    const pid_t probe = fork();
    ASSERT_NE(probe, -1);
    if (probe == 0) {
        std::_Exit(OwnMountNamespaceWithUtc() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(probe, &status, 0), probe);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        GTEST_SKIP() << "a private mount namespace is not permitted here (unshare(CLONE_NEWNS) "
                        "and a bind mount over /etc/localtime need CAP_SYS_ADMIN)";
    }
    ScopedTimeZone zone(nullptr);  // no TZ: the system's zone file is the zone
    EXPECT_EXIT(
        {
            if (!OwnMountNamespaceWithUtc()) {
                std::_Exit(10);
            }
            before_later_read = [] {
                if (!MountZoneFile("/usr/share/zoneinfo/Pacific/Apia")) {
                    std::_Exit(11);
                }
            };
            std::_Exit(Survey() == expected_ ? 0 : 12);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace korvel::test

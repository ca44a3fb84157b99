// An SDK that hands out a data object shorter than asked for. The library must take it as a
// failed allocation: write nothing into it, give it back, and write nothing to the tag or
// the reader.
// SkyeTek_AllocateData is wrapped (GNU linker --wrap) to ask the simulator for one byte less.
#include <gtest/gtest.h>

#include <cstdint>

#include "korvel.h"
#include "stapi.h"
#include "stdout_capture.h"
#include "tag_ops_fixture.h"

namespace {

bool short_objects = false;

}  // namespace

extern "C" StData* __real_SkyeTek_AllocateData(std::uint32_t size);

extern "C" StData* __wrap_SkyeTek_AllocateData(std::uint32_t size) {
    return __real_SkyeTek_AllocateData(short_objects && size > 0 ? size - 1 : size);
}

namespace korvel::test {
namespace {

TEST_F(TagOpsTest, ADataObjectShorterThanAskedIsAFailedAllocation) {
    const int tag = AddTag(AcceptedId(0x5D));
    short_objects = true;
    int signed_result = 0;
    {
        StdoutCapture quiet;
        signed_result = SignTag(HexOf(AcceptedId(0x5D)).c_str());
    }
    short_objects = false;
    EXPECT_EQ(signed_result, 0);
    EXPECT_EQ(stsim_write_count(), 0u);
    EXPECT_EQ(RecordOf(tag), (RecordBytes{0, 0, 0, 0}));
    EXPECT_EQ(stsim_count_calls("SkyeTek_AllocateData"), stsim_count_calls("SkyeTek_FreeData"));
}

TEST_F(TagOpsTest, APowerSettingIsNotWrittenIntoAShortDataObject) {
    ASSERT_EQ(SetPower(20), 1);
    const int before = GetPower();
    short_objects = true;
    {
        StdoutCapture quiet;
        SetPower(25);
    }
    short_objects = false;
    EXPECT_EQ(GetPower(), before);
}

}  // namespace
}  // namespace korvel::test

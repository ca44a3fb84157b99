// The input scripts a simulated field (tags, IDs, memory, injected failures) and a sequence of
// exported calls with their arguments. Every text buffer is exactly the room korvel.h states,
// so AddressSanitizer sees a byte written past it. After each call the error text must be one
// the library has; after the sequence every SDK object must be back, none released wrongly,
// and only the tag named by a write may have changed, and only in its sign record.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "config/power_settings.h"
#include "error_texts.h"
#include "korvel.h"
#include "platform/platform.h"
#include "sim_tags.h"
#include "stapi_sim.h"
#include "status_table.h"

namespace {

using korvel::test::HexOf;
using korvel::test::PrefixBytes;

void Require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

const std::string PREFIX = KORVEL_ACCEPTED_PREFIX;

struct World {
    std::vector<std::string> id_texts;  // "" for a tag without ID record
    std::size_t longest_id_text = 0;
    std::size_t version_bytes = 3;
};

World BuildWorld(FuzzedDataProvider& input) {
    World world;
    stsim_reset();
    stsim_set_discovery(input.ConsumeIntegralInRange<std::uint32_t>(0, 2),
                        input.ConsumeIntegralInRange<std::uint32_t>(0, 2),
                        input.ConsumeIntegralInRange<std::uint32_t>(0, 3));
    const int tags = input.ConsumeIntegralInRange<int>(0, 6);
    for (int tag = 0; tag < tags; ++tag) {
        const std::uint32_t blocks = input.ConsumeIntegralInRange<std::uint32_t>(0, 4);
        const std::int32_t min_power = input.ConsumeIntegralInRange<std::int32_t>(0, 25);
        if (input.ConsumeIntegralInRange<int>(0, 7) == 0) {
            stsim_add_tag_without_id(min_power, blocks);
            world.id_texts.emplace_back();
        } else {
            std::vector<std::uint8_t> id =
                input.ConsumeBool() ? PrefixBytes() : std::vector<std::uint8_t>{};
            const std::size_t extra = input.ConsumeIntegralInRange<std::size_t>(0, 14);
            for (std::size_t i = 0; i < extra; ++i) {
                id.push_back(input.ConsumeIntegral<std::uint8_t>());
            }
            stsim_add_tag(id.data(), static_cast<std::uint32_t>(id.size()), min_power, blocks);
            world.id_texts.push_back(HexOf(id));
            world.longest_id_text = std::max(world.longest_id_text, 2 * id.size());
        }
        for (std::uint32_t block = 0; block < blocks; ++block) {
            const std::uint8_t bytes[2] = {input.ConsumeIntegral<std::uint8_t>(),
                                           input.ConsumeIntegral<std::uint8_t>()};
            stsim_set_block(tag, block, bytes);
        }
        if (input.ConsumeIntegralInRange<int>(0, 5) == 0) {
            stsim_short_block_read(tag, input.ConsumeIntegralInRange<std::uint32_t>(0, 1),
                                   input.ConsumeIntegralInRange<std::uint32_t>(0, 5));
        }
    }
    const int faults = input.ConsumeIntegralInRange<int>(0, 4);
    for (int i = 0; i < faults; ++i) {
        const std::int32_t status = input.ConsumeIntegralInRange<std::int32_t>(2, 200);
        switch (input.ConsumeIntegralInRange<int>(0, 7)) {
            case 0:
                stsim_fail_call(input.ConsumeIntegralInRange<std::uint32_t>(1, 60), status,
                                input.ConsumeBool());
                break;
            case 1:
                stsim_fail_inventory(input.ConsumeIntegralInRange<std::uint32_t>(0, 4), status,
                                     input.ConsumeBool());
                break;
            case 2:
                stsim_fail_block(input.ConsumeIntegralInRange<int>(0, 5),
                                 input.ConsumeIntegralInRange<std::uint32_t>(0, 1),
                                 input.ConsumeBool(),
                                 input.ConsumeIntegralInRange<std::uint32_t>(0, 4), status);
                break;
            case 3:
                stsim_fail_allocate(input.ConsumeIntegralInRange<std::uint32_t>(0, 6));
                break;
            case 4:
                stsim_fail_parameter_read(input.PickValueInArray({1u, 18u, 71u}), status);
                break;
            case 5:
                stsim_data_on_failed_reads(1);
                break;
            case 6:
                stsim_write_count_as_32_bits(1, input.ConsumeIntegral<std::uint16_t>());
                break;
            default: {
                const std::uint32_t parameter = input.PickValueInArray({1u, 18u, 71u});
                const std::vector<std::uint8_t> value = input.ConsumeBytes<std::uint8_t>(
                    input.ConsumeIntegralInRange<std::size_t>(0, 40));
                stsim_set_parameter(parameter, value.data(),
                                    static_cast<std::uint32_t>(value.size()));
                if (parameter == 1) {
                    world.version_bytes = value.size();
                }
                break;
            }
        }
    }
    return world;
}

std::string AnyWantedId(FuzzedDataProvider& input, const World& world) {
    switch (input.ConsumeIntegralInRange<int>(0, 3)) {
        case 0:
            if (!world.id_texts.empty()) {
                return world.id_texts[input.ConsumeIntegralInRange<std::size_t>(
                    0, world.id_texts.size() - 1)];
            }
            return "";
        case 1:
            return PREFIX + input.ConsumeRandomLengthString(30);
        default:
            return input.ConsumeRandomLengthString(40);
    }
}

// A wanted ID: one of the field's, one changed a little, or any bytes, as the C string the
// library sees.
std::string WantedId(FuzzedDataProvider& input, const World& world) {
    const std::string id = AnyWantedId(input, world);
    return id.substr(0, id.find('\0'));
}

// An error text stays until the next guarded call, so it may quote any ID named so far.
bool KnownText(const std::string& text, const std::vector<std::string>& named) {
    for (const korvel::StatusEntry& entry : korvel::STATUS_TABLE) {
        if (text == entry.text) {
            return true;
        }
    }
    for (const std::string& wanted : named) {
        if (text == std::string(korvel::StatusText(korvel::STATUS_TAG_NOT_FOUND)) + wanted) {
            return true;
        }
    }
    return text == korvel::error_text::WRITE_ERROR || text == korvel::error_text::READ_ERROR ||
           text == korvel::error_text::BAD_RECORD;
}

void CheckError(const std::vector<std::string>& named) {
    // The room korvel.h states: the longest fixed text, or the not-found text and the ID.
    std::size_t longest_id = 0;
    for (const std::string& wanted : named) {
        longest_id = std::max(longest_id, wanted.size());
    }
    std::vector<char> buffer(std::max<std::size_t>(21, 17 + longest_id) + 1);
    buffer[0] = '\0';
    GetError(buffer.data());
    Require(KnownText(buffer.data(), named));
}

std::vector<std::uint8_t> MemoryOf(std::uint32_t tag) {
    std::vector<std::uint8_t> memory;
    for (std::uint32_t block = 0; block < stsim_tag_blocks(static_cast<int>(tag)); ++block) {
        std::uint8_t bytes[2] = {};
        stsim_get_block(static_cast<int>(tag), block, bytes);
        memory.insert(memory.end(), bytes, bytes + 2);
    }
    return memory;
}

// `named` collects the wanted IDs of the calls so far.
void RunCall(FuzzedDataProvider& input, const World& world, std::vector<std::string>& named) {
    std::string wanted;
    switch (input.ConsumeIntegralInRange<int>(0, 11)) {
        case 0:
            Require(OpenReader(input.ConsumeIntegralInRange<int>(-2, 3)) <= 1);
            break;
        case 1:
            Require(CloseReader() == 1);
            break;
        case 2: {
            std::vector<char> buffer(2 * world.version_bytes + 1);
            Require(ReaderVersion(buffer.data()) <= 1);
            break;
        }
        case 3:
            SetPower(input.ConsumeIntegral<int>());
            break;
        case 4: {
            const int power = GetPower();
            Require(power == -1 || (power >= 5 && power <= 30));
            break;
        }
        case 5: {
            const int power = GetOptimalPower();
            Require(power == -1 || (power >= 5 && power <= 30));
            break;
        }
        case 6:
        case 7:
        case 8: {
            wanted = WantedId(input, world);
            std::vector<char> id(wanted.begin(), wanted.end());
            id.push_back('\0');
            const std::uint32_t mark = input.ConsumeIntegral<std::uint32_t>();
            named.push_back(wanted);
            Require(WriteTag(id.data(), mark) <= 1);
            break;
        }
        case 9:
            wanted = WantedId(input, world);
            named.push_back(wanted);
            Require(input.ConsumeBool() ? SignTag(wanted.c_str()) <= 1
                                        : ClearSign(wanted.c_str()) <= 1);
            break;
        case 10: {
            wanted = WantedId(input, world);
            named.push_back(wanted);
            std::vector<char> buffer(2 + 3 + 32 + 1);
            Require(CheckTag(wanted.c_str(), buffer.data()) <= 1);
            break;
        }
        default: {
            // Per listed tag its ID text, ":", the date (10, or 32 for the failure text), ";".
            std::vector<char> buffer(world.id_texts.size() * (world.longest_id_text + 34) + 1);
            Require(ReadTags(buffer.data(), input.ConsumeIntegralInRange<int>(-1, 3)) <= 1);
            break;
        }
    }
    CheckError(named);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The library's progress lines would drown the fuzzer's own output, and its pauses its pace.
    std::freopen("/dev/null", "w", stdout);
    korvel::platform::SetSleeper([](std::uint32_t) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    // The same start for every input: no reader, and the status and text a guarded call leaves.
    CloseReader();
    GetPower();
    const World world = BuildWorld(input);
    korvel::Power1 = input.ConsumeIntegralInRange<std::int32_t>(5, 32);
    korvel::Power2 =
        input.ConsumeBool() ? korvel::Power1 : input.ConsumeIntegralInRange<std::int32_t>(5, 32);
    std::vector<std::vector<std::uint8_t>> before;
    for (std::uint32_t tag = 0; tag < stsim_tag_count(); ++tag) {
        before.push_back(MemoryOf(tag));
    }
    std::vector<std::string> named;
    const int calls = input.ConsumeIntegralInRange<int>(1, 8);
    for (int call = 0; call < calls && input.remaining_bytes() > 0; ++call) {
        RunCall(input, world, named);
    }
    CloseReader();
    Require(stsim_outstanding() == 0);
    Require(stsim_release_errors() == 0);
    // Only a tag some write named may have changed, and only in blocks 0 and 1.
    for (std::uint32_t tag = 0; tag < stsim_tag_count(); ++tag) {
        const std::vector<std::uint8_t> now = MemoryOf(tag);
        if (now == before[tag]) {
            continue;
        }
        const bool was_named =
            std::find(named.begin(), named.end(), world.id_texts[tag]) != named.end();
        // A tag of fewer than two blocks takes block 0 and refuses block 1.
        const std::size_t record = std::min<std::size_t>(4, now.size());
        Require(was_named &&
                std::equal(now.begin() + record, now.end(), before[tag].begin() + record));
    }
    return 0;
}

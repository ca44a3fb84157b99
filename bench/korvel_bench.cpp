// The library's operations against the floor of their SDK calls (baseline.h), side by side in
// each iteration on the same simulated field, for fields of 1 to 65535 tags and with the
// simulator's zero-delay and realistic latency profiles.
//
// The time of a case is the library's: measured wall time plus the reader delays the simulator
// counted on its virtual clock. Counters: base_ms, the baseline's time the same way; ratio,
// library / baseline; cpu_ns_tag, the library operation's CPU time per tag in the field;
// own_ns_tag, the part of it above the baseline's.
#include <benchmark/benchmark.h>

#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <streambuf>
#include <string>
#include <vector>

#include "baseline.h"
#include "bench_field.h"
#include "heap_meter.h"
#include "korvel.h"
#include "platform/platform.h"
#include "stapi_sim.h"

namespace bench {
namespace {

// Room for the survey text of a full field: 24 + 1 + 10 + 1 characters a tag.
std::vector<char> output(65535 * 40);

double ThreadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Wall, CPU and virtual reader time of one run of an operation.
struct Cost {
    double wall = 0;
    double cpu = 0;
    double reader = 0;
    double Time() const { return wall + reader; }
    Cost& operator+=(const Cost& other) {
        wall += other.wall;
        cpu += other.cpu;
        reader += other.reader;
        return *this;
    }
};

Cost Measure(const std::function<void()>& operation) {
    const std::uint64_t reader_before = stsim_latency_spent_us();
    const double cpu_before = ThreadCpuSeconds();
    const auto wall_before = std::chrono::steady_clock::now();
    operation();
    const auto wall_after = std::chrono::steady_clock::now();
    Cost cost;
    cost.cpu = ThreadCpuSeconds() - cpu_before;
    cost.wall = std::chrono::duration<double>(wall_after - wall_before).count();
    cost.reader = static_cast<double>(stsim_latency_spent_us() - reader_before) * 1e-6;
    return cost;
}

void Fail(benchmark::State& state, const char* what) { state.SkipWithError(what); }

// Runs library and baseline alternately, so that both see the same caches and clock speed.
void SideBySide(benchmark::State& state, const std::function<bool()>& library,
                const std::function<bool()>& baseline) {
    const auto tags = static_cast<std::uint32_t>(state.range(0));
    UseField(tags, state.range(1) != 0 ? Profile::REALISTIC : Profile::ZERO);
    Cost library_total;
    Cost baseline_total;
    for (auto _ : state) {
        bool library_ok = false;
        bool baseline_ok = false;
        const Cost library_cost = Measure([&] { library_ok = library(); });
        const Cost baseline_cost = Measure([&] { baseline_ok = baseline(); });
        if (!library_ok || !baseline_ok) {
            Fail(state, library_ok ? "the baseline failed" : "the library operation failed");
            return;
        }
        state.SetIterationTime(library_cost.Time());
        library_total += library_cost;
        baseline_total += baseline_cost;
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["base_ms"] = baseline_total.Time() / runs * 1e3;
    state.counters["ratio"] = library_total.Time() / baseline_total.Time();
    state.counters["cpu_ns_tag"] = library_total.cpu / runs / tags * 1e9;
    state.counters["own_ns_tag"] = (library_total.cpu - baseline_total.cpu) / runs / tags * 1e9;
}

// The wanted tag is the last one in the list, so that both walk the whole field.
void BM_CheckTag(benchmark::State& state) {
    const std::string wanted = IdText(static_cast<std::uint32_t>(state.range(0) - 1));
    SideBySide(
        state,
        [&] {
            output[0] = '\0';
            return CheckTag(wanted.c_str(), output.data()) == 1;
        },
        [&] { return BaselineCheckTag(FirstReader(), wanted.c_str()) == 1; });
}

void BM_SignTag(benchmark::State& state) {
    const auto last = static_cast<std::uint32_t>(state.range(0) - 1);
    const std::string wanted = IdText(last);
    std::uint8_t id[12];
    std::uint8_t record[4];
    IdBytes(last, id);
    SignRecordFor(id, record);
    SideBySide(
        state, [&] { return SignTag(wanted.c_str()) == 1; },
        [&] { return BaselineSignTag(FirstReader(), wanted.c_str(), record) == 1; });
}

// One survey attempt; the pause after it is replaced by a no-op in this program.
void BM_ReadTags(benchmark::State& state) {
    const auto tags = static_cast<int>(state.range(0));
    SideBySide(
        state,
        [&] {
            output[0] = '\0';
            return ReadTags(output.data(), 1) == 1 && output[0] != '\0';
        },
        [&] { return BaselineSurveyAttempt(FirstReader()) == tags; });
}

void FieldSizes(benchmark::internal::Benchmark* benchmark, int realistic) {
    benchmark->ArgNames({"tags", "realistic"});
    for (int tags : {1, 10, 100, 1000, 10000, 65535}) {
        benchmark->Args({tags, realistic});
    }
    benchmark->UseManualTime()->Unit(benchmark::kMillisecond);
}

// Zero delay shows CPU time alone, which other programs on the machine disturb: the median of
// three runs is reported. With realistic delays the reader's time dominates; one run does.
void ZeroDelay(benchmark::internal::Benchmark* benchmark) {
    FieldSizes(benchmark, 0);
    benchmark->Repetitions(3)->ReportAggregatesOnly(true);
}
void Realistic(benchmark::internal::Benchmark* benchmark) { FieldSizes(benchmark, 1); }

BENCHMARK(BM_CheckTag)->Apply(ZeroDelay);
BENCHMARK(BM_SignTag)->Apply(ZeroDelay);
BENCHMARK(BM_ReadTags)->Apply(ZeroDelay);
BENCHMARK(BM_CheckTag)->Apply(Realistic);
BENCHMARK(BM_SignTag)->Apply(Realistic);
BENCHMARK(BM_ReadTags)->Apply(Realistic);

// Peak heap of one survey attempt over a full field: the library's, the baseline's (which is
// the simulator's alone) and the difference, the library's own.
void BM_ReadTagsPeakHeap(benchmark::State& state) {
    UseField(static_cast<std::uint32_t>(state.range(0)), Profile::ZERO);
    std::size_t library_peak = 0;
    std::size_t baseline_peak = 0;
    // The simulator keeps what was given back for a while; once that store is full, each
    // survey gives back as much of it as it adds, and the two peaks compare like for like.
    for (int warm_up = 0; warm_up < 2; ++warm_up) {
        BaselineSurveyAttempt(FirstReader());
    }
    for (auto _ : state) {
        output[0] = '\0';
        ResetHeapPeak();
        ReadTags(output.data(), 1);
        library_peak = HeapPeakAboveStart();
        ResetHeapPeak();
        BaselineSurveyAttempt(FirstReader());
        baseline_peak = HeapPeakAboveStart();
    }
    constexpr double MIB = 1024.0 * 1024.0;
    state.counters["lib_MiB"] = static_cast<double>(library_peak) / MIB;
    state.counters["base_MiB"] = static_cast<double>(baseline_peak) / MIB;
    state.counters["own_MiB"] =
        (static_cast<double>(library_peak) - static_cast<double>(baseline_peak)) / MIB;
}
BENCHMARK(BM_ReadTagsPeakHeap)
    ->ArgName("tags")
    ->Arg(65535)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// A field file of 100000 tags, each with a sign record in its memory, loaded by the simulator.
void BM_FieldFileLoad(benchmark::State& state) {
    const auto tags = static_cast<std::uint32_t>(state.range(0));
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("korvel_bench_field_" + std::to_string(getpid()));
    {
        std::ofstream file(path);
        for (std::uint32_t index = 0; index < tags; ++index) {
            std::uint8_t id[12];
            std::uint8_t record[4];
            IdBytes(index, id);
            SignRecordFor(id, record);
            char memory[64];
            std::snprintf(memory, sizeof memory, " memory %02X%02X %02X%02X 0000 0000\n", record[0],
                          record[1], record[2], record[3]);
            file << "tag " << IdText(index) << memory;
        }
    }
    DropField();
    for (auto _ : state) {
        char error[256] = "";
        if (stsim_load_field(path.c_str(), error, sizeof error) != 1) {
            state.SkipWithError(error);
            break;
        }
    }
    std::filesystem::remove(path);
    stsim_reset();
}
BENCHMARK(BM_FieldFileLoad)->ArgName("tags")->Arg(100000)->Unit(benchmark::kMillisecond);

// Writes what the reporter prints to a file descriptor of its own: standard output carries the
// library's log lines, which go to /dev/null.
class DescriptorBuffer : public std::streambuf {
  public:
    explicit DescriptorBuffer(int descriptor) : descriptor_(descriptor) {}

  protected:
    int overflow(int character) override {
        if (character == traits_type::eof()) {
            return 0;
        }
        const char c = static_cast<char>(character);
        return xsputn(&c, 1) == 1 ? character : traits_type::eof();
    }
    std::streamsize xsputn(const char* text, std::streamsize size) override {
        std::streamsize written = 0;
        while (written < size) {
            const ssize_t n =
                write(descriptor_, text + written, static_cast<size_t>(size - written));
            if (n <= 0) {
                break;
            }
            written += n;
        }
        return written;
    }

  private:
    int descriptor_;
};

void NoPause(std::uint32_t) {}

}  // namespace
}  // namespace bench

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::AddCustomContext("korvel_build_type", KORVEL_BENCH_BUILD_TYPE);
    // With TZ unset, glibc's mktime checks /etc/localtime with a stat call every time, some
    // microseconds, and SignTag, CheckTag and each survey attempt make one mktime. Unset, TZ
    // is set to the zone glibc would use anyway, so that the library's own cost is measured;
    // the library still calls mktime every time and follows any change of TZ.
    if (std::getenv("TZ") == nullptr) {
        setenv("TZ", ":/etc/localtime", 1);
        benchmark::AddCustomContext("TZ", ":/etc/localtime (set by korvel_bench: it was unset)");
    } else {
        benchmark::AddCustomContext("TZ", std::getenv("TZ"));
    }
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    const int report = dup(STDOUT_FILENO);
    if (report < 0 || std::freopen("/dev/null", "w", stdout) == nullptr) {
        std::perror("korvel_bench: standard output");
        return 2;
    }
    bench::DescriptorBuffer report_buffer(report);
    std::ostream report_stream(&report_buffer);
    korvel::platform::SetSleeper(bench::NoPause);

    benchmark::ConsoleReporter console(isatty(report) != 0
                                           ? benchmark::ConsoleReporter::OO_ColorTabular
                                           : benchmark::ConsoleReporter::OO_Tabular);
    console.SetOutputStream(&report_stream);
    console.SetErrorStream(&report_stream);
    benchmark::RunSpecifiedBenchmarks(&console);
    benchmark::Shutdown();
    bench::DropField();
    return 0;
}

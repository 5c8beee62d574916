// What a short-lived process pays to turn a family name into a font file: fontconfig's start-up
// and look-up (the baseline), against the name cache read and checked as a new process reads it.
// The ratio counter of BM_CacheAgainstFontconfig is the cache's time over fontconfig's, both
// timed alternately in the same iterations.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "platform/gdiplus/font_source_p.h"

namespace {

using charart::gdiplus::ForgetResolvedFamilies;
using charart::gdiplus::LastResolvedBy;
using charart::gdiplus::ResolvedBy;
using charart::gdiplus::ResolveFamily;
using charart::gdiplus::ResolveFamilyWithFontconfig;

constexpr const char* kName = "宋体";

// A cache file of this run's own, filled once through fontconfig.
class CacheFile {
public:
    CacheFile() : path_("/tmp/charart-font-names-bench-" + std::to_string(getpid())) {
        charart::gdiplus::SetFontNameCacheFile(path_);
        ResolveFamily(kName);
    }
    ~CacheFile() {
        charart::gdiplus::SetFontNameCacheFile({});
        std::remove(path_.c_str());
    }

private:
    std::string path_;
};

// Resolves as a new process does: nothing remembered but the file.
bool ResolveCold() {
    ForgetResolvedFamilies();
    const auto found = ResolveFamily(kName);
    benchmark::DoNotOptimize(found);
    return LastResolvedBy() == ResolvedBy::CacheFile;
}

void BM_FontconfigStartAndLookUp(benchmark::State& state) {
    for (auto _ : state) {
        auto found = ResolveFamilyWithFontconfig(kName);
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_FontconfigStartAndLookUp)->Unit(benchmark::kMicrosecond);

void BM_NameCacheReadAndCheck(benchmark::State& state) {
    CacheFile cache;
    for (auto _ : state) {
        if (!ResolveCold()) {
            state.SkipWithError("the cache file did not answer");
            return;
        }
    }
}
BENCHMARK(BM_NameCacheReadAndCheck)->Unit(benchmark::kMicrosecond);

void BM_CacheAgainstFontconfig(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    CacheFile cache;
    Clock::duration cached{}, direct{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        const bool hit = ResolveCold();
        const auto t1 = Clock::now();
        auto found = ResolveFamilyWithFontconfig(kName);
        benchmark::DoNotOptimize(found);
        const auto t2 = Clock::now();
        if (!hit) {
            state.SkipWithError("the cache file did not answer");
            return;
        }
        cached += t1 - t0;
        direct += t2 - t1;
    }
    state.counters["ratio"] = std::chrono::duration<double>(cached).count() /
                              std::chrono::duration<double>(direct).count();
    state.counters["cache_us"] =
        benchmark::Counter(std::chrono::duration<double, std::micro>(cached).count(),
                           benchmark::Counter::kAvgIterations);
    state.counters["fontconfig_us"] =
        benchmark::Counter(std::chrono::duration<double, std::micro>(direct).count(),
                           benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_CacheAgainstFontconfig)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

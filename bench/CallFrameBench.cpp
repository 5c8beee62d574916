// What the frame of a flat call costs: GdipGetSolidFillColor on a live brush against a bare
// function call that does the same work, at one and two threads (each thread on its own brush,
// so any slowdown at two threads is contention in the frame itself).
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/gdiplus/gdiplus.h"

using namespace Gdiplus;
using namespace Gdiplus::DllExports;

namespace {

struct Fill {
    ARGB color;
};

[[gnu::noinline]] Status BareGetColor(const Fill* fill, ARGB* color) {
    if (!fill || !color)
        return InvalidParameter;
    *color = fill->color;
    return Ok;
}

void BareCall(benchmark::State& state) {
    Fill fill{0xFF336699};
    ARGB color = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(BareGetColor(&fill, &color));
        benchmark::DoNotOptimize(color);
    }
}
BENCHMARK(BareCall)->Threads(1)->Threads(2)->UseRealTime();

void FlatCall(benchmark::State& state) {
    GpSolidFill* brush = nullptr;
    if (GdipCreateSolidFill(0xFF336699, &brush) != Ok) {
        state.SkipWithError("no brush");
        return;
    }
    ARGB color = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(GdipGetSolidFillColor(brush, &color));
        benchmark::DoNotOptimize(color);
    }
    GdipDeleteBrush(brush);
}
BENCHMARK(FlatCall)->Threads(1)->Threads(2)->UseRealTime();

// Both threads on one brush: the frame answers ObjectBusy to whichever call collides instead
// of waiting, so this measures the price of the collision, not a lock.
GpSolidFill* g_shared = nullptr;

void FlatCallOnOneSharedBrush(benchmark::State& state) {
    if (state.thread_index() == 0)
        GdipCreateSolidFill(0xFF336699, &g_shared);
    ARGB color = 0;
    int64_t busy = 0;
    for (auto _ : state) {
        if (GdipGetSolidFillColor(g_shared, &color) == ObjectBusy)
            ++busy;
        benchmark::DoNotOptimize(color);
    }
    state.counters["busy"] = benchmark::Counter(static_cast<double>(busy),
                                                benchmark::Counter::kAvgIterations);
}
BENCHMARK(FlatCallOnOneSharedBrush)->Threads(2)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    GdiplusStartupInput input;
    ULONG_PTR token = 0;
    if (GdiplusStartup(&token, &input, nullptr) != Ok)
        return 1;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    GdiplusShutdown(token);
    return 0;
}

// Converting a 2000 x 1000 ARGB bitmap into other pixel formats through LockBits, against a lock
// in its own format whose rows are copied out, in the same run: what each conversion costs
// beyond moving the bytes.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/gdiplus/gdiplus.h"

using namespace Gdiplus;
using namespace Gdiplus::DllExports;

namespace {

constexpr INT kWidth = 2000, kHeight = 1000;

class Session {
public:
    Session() {
        GdiplusStartupInput input;
        GdiplusStartup(&token_, &input, nullptr);
        GdipCreateBitmapFromScan0(kWidth, kHeight, 0, PixelFormat32bppARGB, nullptr, &bitmap_);
        BitmapData data{};
        GdipBitmapLockBits(bitmap_, nullptr, ImageLockModeWrite, PixelFormat32bppARGB, &data);
        // Smooth gradients with some noise, as photographs have: many colours, long runs of
        // none.
        uint32_t seed = 7;
        for (INT y = 0; y < kHeight; ++y) {
            auto* row = static_cast<uint32_t*>(data.Scan0) + static_cast<size_t>(y) * kWidth;
            for (INT x = 0; x < kWidth; ++x) {
                seed = seed * 1103515245u + 12345u;
                const uint32_t noise = (seed >> 16) & 7;
                row[x] = 0xFF000000u | ((x / 8 + noise) & 0xFF) << 16 |
                         ((y / 4 + noise) & 0xFF) << 8 | ((x + y) / 12 & 0xFF);
            }
        }
        GdipBitmapUnlockBits(bitmap_, &data);
    }
    ~Session() {
        GdipDisposeImage(bitmap_);
        GdiplusShutdown(token_);
    }
    GpBitmap* Bitmap() const { return bitmap_; }

private:
    ULONG_PTR token_ = 0;
    GpBitmap* bitmap_ = nullptr;
};

Session& TheSession() {
    static Session session;
    return session;
}

void LockAs(benchmark::State& state, PixelFormat format) {
    GpBitmap* bitmap = TheSession().Bitmap();
    std::vector<uint8_t> copy(static_cast<size_t>(kWidth) * kHeight * 8);
    for (auto _ : state) {
        BitmapData data{};
        GdipBitmapLockBits(bitmap, nullptr, ImageLockModeRead, format, &data);
        const size_t rowBytes = static_cast<size_t>(kWidth) * ((format >> 8) & 0xFF) / 8;
        for (UINT y = 0; y < data.Height; ++y)
            std::memcpy(copy.data() + y * rowBytes,
                        static_cast<const uint8_t*>(data.Scan0) + y * data.Stride, rowBytes);
        GdipBitmapUnlockBits(bitmap, &data);
        benchmark::DoNotOptimize(copy.data());
    }
}

void OwnFormatCopied(benchmark::State& state) {
    LockAs(state, PixelFormat32bppARGB);
}
BENCHMARK(OwnFormatCopied)->Unit(benchmark::kMillisecond);

void To24bppRgb(benchmark::State& state) {
    LockAs(state, PixelFormat24bppRGB);
}
BENCHMARK(To24bppRgb)->Unit(benchmark::kMillisecond);

void To32bppPargb(benchmark::State& state) {
    LockAs(state, PixelFormat32bppPARGB);
}
BENCHMARK(To32bppPargb)->Unit(benchmark::kMillisecond);

void To16bppRgb565(benchmark::State& state) {
    LockAs(state, PixelFormat16bppRGB565);
}
BENCHMARK(To16bppRgb565)->Unit(benchmark::kMillisecond);

void To64bppArgb(benchmark::State& state) {
    LockAs(state, PixelFormat64bppARGB);
}
BENCHMARK(To64bppArgb)->Unit(benchmark::kMillisecond);

void To8bppIndexed(benchmark::State& state) {
    LockAs(state, PixelFormat8bppIndexed);
}
BENCHMARK(To8bppIndexed)->Unit(benchmark::kMillisecond);

void To1bppIndexed(benchmark::State& state) {
    LockAs(state, PixelFormat1bppIndexed);
}
BENCHMARK(To1bppIndexed)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

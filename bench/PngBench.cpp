// PNG encoding and decoding of a 2000 x 1000 ARGB bitmap through the flat API, against libpng
// called directly on the same pixels in the same run, and bulk pixel reads: GetPixel over the
// whole bitmap against one LockBits.
#include <benchmark/benchmark.h>
#include <png.h>

#include <cstdint>
#include <vector>

#include "platform/gdiplus/gdiplus.h"

using namespace Gdiplus;
using namespace Gdiplus::DllExports;

namespace {

constexpr INT kWidth = 2000, kHeight = 1000;
constexpr CLSID kPngEncoder = {
    0x557CF406, 0x1A04, 0x11D3, {0x9A, 0x73, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};

// Mostly transparent with bands of opaque and half-transparent ink, as rendered text is.
std::vector<uint32_t> Picture() {
    std::vector<uint32_t> pixels(static_cast<size_t>(kWidth) * kHeight, 0);
    uint32_t seed = 7;
    for (INT y = 0; y < kHeight; ++y)
        for (INT x = 0; x < kWidth; ++x) {
            seed = seed * 1103515245u + 12345u;
            if ((y / 16) % 3 == 1 && (seed >> 16) % 4 != 0)
                pixels[static_cast<size_t>(y) * kWidth + x] =
                    (seed >> 20) % 2 ? 0xFF000000 : 0x80000000;
        }
    return pixels;
}

class Session {
public:
    Session() {
        GdiplusStartupInput input;
        GdiplusStartup(&token_, &input, nullptr);
        pixels_ = Picture();
        GdipCreateBitmapFromScan0(kWidth, kHeight, 0, PixelFormat32bppARGB, nullptr, &bitmap_);
        BitmapData data{};
        GdipBitmapLockBits(bitmap_, nullptr, ImageLockModeWrite, PixelFormat32bppARGB, &data);
        for (INT y = 0; y < kHeight; ++y)
            std::copy_n(
                pixels_.data() + static_cast<size_t>(y) * kWidth, kWidth,
                static_cast<uint32_t*>(data.Scan0) + static_cast<size_t>(y) * data.Stride / 4);
        GdipBitmapUnlockBits(bitmap_, &data);
    }
    ~Session() {
        GdipDisposeImage(bitmap_);
        GdiplusShutdown(token_);
    }
    GpBitmap* Bitmap() const { return bitmap_; }
    const std::vector<uint32_t>& Pixels() const { return pixels_; }

private:
    ULONG_PTR token_ = 0;
    GpBitmap* bitmap_ = nullptr;
    std::vector<uint32_t> pixels_;
};

Session& TheSession() {
    static Session session;
    return session;
}

std::vector<uint8_t> EncodeWithFlatApi() {
    IStream* stream = nullptr;
    CreateStreamOnHGlobal(nullptr, TRUE, &stream);
    GdipSaveImageToStream(TheSession().Bitmap(), stream, &kPngEncoder, nullptr);
    STATSTG stat{};
    stream->Stat(&stat, STATFLAG_NONAME);
    HGLOBAL block = nullptr;
    GetHGlobalFromStream(stream, &block);
    const auto* first = static_cast<const uint8_t*>(GlobalLock(block));
    std::vector<uint8_t> bytes(first, first + stat.cbSize.QuadPart);
    GlobalUnlock(block);
    stream->Release();
    return bytes;
}

void Append(png_structp png, png_bytep data, size_t length) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

void Consume(png_structp png, png_bytep data, size_t length) {
    auto* in = static_cast<const uint8_t**>(png_get_io_ptr(png));
    std::copy_n(*in, length, data);
    *in += length;
}

void FlatEncode(benchmark::State& state) {
    size_t size = 0;
    for (auto _ : state) {
        const std::vector<uint8_t> bytes = EncodeWithFlatApi();
        size = bytes.size();
        benchmark::DoNotOptimize(bytes.data());
    }
    state.counters["bytes"] = static_cast<double>(size);
}
BENCHMARK(FlatEncode)->Unit(benchmark::kMillisecond);

void LibpngEncode(benchmark::State& state) {
    const std::vector<uint32_t>& pixels = TheSession().Pixels();
    std::vector<png_bytep> rows(kHeight);
    for (INT y = 0; y < kHeight; ++y)
        rows[y] = reinterpret_cast<png_bytep>(const_cast<uint32_t*>(pixels.data()) +
                                              static_cast<size_t>(y) * kWidth);
    size_t size = 0;
    for (auto _ : state) {
        std::vector<uint8_t> out;
        png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        png_set_write_fn(png, &out, Append, nullptr);
        png_set_IHDR(png, info, kWidth, kHeight, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        png_set_bgr(png);
        png_write_image(png, rows.data());
        png_write_end(png, nullptr);
        png_destroy_write_struct(&png, &info);
        size = out.size();
        benchmark::DoNotOptimize(out);
    }
    state.counters["bytes"] = static_cast<double>(size);
}
BENCHMARK(LibpngEncode)->Unit(benchmark::kMillisecond);

void FlatDecode(benchmark::State& state) {
    const std::vector<uint8_t> bytes = EncodeWithFlatApi();
    IStream* stream = nullptr;
    CreateStreamOnHGlobal(nullptr, TRUE, &stream);
    stream->Write(bytes.data(), static_cast<ULONG>(bytes.size()), nullptr);
    for (auto _ : state) {
        LARGE_INTEGER zero{};
        stream->Seek(zero, STREAM_SEEK_SET, nullptr);
        GpBitmap* bitmap = nullptr;
        if (GdipCreateBitmapFromStream(stream, &bitmap) != Ok) {
            state.SkipWithError("decoding failed");
            break;
        }
        GdipDisposeImage(bitmap);
    }
    stream->Release();
}
BENCHMARK(FlatDecode)->Unit(benchmark::kMillisecond);

void LibpngDecode(benchmark::State& state) {
    const std::vector<uint8_t> bytes = EncodeWithFlatApi();
    std::vector<uint32_t> pixels(static_cast<size_t>(kWidth) * kHeight);
    std::vector<png_bytep> rows(kHeight);
    for (INT y = 0; y < kHeight; ++y)
        rows[y] = reinterpret_cast<png_bytep>(pixels.data() + static_cast<size_t>(y) * kWidth);
    for (auto _ : state) {
        const uint8_t* cursor = bytes.data();
        png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        png_set_read_fn(png, &cursor, Consume);
        png_read_info(png, info);
        // Whatever layout the encoder chose, the rows come out as the decoder's do: BGRA.
        png_set_expand(png);
        png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
        png_set_bgr(png);
        png_read_update_info(png, info);
        png_read_image(png, rows.data());
        png_destroy_read_struct(&png, &info, nullptr);
        benchmark::DoNotOptimize(pixels);
    }
}
BENCHMARK(LibpngDecode)->Unit(benchmark::kMillisecond);

void GetPixelOverTheBitmap(benchmark::State& state) {
    GpBitmap* bitmap = TheSession().Bitmap();
    for (auto _ : state) {
        uint64_t inked = 0;
        for (INT y = 0; y < kHeight; ++y)
            for (INT x = 0; x < kWidth; ++x) {
                ARGB color = 0;
                GdipBitmapGetPixel(bitmap, x, y, &color);
                inked += color != 0;
            }
        benchmark::DoNotOptimize(inked);
    }
}
BENCHMARK(GetPixelOverTheBitmap)->Unit(benchmark::kMillisecond);

void LockBitsOverTheBitmap(benchmark::State& state) {
    GpBitmap* bitmap = TheSession().Bitmap();
    for (auto _ : state) {
        BitmapData data{};
        GdipBitmapLockBits(bitmap, nullptr, ImageLockModeRead, PixelFormat32bppARGB, &data);
        uint64_t inked = 0;
        for (UINT y = 0; y < data.Height; ++y) {
            const auto* row = static_cast<const uint32_t*>(data.Scan0) + y * (data.Stride / 4);
            for (UINT x = 0; x < data.Width; ++x)
                inked += row[x] != 0;
        }
        GdipBitmapUnlockBits(bitmap, &data);
        benchmark::DoNotOptimize(inked);
    }
}
BENCHMARK(LockBitsOverTheBitmap)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

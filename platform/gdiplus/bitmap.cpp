#include "platform/gdiplus/bitmap_p.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <new>

#include <sys/mman.h>

using namespace Gdiplus;

namespace charart::gdiplus {

namespace {

// Distinguishes one lock from the next, so that UnlockBits refuses a record of an older lock.
std::atomic<ULONG_PTR> g_lockSerial{0};

bool WholeBytes(const PixelFormatCodec& codec) {
    return codec.bitsPerPixel % 8 == 0;
}

size_t PixelOffset(const PixelFormatCodec& codec, int x) {
    return static_cast<size_t>(x) * static_cast<size_t>(codec.bitsPerPixel / 8);
}

}  // namespace

void CopyPixels(const uint8_t* src, ptrdiff_t srcStride, const PixelFormatCodec& srcCodec, int srcX,
                uint8_t* dst, ptrdiff_t dstStride, const PixelFormatCodec& dstCodec, int dstX,
                int width, int height) {
    if (width <= 0 || height <= 0)
        return;
    if (&srcCodec == &dstCodec && WholeBytes(srcCodec)) {
        const size_t bytes = PixelOffset(srcCodec, width);
        for (int y = 0; y < height; ++y)
            std::memmove(dst + y * dstStride + PixelOffset(dstCodec, dstX),
                         src + y * srcStride + PixelOffset(srcCodec, srcX), bytes);
        return;
    }
    std::vector<uint32_t> argb(static_cast<size_t>(width));
    for (int y = 0; y < height; ++y) {
        srcCodec.toArgb(src + y * srcStride, srcX, width, argb.data());
        dstCodec.fromArgb(argb.data(), width, dst + y * dstStride, dstX);
    }
}

Bitmap::Bitmap(UINT width, UINT height, INT stride, const PixelFormatCodec& codec, uint8_t* scan0,
               Bytes owned)
    : width_(width),
      height_(height),
      stride_(stride),
      codec_(&codec),
      scan0_(scan0),
      owned_(std::move(owned)),
      rawFormat_(ImageFormatMemoryBMP) {}

Bitmap::~Bitmap() = default;

Status Bitmap::Validate(INT width, INT height, PixelFormat format, const PixelFormatCodec** codec) {
    if (width <= 0 || height <= 0)
        return InvalidParameter;
    *codec = FindPixelFormatCodec(format);
    if (!*codec)
        return IsPublishedPixelFormat(format) ? NotImplemented : InvalidParameter;
    return Ok;
}

// Large blocks are mapped straight from the kernel's zero pages: a 2000 x 1000 canvas then costs
// only the pages that drawing touches. From the heap, calloc would clear every byte each time,
// since the allocator keeps freed large blocks for reuse.
constexpr size_t kMappedPixelBytes = size_t{1} << 20;

Bitmap::Bytes Bitmap::Zeroed(size_t size) {
    if (size >= kMappedPixelBytes) {
        void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED)
            return Bytes(nullptr, FreeBytes{});
        return Bytes(static_cast<uint8_t*>(p), FreeBytes{size});
    }
    return Bytes(static_cast<uint8_t*>(std::calloc(size ? size : 1, 1)), FreeBytes{});
}

void Bitmap::FreeBytes::operator()(uint8_t* p) const {
    if (mappedBytes)
        munmap(p, mappedBytes);
    else
        std::free(p);
}

Status Bitmap::Create(INT width, INT height, PixelFormat format, std::unique_ptr<Bitmap>& out) {
    const PixelFormatCodec* codec = nullptr;
    if (const Status status = Validate(width, height, format, &codec); status != Ok)
        return status;
    // Rows padded to whole 32-bit words, as GDI+ lays out the bitmaps it allocates.
    const uint64_t stride = (RowBytes(format, static_cast<uint32_t>(width)) + 3) & ~uint64_t{3};
    if (stride > kMaxPixelBytes || stride * static_cast<uint64_t>(height) > kMaxPixelBytes)
        return OutOfMemory;
    Bytes pixels = Zeroed(static_cast<size_t>(stride * static_cast<uint64_t>(height)));
    if (!pixels)
        return OutOfMemory;
    uint8_t* scan0 = pixels.get();
    out.reset(new Bitmap(static_cast<UINT>(width), static_cast<UINT>(height),
                         static_cast<INT>(stride), *codec, scan0, std::move(pixels)));
    return Ok;
}

Status Bitmap::CreateOver(INT width, INT height, INT stride, PixelFormat format, BYTE* scan0,
                          std::unique_ptr<Bitmap>& out) {
    const PixelFormatCodec* codec = nullptr;
    if (const Status status = Validate(width, height, format, &codec); status != Ok)
        return status;
    if (!scan0)
        return InvalidParameter;
    const uint64_t rowBytes = RowBytes(format, static_cast<uint32_t>(width));
    const uint64_t magnitude = stride < 0 ? 0 - static_cast<int64_t>(stride) : stride;
    // Rows that overlap would make one pixel two; the caller's memory is whatever it is.
    if (magnitude < rowBytes)
        return InvalidParameter;
    out.reset(new Bitmap(static_cast<UINT>(width), static_cast<UINT>(height), stride, *codec, scan0,
                         nullptr));
    return Ok;
}

bool Bitmap::Contains(const Rect& rect) const {
    if (rect.X < 0 || rect.Y < 0 || rect.Width <= 0 || rect.Height <= 0)
        return false;
    return static_cast<int64_t>(rect.X) + rect.Width <= width_ &&
           static_cast<int64_t>(rect.Y) + rect.Height <= height_;
}

ARGB Bitmap::GetPixel(UINT x, UINT y) const {
    ARGB color = 0;
    codec_->toArgb(Row(y), static_cast<int>(x), 1, &color);
    return color;
}

void Bitmap::SetPixel(UINT x, UINT y, ARGB color) {
    codec_->fromArgb(&color, 1, Row(y), static_cast<int>(x));
}

PremultipliedArea Bitmap::ReadPremultiplied(const Rect& area) const {
    PremultipliedArea result;
    result.area_ = area;
    const size_t count = static_cast<size_t>(area.Width) * static_cast<size_t>(area.Height);
    result.pixels_.resize(count);
    uint32_t* words = result.pixels_.data();
    for (int y = 0; y < area.Height; ++y) {
        uint32_t* row = words + static_cast<size_t>(y) * area.Width;
        codec_->toArgb(Row(static_cast<UINT>(area.Y + y)), area.X, area.Width, row);
        for (int x = 0; x < area.Width; ++x)
            row[x] = Premultiply(row[x]);
    }
    result.original_ = result.pixels_;
    return result;
}

void Bitmap::WritePremultiplied(const PremultipliedArea& area) {
    const Rect& rect = area.area_;
    for (int y = 0; y < rect.Height; ++y) {
        const size_t first = static_cast<size_t>(y) * rect.Width;
        uint8_t* row = Row(static_cast<UINT>(rect.Y + y));
        for (int x = 0; x < rect.Width; ++x) {
            const uint32_t word = area.pixels_[first + x];
            if (word == area.original_[first + x])
                continue;
            const uint32_t argb = Unpremultiply(word);
            codec_->fromArgb(&argb, 1, row, rect.X + x);
        }
    }
}

Status Bitmap::LockBits(const Rect* rect, UINT flags, PixelFormat format, BitmapData* data) {
    if (!data)
        return InvalidParameter;
    const UINT known = ImageLockModeRead | ImageLockModeWrite | ImageLockModeUserInputBuf;
    if ((flags & ~known) != 0 || (flags & (ImageLockModeRead | ImageLockModeWrite)) == 0)
        return InvalidParameter;
    const Rect area =
        rect ? *rect : Rect{0, 0, static_cast<INT>(width_), static_cast<INT>(height_)};
    if (!Contains(area))
        return InvalidParameter;
    const PixelFormatCodec* codec = FindPixelFormatCodec(format);
    if (!codec)
        return IsPublishedPixelFormat(format) ? NotImplemented : InvalidParameter;
    if (lock_.active)
        return WrongState;

    const uint64_t rowBytes = RowBytes(format, static_cast<uint32_t>(area.Width));
    const bool userBuffer = (flags & ImageLockModeUserInputBuf) != 0;
    LockState lock;
    lock.rect = area;
    lock.flags = flags;
    lock.codec = codec;
    if (userBuffer) {
        const INT stride = data->Stride;
        const uint64_t magnitude = stride < 0 ? 0 - static_cast<int64_t>(stride) : stride;
        if (!data->Scan0 || magnitude < rowBytes)
            return InvalidParameter;
        lock.scan0 = static_cast<uint8_t*>(data->Scan0);
        lock.stride = stride;
    } else if (codec == codec_ && WholeBytes(*codec)) {
        // The caller works on the bitmap's own rows.
        lock.scan0 = Row(static_cast<UINT>(area.Y)) + PixelOffset(*codec, area.X);
        lock.stride = stride_;
    } else {
        const uint64_t stride = (rowBytes + 3) & ~uint64_t{3};
        if (stride * static_cast<uint64_t>(area.Height) > kMaxPixelBytes)
            return OutOfMemory;
        lock.buffer = Zeroed(static_cast<size_t>(stride * static_cast<uint64_t>(area.Height)));
        if (!lock.buffer)
            return OutOfMemory;
        lock.scan0 = lock.buffer.get();
        lock.stride = static_cast<INT>(stride);
    }

    const bool direct = !userBuffer && !lock.buffer;
    if (!direct && (flags & ImageLockModeRead)) {
        CopyPixels(Row(static_cast<UINT>(area.Y)), stride_, *codec_, area.X, lock.scan0,
                   lock.stride, *codec, 0, area.Width, area.Height);
        // A read-write lock in another format writes back only the pixels the caller changed,
        // so the conversion there and back loses nothing.
        if ((flags & ImageLockModeWrite) && codec != codec_ && WholeBytes(*codec)) {
            const size_t size = static_cast<size_t>(rowBytes) * area.Height;
            lock.original.reset(static_cast<uint8_t*>(std::malloc(size ? size : 1)));
            if (!lock.original)
                return OutOfMemory;
            for (int y = 0; y < area.Height; ++y)
                std::memcpy(lock.original.get() + y * rowBytes, lock.scan0 + y * lock.stride,
                            rowBytes);
        }
    }

    lock.serial = ++g_lockSerial;
    lock.active = true;
    data->Width = static_cast<UINT>(area.Width);
    data->Height = static_cast<UINT>(area.Height);
    data->Stride = lock.stride;
    data->PixelFormat = format;
    data->Scan0 = lock.scan0;
    data->Reserved = lock.serial;
    lock_ = std::move(lock);
    return Ok;
}

Status Bitmap::UnlockBits(BitmapData* data) {
    if (!data)
        return InvalidParameter;
    if (!lock_.active)
        return WrongState;
    if (data->Reserved != lock_.serial)
        return InvalidParameter;
    LockState lock = std::move(lock_);
    lock_ = LockState{};
    const bool direct = !(lock.flags & ImageLockModeUserInputBuf) && !lock.buffer;
    if (direct || !(lock.flags & ImageLockModeWrite))
        return Ok;

    const Rect& area = lock.rect;
    if (!lock.original) {
        CopyPixels(lock.scan0, lock.stride, *lock.codec, 0, Row(static_cast<UINT>(area.Y)), stride_,
                   *codec_, area.X, area.Width, area.Height);
        return Ok;
    }
    const size_t pixelBytes = static_cast<size_t>(lock.codec->bitsPerPixel / 8);
    const size_t rowBytes = pixelBytes * area.Width;
    for (int y = 0; y < area.Height; ++y) {
        const uint8_t* row = lock.scan0 + static_cast<ptrdiff_t>(y) * lock.stride;
        const uint8_t* original = lock.original.get() + y * rowBytes;
        for (int x = 0; x < area.Width; ++x) {
            if (std::memcmp(row + x * pixelBytes, original + x * pixelBytes, pixelBytes) == 0)
                continue;
            uint32_t argb = 0;
            lock.codec->toArgb(row, x, 1, &argb);
            codec_->fromArgb(&argb, 1, Row(static_cast<UINT>(area.Y + y)), area.X + x);
        }
    }
    return Ok;
}

Status Bitmap::CloneArea(const Rect& area, PixelFormat format, std::unique_ptr<Bitmap>& out) const {
    if (!Contains(area))
        return InvalidParameter;
    std::unique_ptr<Bitmap> clone;
    if (const Status status = Create(area.Width, area.Height, format, clone); status != Ok)
        return status;
    CopyPixels(Row(static_cast<UINT>(area.Y)), stride_, *codec_, area.X, clone->Row(0),
               clone->stride_, *clone->codec_, 0, area.Width, area.Height);
    out = std::move(clone);
    return Ok;
}

}  // namespace charart::gdiplus

// ---- flat functions ----

using namespace charart::gdiplus;

namespace {

// A float area to whole pixels, each value rounded to the nearest; false for values that are no
// pixel position at all.
bool RoundArea(REAL x, REAL y, REAL width, REAL height, Rect* area) {
    const REAL values[] = {x, y, width, height};
    INT rounded[4];
    for (int i = 0; i < 4; ++i) {
        const double v = std::floor(static_cast<double>(values[i]) + 0.5);
        if (!(v >= INT32_MIN && v <= INT32_MAX))
            return false;
        rounded[i] = static_cast<INT>(v);
    }
    *area = Rect{rounded[0], rounded[1], rounded[2], rounded[3]};
    return true;
}

Status CloneArea(const Rect& area, PixelFormat format, GpBitmap* srcBitmap, GpBitmap** dstBitmap) {
    return WithObject<Bitmap>(srcBitmap, [&](Bitmap& source) -> Status {
        if (!dstBitmap)
            return InvalidParameter;
        if (source.IsLocked())
            return WrongState;
        std::unique_ptr<Bitmap> clone;
        if (const Status status = source.CloneArea(area, format, clone); status != Ok)
            return status;
        return Register(std::move(clone), dstBitmap);
    });
}

}  // namespace

namespace Gdiplus::DllExports {

GpStatus GdipCreateBitmapFromScan0(INT width, INT height, INT stride, PixelFormat format,
                                   BYTE* scan0, GpBitmap** bitmap) {
    return CreateObject(bitmap, [&]() -> Made {
        std::unique_ptr<Bitmap> made;
        const Status status = scan0 ? Bitmap::CreateOver(width, height, stride, format, scan0, made)
                                    : Bitmap::Create(width, height, format, made);
        if (status != Ok)
            return status;
        return made;
    });
}

GpStatus GdipBitmapGetPixel(GpBitmap* bitmap, INT x, INT y, ARGB* color) {
    return WithObject<Bitmap>(bitmap, [&](Bitmap& found) -> Status {
        if (!color)
            return InvalidParameter;
        if (x < 0 || y < 0 || static_cast<UINT>(x) >= found.Width() ||
            static_cast<UINT>(y) >= found.Height())
            return InvalidParameter;
        if (found.IsLocked())
            return WrongState;
        *color = found.GetPixel(static_cast<UINT>(x), static_cast<UINT>(y));
        return Ok;
    });
}

GpStatus GdipBitmapSetPixel(GpBitmap* bitmap, INT x, INT y, ARGB color) {
    return WithObject<Bitmap>(bitmap, [&](Bitmap& found) -> Status {
        if (x < 0 || y < 0 || static_cast<UINT>(x) >= found.Width() ||
            static_cast<UINT>(y) >= found.Height())
            return InvalidParameter;
        if (found.IsLocked())
            return WrongState;
        found.SetPixel(static_cast<UINT>(x), static_cast<UINT>(y), color);
        return Ok;
    });
}

GpStatus GdipBitmapLockBits(GpBitmap* bitmap, const GpRect* rect, UINT flags, PixelFormat format,
                            BitmapData* lockedBitmapData) {
    return WithObject<Bitmap>(bitmap, [&](Bitmap& found) {
        return found.LockBits(rect, flags, format, lockedBitmapData);
    });
}

GpStatus GdipBitmapUnlockBits(GpBitmap* bitmap, BitmapData* lockedBitmapData) {
    return WithObject<Bitmap>(bitmap,
                              [&](Bitmap& found) { return found.UnlockBits(lockedBitmapData); });
}

GpStatus GdipCloneBitmapArea(REAL x, REAL y, REAL width, REAL height, PixelFormat format,
                             GpBitmap* srcBitmap, GpBitmap** dstBitmap) {
    Rect area{};
    if (!RoundArea(x, y, width, height, &area)) {
        // The handle is still judged first, as for every other argument.
        return CloneArea(Rect{-1, -1, 0, 0}, format, srcBitmap, dstBitmap);
    }
    return CloneArea(area, format, srcBitmap, dstBitmap);
}

GpStatus GdipCloneBitmapAreaI(INT x, INT y, INT width, INT height, PixelFormat format,
                              GpBitmap* srcBitmap, GpBitmap** dstBitmap) {
    return CloneArea(Rect{x, y, width, height}, format, srcBitmap, dstBitmap);
}

}  // namespace Gdiplus::DllExports

#include "platform/gdiplus/bitmap_p.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <new>

#include "platform/gdiplus/packed_indexes_p.h"
#include "platform/gdiplus/rotate_flip_p.h"
#include "platform/gdiplus/zeroed_pages_p.h"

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

// Copies pixel sx of one row to pixel dx of another row of the same format, bit for bit.
void CopyPixel(const uint8_t* src, int sx, uint8_t* dst, int dx, int bits) {
    if (bits % 8 == 0) {
        const size_t bytes = static_cast<size_t>(bits / 8);
        std::memcpy(dst + dx * bytes, src + sx * bytes, bytes);
        return;
    }
    SetPackedIndex(dst, bits, static_cast<size_t>(dx),
                   PackedIndex(src, bits, static_cast<size_t>(sx)));
}

bool SamePixel(const uint8_t* a, const uint8_t* b, int x, int bits) {
    if (bits % 8 == 0) {
        const size_t bytes = static_cast<size_t>(bits / 8);
        return std::memcmp(a + x * bytes, b + x * bytes, bytes) == 0;
    }
    return PackedIndex(a, bits, static_cast<size_t>(x)) ==
           PackedIndex(b, bits, static_cast<size_t>(x));
}

bool SameIndices(const Palette* a, const Palette* b) {
    return a == b || (a && b && *a == *b);
}

}  // namespace

DecodedFrames::DecodedFrames(GUID dimension, std::vector<std::unique_ptr<Bitmap>> frames)
    : dimension_(dimension), frames_(std::move(frames)) {}

DecodedFrames::~DecodedFrames() = default;

Status DecodedFrames::HandOver(GUID dimension, std::vector<std::unique_ptr<Bitmap>> frames,
                               std::unique_ptr<Bitmap>& out) {
    if (frames.size() == 1) {
        out = std::move(frames.front());
        return Ok;
    }
    auto all = std::make_shared<DecodedFrames>(dimension, std::move(frames));
    std::unique_ptr<Bitmap> first;
    if (const Status status = all->Decode(0, first); status != Ok)
        return status;
    first->SetFrames(std::move(all));
    out = std::move(first);
    return Ok;
}

Status DecodedFrames::Decode(UINT index, std::unique_ptr<Bitmap>& out) const {
    if (index >= frames_.size() || !frames_[index])
        return InvalidParameter;
    return frames_[index]->Clone(out);
}

void CopyPixels(const PixelRows& src, int srcX, const MutablePixelRows& dst, int dstX, int width,
                int height) {
    if (width <= 0 || height <= 0)
        return;
    const bool sameFormat =
        &src.codec == &dst.codec && (!src.codec.Indexed() || SameIndices(src.palette, dst.palette));
    if (sameFormat && WholeBytes(src.codec)) {
        const size_t bytes = PixelOffset(src.codec, width);
        for (int y = 0; y < height; ++y)
            std::memmove(dst.first + y * dst.stride + PixelOffset(dst.codec, dstX),
                         src.first + y * src.stride + PixelOffset(src.codec, srcX), bytes);
        return;
    }
    if (sameFormat) {
        for (int y = 0; y < height; ++y)
            CopyPackedIndexes(src.first + y * src.stride, static_cast<size_t>(srcX),
                              dst.first + y * dst.stride, static_cast<size_t>(dstX),
                              static_cast<size_t>(width), src.codec.bitsPerPixel);
        return;
    }
    std::vector<uint32_t> argb(static_cast<size_t>(width));
    for (int y = 0; y < height; ++y) {
        src.codec.toArgb(src.first + y * src.stride, srcX, width, argb.data(), src.palette);
        dst.codec.fromArgb(argb.data(), width, dst.first + y * dst.stride, dstX, dst.palette);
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
      rawFormat_(ImageFormatMemoryBMP),
      palette_(DefaultPalette(codec.format)) {}

Bitmap::~Bitmap() = default;

Status Bitmap::Validate(INT width, INT height, PixelFormat format, const PixelFormatCodec** codec) {
    if (width <= 0 || height <= 0)
        return InvalidParameter;
    *codec = FindPixelFormatCodec(format);
    if (!*codec)
        return IsPublishedPixelFormat(format) ? NotImplemented : InvalidParameter;
    return Ok;
}

// Large blocks come as zeroed pages (zeroed_pages_p.h). From the heap, calloc would clear every
// byte each time, since the allocator keeps freed large blocks for reuse.
constexpr size_t kMappedPixelBytes = size_t{1} << 20;

Bitmap::Bytes Bitmap::Zeroed(size_t size) {
    if (size >= kMappedPixelBytes) {
        uint8_t* p = MapZeroedPages(size);
        return Bytes(p, FreeBytes{p ? size : 0});
    }
    return Bytes(static_cast<uint8_t*>(std::calloc(size ? size : 1, 1)), FreeBytes{});
}

void Bitmap::FreeBytes::operator()(uint8_t* p) const {
    if (mappedBytes)
        UnmapZeroedPages(p, mappedBytes);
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
    codec_->toArgb(Row(y), static_cast<int>(x), 1, &color, &palette_);
    return color;
}

void Bitmap::SetPixel(UINT x, UINT y, ARGB color) {
    codec_->fromArgb(&color, 1, Row(y), static_cast<int>(x), &palette_);
}

UINT Bitmap::Flags() const {
    const PixelFormat format = codec_->format;
    UINT flags = FileFlags();
    if ((format & PixelFormatAlpha) ||
        (codec_->Indexed() && (palette_.flags & PaletteFlagsHasAlpha)))
        flags |= ImageFlagsHasAlpha;
    if (!(flags & (ImageFlagsColorSpaceRGB | ImageFlagsColorSpaceCMYK | ImageFlagsColorSpaceGRAY |
                   ImageFlagsColorSpaceYCBCR | ImageFlagsColorSpaceYCCK)))
        flags |= format == PixelFormat16bppGrayScale ? ImageFlagsColorSpaceGRAY
                                                     : ImageFlagsColorSpaceRGB;
    return flags;
}

GUID Bitmap::FrameDimension() const {
    return frames_ ? frames_->Dimension() : FrameDimensionPage;
}

UINT Bitmap::FrameCount() const {
    return frames_ ? frames_->Count() : 1;
}

Status Bitmap::SelectFrame(UINT index) {
    if (index >= FrameCount())
        return InvalidParameter;
    if (!frames_)
        return Ok;
    std::unique_ptr<Bitmap> frame;
    if (const Status status = frames_->Decode(index, frame); status != Ok)
        return status;
    width_ = frame->width_;
    height_ = frame->height_;
    stride_ = frame->stride_;
    codec_ = frame->codec_;
    scan0_ = frame->scan0_;
    owned_ = std::move(frame->owned_);
    palette_ = std::move(frame->palette_);
    SetResolution(frame->DpiX(), frame->DpiY());
    SetFileFlags(frame->FileFlags());
    Properties() = frame->Properties();
    return Ok;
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
    // Pixels locked in the bitmap's own format start at a whole byte or are copied out.
    const bool ownFormat = codec == codec_;
    const bool byteAligned = (static_cast<int64_t>(area.X) * codec->bitsPerPixel) % 8 == 0;
    LockState lock;
    lock.rect = area;
    lock.flags = flags;
    lock.codec = codec;
    if (codec->Indexed())
        lock.palette = ownFormat ? &palette_ : &DefaultPalette(format);
    if (userBuffer) {
        const INT stride = data->Stride;
        const uint64_t magnitude = stride < 0 ? 0 - static_cast<int64_t>(stride) : stride;
        if (!data->Scan0 || magnitude < rowBytes)
            return InvalidParameter;
        lock.scan0 = static_cast<uint8_t*>(data->Scan0);
        lock.stride = stride;
    } else if (ownFormat && byteAligned) {
        // The caller works on the bitmap's own rows.
        lock.scan0 = Row(static_cast<UINT>(area.Y)) +
                     static_cast<size_t>(static_cast<int64_t>(area.X) * codec->bitsPerPixel / 8);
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
        CopyPixels(PixelRows{Row(static_cast<UINT>(area.Y)), stride_, *codec_, &palette_}, area.X,
                   MutablePixelRows{lock.scan0, lock.stride, *codec, lock.palette}, 0, area.Width,
                   area.Height);
        // A read-write lock in another format writes back only the pixels the caller changed,
        // so the conversion there and back loses nothing.
        if ((flags & ImageLockModeWrite) && !ownFormat) {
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
        CopyPixels(PixelRows{lock.scan0, lock.stride, *lock.codec, lock.palette}, 0,
                   MutablePixelRows{Row(static_cast<UINT>(area.Y)), stride_, *codec_, &palette_},
                   area.X, area.Width, area.Height);
        return Ok;
    }
    const int bits = lock.codec->bitsPerPixel;
    const size_t rowBytes = RowBytes(lock.codec->format, static_cast<uint32_t>(area.Width));
    for (int y = 0; y < area.Height; ++y) {
        const uint8_t* row = lock.scan0 + static_cast<ptrdiff_t>(y) * lock.stride;
        const uint8_t* original = lock.original.get() + y * rowBytes;
        for (int x = 0; x < area.Width; ++x) {
            if (SamePixel(row, original, x, bits))
                continue;
            uint32_t argb = 0;
            lock.codec->toArgb(row, x, 1, &argb, lock.palette);
            codec_->fromArgb(&argb, 1, Row(static_cast<UINT>(area.Y + y)), area.X + x, &palette_);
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
    if (format == codec_->format)
        clone->palette_ = palette_;
    clone->SetResolution(DpiX(), DpiY());
    CopyPixels(PixelRows{Row(static_cast<UINT>(area.Y)), stride_, *codec_, &palette_}, area.X,
               MutablePixelRows{clone->Row(0), clone->stride_, *clone->codec_, &clone->palette_}, 0,
               area.Width, area.Height);
    out = std::move(clone);
    return Ok;
}

Status Bitmap::Clone(std::unique_ptr<Bitmap>& out) const {
    std::unique_ptr<Bitmap> clone;
    const Rect whole{0, 0, static_cast<INT>(width_), static_cast<INT>(height_)};
    if (const Status status = CloneArea(whole, codec_->format, clone); status != Ok)
        return status;
    clone->CopyImageStateFrom(*this);
    clone->rawFormat_ = rawFormat_;
    clone->frames_ = frames_;
    out = std::move(clone);
    return Ok;
}

Status Bitmap::RotateFlip(RotateFlipType type) {
    if (type < RotateNoneFlipNone || type > Rotate270FlipX)
        return InvalidParameter;
    const int w = static_cast<int>(width_), h = static_cast<int>(height_);
    const QuarterTurn turn(type, w, h);
    const bool swapped = turn.Swapped();
    const int newWidth = turn.TurnedWidth(), newHeight = turn.TurnedHeight();
    const uint64_t stride =
        (RowBytes(codec_->format, static_cast<uint32_t>(newWidth)) + 3) & ~uint64_t{3};
    if (stride > kMaxPixelBytes || stride * static_cast<uint64_t>(newHeight) > kMaxPixelBytes)
        return OutOfMemory;
    Bytes turned = Zeroed(static_cast<size_t>(stride * static_cast<uint64_t>(newHeight)));
    if (!turned)
        return OutOfMemory;
    const int bits = codec_->bitsPerPixel;
    for (int dy = 0; dy < newHeight; ++dy) {
        uint8_t* to = turned.get() + static_cast<size_t>(dy) * stride;
        for (int dx = 0; dx < newWidth; ++dx) {
            int sx = 0, sy = 0;
            turn.Source(dx, dy, &sx, &sy);
            CopyPixel(Row(static_cast<UINT>(sy)), sx, to, dx, bits);
        }
    }
    if (!owned_ && !swapped) {
        // Caller memory keeps its layout: the turned rows go back into it.
        const size_t rowBytes = RowBytes(codec_->format, width_);
        for (int y = 0; y < h; ++y)
            std::memcpy(Row(static_cast<UINT>(y)), turned.get() + static_cast<size_t>(y) * stride,
                        rowBytes);
        return Ok;
    }
    if (swapped) {
        const REAL dpiX = DpiX();
        SetResolution(DpiY(), dpiX);
    }
    width_ = static_cast<UINT>(newWidth);
    height_ = static_cast<UINT>(newHeight);
    stride_ = static_cast<INT>(stride);
    scan0_ = turned.get();
    owned_ = std::move(turned);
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

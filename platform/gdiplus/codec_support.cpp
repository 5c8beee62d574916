#include "platform/gdiplus/codec_support_p.h"

#include <algorithm>
#include <atomic>
#include <cstring>

using namespace Gdiplus;

namespace charart::gdiplus {

namespace {

std::atomic<uint64_t> g_decodeLimit{Bitmap::kMaxPixelBytes};

}  // namespace

uint64_t DecodeLimit() {
    return g_decodeLimit.load(std::memory_order_relaxed);
}

void SetDecodeLimit(uint64_t bytes) {
    g_decodeLimit.store(std::min<uint64_t>(bytes, Bitmap::kMaxPixelBytes),
                        std::memory_order_relaxed);
}

bool FitsDecodeLimit(uint64_t width, uint64_t height, uint64_t alreadyUsed) {
    if (width == 0 || height == 0 || width > 0x7FFFFFFF || height > 0x7FFFFFFF)
        return false;
    const uint64_t limit = DecodeLimit();
    const uint64_t bytes = width * height * 4;
    return bytes <= limit && alreadyUsed <= limit - bytes;
}

Status ReadRest(IStream* stream, std::vector<BYTE>& out) {
    out.clear();
    STATSTG stat{};
    ULARGE_INTEGER position{};
    LARGE_INTEGER zero{};
    if (SUCCEEDED(stream->Stat(&stat, STATFLAG_NONAME)) &&
        SUCCEEDED(stream->Seek(zero, STREAM_SEEK_CUR, &position)) &&
        stat.cbSize.QuadPart > position.QuadPart) {
        const uint64_t left = stat.cbSize.QuadPart - position.QuadPart;
        if (left > Bitmap::kMaxPixelBytes)
            return OutOfMemory;
        out.reserve(static_cast<size_t>(left));
    }
    BYTE buffer[64 * 1024];
    for (;;) {
        ULONG read = 0;
        const HRESULT hr = stream->Read(buffer, sizeof(buffer), &read);
        if (FAILED(hr))
            return InvalidParameter;
        if (read == 0)
            return Ok;
        if (out.size() + read > Bitmap::kMaxPixelBytes)
            return OutOfMemory;
        out.insert(out.end(), buffer, buffer + read);
    }
}

Status WriteAll(IStream* stream, const void* data, size_t length) {
    const auto* bytes = static_cast<const BYTE*>(data);
    while (length > 0) {
        const ULONG offered = static_cast<ULONG>(std::min<size_t>(length, 1u << 30));
        ULONG written = 0;
        if (FAILED(stream->Write(bytes, offered, &written)) || written == 0)
            return Win32Error;
        bytes += written;
        length -= written;
    }
    return Ok;
}

Status BitmapBuilder::Start(UINT width, UINT height, PixelFormat native,
                            std::vector<ARGB> palette) {
    if (!FitsDecodeLimit(width, height))
        return OutOfMemory;
    width_ = width;
    height_ = height;
    palette_ = std::move(palette);
    indexed_ = (native & PixelFormatIndexed) != 0;
    const size_t room = indexed_ ? size_t{1} << ((native >> 8) & 0xFF) : 256;
    // An indexed bitmap holds indexes its palette has room for; others get the colours.
    if (indexed_ && palette_.size() > room)
        palette_.resize(room);
    Status status =
        Bitmap::Create(static_cast<INT>(width), static_cast<INT>(height), native, bitmap_);
    if (status == NotImplemented)
        status = Bitmap::Create(static_cast<INT>(width), static_cast<INT>(height),
                                PixelFormat32bppARGB, bitmap_);
    if (status != Ok)
        return status;
    indexed_ = bitmap_->Codec().Indexed();
    if (indexed_) {
        charart::gdiplus::Palette own;
        own.entries = palette_;
        bool grey = !own.entries.empty();
        for (ARGB c : own.entries) {
            if ((c >> 24) != 0xFF)
                own.flags |= PaletteFlagsHasAlpha;
            grey =
                grey && ((c >> 16) & 0xFF) == ((c >> 8) & 0xFF) && (c & 0xFF) == ((c >> 8) & 0xFF);
        }
        if (grey)
            own.flags |= PaletteFlagsGrayScale;
        bitmap_->SetPalette(std::move(own));
    }
    // Every index a row can hold stands for some colour: those the file's palette lacks read
    // as opaque black.
    if (palette_.size() < 256)
        palette_.resize(256, 0xFF000000);
    scratch_.resize(width);
    return Ok;
}

void BitmapBuilder::SetIndexRow(UINT y, const uint8_t* indexes) {
    if (indexed_) {
        const int bits = bitmap_->Codec().bitsPerPixel;
        const unsigned perByte = 8 / bits;
        uint8_t* row = bitmap_->Row(y);
        std::fill(row, row + (width_ + perByte - 1) / perByte, 0);
        uint8_t highest = 0;
        for (UINT x = 0; x < width_; ++x) {
            highest = std::max(highest, indexes[x]);
            row[x / perByte] |= static_cast<uint8_t>(indexes[x] << (8 - bits * (1 + x % perByte)));
        }
        // An index the file's palette lacks stands for opaque black, as it does in the
        // decoders that expand indexes: the palette grows to hold it.
        if (highest >= bitmap_->CurrentPalette().entries.size()) {
            charart::gdiplus::Palette grown = bitmap_->CurrentPalette();
            grown.entries.resize(size_t{highest} + 1, 0xFF000000);
            bitmap_->SetPalette(std::move(grown));
        }
        return;
    }
    for (UINT x = 0; x < width_; ++x)
        scratch_[x] = palette_[indexes[x]];
    SetArgbRow(y, scratch_.data());
}

void BitmapBuilder::SetArgbRow(UINT y, const uint32_t* argb) {
    bitmap_->Codec().fromArgb(argb, static_cast<int>(width_), bitmap_->Row(y), 0,
                              &bitmap_->CurrentPalette());
}

void BitmapBuilder::GetArgbRow(UINT y, uint32_t* argb) const {
    bitmap_->Codec().toArgb(bitmap_->Row(y), 0, static_cast<int>(width_), argb,
                            &bitmap_->CurrentPalette());
}

std::unique_ptr<Bitmap> BitmapBuilder::Finish(const GUID& rawFormat) {
    bitmap_->SetRawFormat(rawFormat);
    return std::move(bitmap_);
}

ArgbRows::ArgbRows(const Bitmap& bitmap) : bitmap_(bitmap), row_(bitmap.Width()) {}

const uint32_t* ArgbRows::Row(UINT y) {
    bitmap_.Codec().toArgb(bitmap_.Row(y), 0, static_cast<int>(bitmap_.Width()), row_.data(),
                           &bitmap_.CurrentPalette());
    return row_.data();
}

bool FindLongParameter(const EncoderParameters* parameters, const GUID& guid, ULONG* value) {
    if (!parameters)
        return false;
    for (UINT i = 0; i < parameters->Count; ++i) {
        const EncoderParameter& parameter = parameters->Parameter[i];
        if (parameter.Guid == guid && parameter.NumberOfValues >= 1 && parameter.Value &&
            parameter.Type == EncoderParameterValueTypeLong) {
            std::memcpy(value, parameter.Value, sizeof(ULONG));
            return true;
        }
    }
    return false;
}

namespace {

constexpr uint32_t Rgb(ARGB c) {
    return c & 0xFFFFFF;
}

// Median cut over a 5-bit-per-channel histogram: boxes of colours are split at the weighted
// median of their widest channel until there are enough, and each box gives its mean colour.
std::vector<ARGB> MedianCut(const std::vector<uint32_t>& histogram, size_t wanted) {
    struct Box {
        std::vector<uint16_t> cells;
        uint64_t weight = 0;
    };
    auto channel = [](uint16_t cell, int c) { return (cell >> (10 - 5 * c)) & 31; };
    std::vector<Box> boxes(1);
    for (uint16_t cell = 0; cell < 32768; ++cell)
        if (histogram[cell]) {
            boxes[0].cells.push_back(cell);
            boxes[0].weight += histogram[cell];
        }
    while (boxes.size() < wanted) {
        // The heaviest box that can still be split.
        Box* widest = nullptr;
        int axis = 0;
        for (Box& box : boxes) {
            if (box.cells.size() < 2 || (widest && box.weight <= widest->weight))
                continue;
            int best = -1, bestRange = -1;
            for (int c = 0; c < 3; ++c) {
                int lo = 31, hi = 0;
                for (uint16_t cell : box.cells)
                    lo = std::min(lo, channel(cell, c)), hi = std::max(hi, channel(cell, c));
                if (hi - lo > bestRange)
                    bestRange = hi - lo, best = c;
            }
            widest = &box;
            axis = best;
        }
        if (!widest)
            break;
        std::sort(widest->cells.begin(), widest->cells.end(),
                  [&](uint16_t a, uint16_t b) { return channel(a, axis) < channel(b, axis); });
        uint64_t half = 0;
        size_t split = 0;
        while (split + 1 < widest->cells.size() && half * 2 < widest->weight)
            half += histogram[widest->cells[split++]];
        split = std::max<size_t>(split, 1);
        Box upper;
        upper.cells.assign(widest->cells.begin() + static_cast<ptrdiff_t>(split),
                           widest->cells.end());
        widest->cells.resize(split);
        widest->weight = 0;
        for (uint16_t cell : widest->cells)
            widest->weight += histogram[cell];
        for (uint16_t cell : upper.cells)
            upper.weight += histogram[cell];
        boxes.push_back(std::move(upper));
    }
    std::vector<ARGB> palette;
    for (const Box& box : boxes) {
        if (box.weight == 0)
            continue;
        uint64_t sum[3] = {};
        for (uint16_t cell : box.cells)
            for (int c = 0; c < 3; ++c)
                sum[c] += uint64_t{histogram[cell]} * (channel(cell, c) * 255u / 31u);
        palette.push_back(0xFF000000u | static_cast<ARGB>(sum[0] / box.weight) << 16 |
                          static_cast<ARGB>(sum[1] / box.weight) << 8 |
                          static_cast<ARGB>(sum[2] / box.weight));
    }
    return palette;
}

uint8_t Nearest(const std::vector<ARGB>& palette, size_t count, uint32_t rgb) {
    uint32_t best = 0, bestDistance = UINT32_MAX;
    for (size_t i = 0; i < count; ++i) {
        const int dr = static_cast<int>((palette[i] >> 16) & 0xFF) - static_cast<int>(rgb >> 16);
        const int dg =
            static_cast<int>((palette[i] >> 8) & 0xFF) - static_cast<int>((rgb >> 8) & 0xFF);
        const int db = static_cast<int>(palette[i] & 0xFF) - static_cast<int>(rgb & 0xFF);
        const uint32_t distance = static_cast<uint32_t>(dr * dr + dg * dg + db * db);
        if (distance < bestDistance)
            bestDistance = distance, best = static_cast<uint32_t>(i);
    }
    return static_cast<uint8_t>(best);
}

}  // namespace

IndexedPicture Quantize(const Bitmap& bitmap, size_t maxColours, bool transparency) {
    IndexedPicture picture;
    picture.width = bitmap.Width();
    picture.height = bitmap.Height();
    const size_t count = static_cast<size_t>(picture.width) * picture.height;
    std::vector<uint32_t> argb(count);
    ArgbRows rows(bitmap);
    for (UINT y = 0; y < picture.height; ++y)
        std::memcpy(&argb[static_cast<size_t>(y) * picture.width], rows.Row(y),
                    picture.width * sizeof(uint32_t));
    bool anyTransparent = false;
    std::vector<uint32_t> distinct;
    for (uint32_t c : argb) {
        if (transparency && (c >> 24) < 128) {
            anyTransparent = true;
            continue;
        }
        if (distinct.size() <= maxColours)
            distinct.push_back(Rgb(c));
        if (distinct.size() > maxColours) {
            std::sort(distinct.begin(), distinct.end());
            distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
        }
    }
    std::sort(distinct.begin(), distinct.end());
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    const size_t room = anyTransparent ? maxColours - 1 : maxColours;
    if (distinct.size() <= room) {
        for (uint32_t rgb : distinct)
            picture.palette.push_back(0xFF000000u | rgb);
    } else {
        std::vector<uint32_t> histogram(32768, 0);
        for (uint32_t c : argb)
            if (!transparency || (c >> 24) >= 128)
                ++histogram[((c >> 9) & 0x7C00) | ((c >> 6) & 0x3E0) | ((c >> 3) & 0x1F)];
        picture.palette = MedianCut(histogram, room);
    }
    const size_t opaque = picture.palette.size();
    if (anyTransparent) {
        picture.transparent = static_cast<int>(opaque);
        picture.palette.push_back(0);
    }
    // Exact colours are looked up; quantized ones are matched once per 6-bit cell.
    std::vector<int16_t> cache(1u << 18, -1);
    picture.indexes.resize(count);
    for (size_t i = 0; i < count; ++i) {
        const uint32_t c = argb[i];
        if (anyTransparent && (c >> 24) < 128) {
            picture.indexes[i] = static_cast<uint8_t>(picture.transparent);
            continue;
        }
        if (distinct.size() <= room) {
            const auto at = std::lower_bound(distinct.begin(), distinct.end(), Rgb(c));
            picture.indexes[i] = static_cast<uint8_t>(at - distinct.begin());
            continue;
        }
        const uint32_t cell = ((c >> 6) & 0x3F000) | ((c >> 4) & 0xFC0) | ((c >> 2) & 0x3F);
        if (cache[cell] < 0)
            cache[cell] = Nearest(picture.palette, opaque, Rgb(c));
        picture.indexes[i] = static_cast<uint8_t>(cache[cell]);
    }
    return picture;
}

IndexedPicture ToIndexed(const Bitmap& bitmap, size_t maxColours, bool transparency) {
    IndexedPicture picture;
    if (bitmap.Codec().Indexed() && !bitmap.CurrentPalette().entries.empty() &&
        bitmap.CurrentPalette().entries.size() <= maxColours) {
        picture.width = bitmap.Width();
        picture.height = bitmap.Height();
        picture.palette = bitmap.CurrentPalette().entries;
        const int bits = bitmap.Codec().bitsPerPixel;
        picture.indexes.resize(static_cast<size_t>(picture.width) * picture.height);
        for (UINT y = 0; y < picture.height; ++y) {
            const uint8_t* row = bitmap.Row(y);
            for (UINT x = 0; x < picture.width; ++x) {
                const unsigned perByte = 8 / bits, shift = 8 - bits * (1 + x % perByte);
                uint8_t index =
                    static_cast<uint8_t>((row[x / perByte] >> shift) & ((1u << bits) - 1));
                if (index >= picture.palette.size())
                    index = 0;
                picture.indexes[static_cast<size_t>(y) * picture.width + x] = index;
            }
        }
        for (size_t i = 0; transparency && i < picture.palette.size(); ++i)
            if ((picture.palette[i] >> 24) < 128) {
                picture.transparent = static_cast<int>(i);
                break;
            }
        return picture;
    }
    return Quantize(bitmap, maxColours, transparency);
}

}  // namespace charart::gdiplus

// PNG on libpng. libpng reports errors by longjmp, which would skip C++ destructors: every
// function that calls setjmp below keeps plain data only in its frame, and the C++ objects
// (the bitmap, the row tables, the libpng structures' guards) live in the callers' frames,
// which a longjmp never crosses.
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <csetjmp>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include "platform/gdiplus/codecs_p.h"
#include "platform/gdiplus/decode_limit_p.h"
#include "platform/gdiplus/packed_indexes_p.h"

using namespace Gdiplus;

namespace charart::gdiplus {

namespace {

constexpr BYTE kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
constexpr BYTE kSignatureMask[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

// deflate never shrinks data by more than about 1032 to 1, so a stream this much shorter than
// the rows it claims to hold is truncated, whatever its header says: it is refused before the
// rows are allocated.
constexpr uint64_t kDeflateMaxRatio = 1032;
// Ancillary chunks larger than this are skipped rather than held in memory.
constexpr png_alloc_size_t kMaxChunkBytes = 8 * 1024 * 1024;
// Pictures whose filtered rows come to at most this many bytes are compressed with zlib's
// memory level 4 (a hash table of 4 KiB) instead of 8 (64 KiB).
constexpr uint64_t kSmallPictureBytes = 64 * 1024;
constexpr int kSmallPictureMemLevel = 4;
// What a writer gathers before passing it to the stream: the whole file of a small picture, and
// few writes of a large one.
constexpr size_t kWriteGatherBytes = 4096;
// What a reader reads ahead of libpng: a small picture in one read, and a large one in pieces
// as large as libpng's own reads of its image data.
constexpr size_t kReadAheadBytes = 4096;
// Pictures in which at least half of the pixels repeat the one on their left are written
// without row filters.
constexpr uint64_t kRunsNumerator = 1, kRunsDenominator = 2;
// Chunks whose data libpng would allocate and clear at whatever length the file claims before
// reading a byte of it (a text chunk claiming 2 GiB in a 50-byte file). Nothing here uses them,
// so they are skipped a little at a time instead; unknown ancillary chunks are skipped too.
constexpr png_byte kSkippedChunks[] = "tEXt\0zTXt\0iTXt\0iCCP\0sPLT\0eXIf\0pCAL\0sCAL\0tIME";

// What the libpng callbacks share with the code that drives them.
struct PngIo {
    IStream* stream;
    // Set before a longjmp that is not libpng's own error; libpng's errors mean damaged data.
    Status failure;
    // Where a writer gathers libpng's pieces (a chunk's length, type, data and check each come
    // separately) before handing them to the stream, and where a reader keeps what it read
    // ahead (taken of the held bytes already passed on); none when capacity is 0.
    png_bytep pending = nullptr;
    size_t capacity = 0;
    size_t held = 0;
    size_t taken = 0;
};

void FailWith(png_structp png, Status status, const char* message) {
    auto* io = static_cast<PngIo*>(png_get_error_ptr(png));
    io->failure = status;
    png_error(png, message);
}

void OnError(png_structp png, png_const_charp) {
    auto* io = static_cast<PngIo*>(png_get_error_ptr(png));
    if (io->failure == Ok)
        io->failure = InvalidParameter;
    png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

// One read of at most length bytes from the stream; fails the decoding when it has none.
size_t ReadSome(png_structp png, PngIo* io, png_bytep data, size_t length) {
    ULONG read = 0;
    const HRESULT hr =
        io->stream->Read(data, static_cast<ULONG>(std::min<size_t>(length, 1u << 30)), &read);
    if (FAILED(hr) || read == 0)
        FailWith(png, InvalidParameter, "stream ended inside the image");
    return read;
}

// libpng asks for a chunk's length, type, data and check one at a time; a reader with a
// buffer takes them from a few reads ahead instead of a stream call for each.
void ReadFromStream(png_structp png, png_bytep data, size_t length) {
    auto* io = static_cast<PngIo*>(png_get_io_ptr(png));
    while (length > 0) {
        if (io->taken == io->held) {
            if (length >= io->capacity) {
                const size_t read = ReadSome(png, io, data, length);
                data += read;
                length -= read;
                continue;
            }
            io->held = ReadSome(png, io, io->pending, io->capacity);
            io->taken = 0;
        }
        const size_t part = std::min(length, io->held - io->taken);
        std::memcpy(data, io->pending + io->taken, part);
        io->taken += part;
        data += part;
        length -= part;
    }
}

void PassToStream(png_structp png, PngIo* io, png_const_bytep data, size_t length) {
    while (length > 0) {
        const ULONG offered = static_cast<ULONG>(std::min<size_t>(length, 1u << 30));
        ULONG written = 0;
        const HRESULT hr = io->stream->Write(data, offered, &written);
        if (FAILED(hr) || written == 0)
            FailWith(png, Win32Error, "stream refused the image");
        data += written;
        length -= written;
    }
}

void PassPending(png_structp png, PngIo* io) {
    const size_t held = std::exchange(io->held, 0);
    PassToStream(png, io, io->pending, held);
}

void WriteToStream(png_structp png, png_bytep data, size_t length) {
    auto* io = static_cast<PngIo*>(png_get_io_ptr(png));
    if (length > io->capacity - io->held) {
        PassPending(png, io);
        if (length >= io->capacity) {
            PassToStream(png, io, data, length);
            return;
        }
    }
    std::memcpy(io->pending + io->held, data, length);
    io->held += length;
}

void FlushStream(png_structp) {}

// Bytes left in the stream after its current position; UINT64_MAX when it cannot tell.
uint64_t BytesLeft(IStream* stream) {
    STATSTG stat{};
    ULARGE_INTEGER position{};
    LARGE_INTEGER zero{};
    if (FAILED(stream->Stat(&stat, STATFLAG_NONAME)) ||
        FAILED(stream->Seek(zero, STREAM_SEEK_CUR, &position)))
        return UINT64_MAX;
    return stat.cbSize.QuadPart > position.QuadPart ? stat.cbSize.QuadPart - position.QuadPart : 0;
}

struct ReadGuard {
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~ReadGuard() { png_destroy_read_struct(&png, &info, nullptr); }
};

struct WriteGuard {
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~WriteGuard() { png_destroy_write_struct(&png, &info); }
};

// The ARGB word of every index of a palette picture: the palette's colours, opaque unless the
// picture's tRNS gives their alpha, and opaque black past the palette, as libpng reads an index
// the palette does not hold.
using PaletteWords = std::array<uint32_t, 256>;

PaletteWords WordsOfPalette(png_structp png, png_infop info) {
    PaletteWords words;
    words.fill(0xFF000000u);
    png_colorp colours = nullptr;
    int count = 0;
    if (png_get_PLTE(png, info, &colours, &count) != 0)
        for (int i = 0; i < std::min(count, 256); ++i)
            words[i] = 0xFF000000u | uint32_t{colours[i].red} << 16 |
                       uint32_t{colours[i].green} << 8 | colours[i].blue;
    png_bytep alphas = nullptr;
    int alphaCount = 0;
    if (png_get_tRNS(png, info, &alphas, &alphaCount, nullptr) != 0 && alphas)
        for (int i = 0; i < std::min(alphaCount, 256); ++i)
            words[i] = (words[i] & 0x00FFFFFFu) | uint32_t{alphas[i]} << 24;
    return words;
}

// How the rows of a picture arrive: as 8-bit BGRA, the bytes of unpremultiplied ARGB words,
// or, for a palette picture, as one index a byte that the decoder looks up itself (libpng's
// own expansion of a palette goes a bit at a time and costs several times the look-up).
struct RowLayout {
    UINT width = 0;
    UINT height = 0;
    std::optional<PaletteWords> palette;
};

// Reads the header and sets libpng to deliver every colour type and depth in one of the row
// layouts above.
Status ReadHeader(png_structp png, png_infop info, PngIo* io, uint64_t available,
                  RowLayout* layout) {
    if (setjmp(png_jmpbuf(png)))
        return io->failure;
    png_read_info(png, info);
    png_uint_32 w = 0, h = 0;
    int depth = 0, colorType = 0;
    png_get_IHDR(png, info, &w, &h, &depth, &colorType, nullptr, nullptr, nullptr);
    // libpng refuses a width or height of 0 itself, so the limit alone answers here.
    if (!FitsDecodeLimit(w, h))
        FailWith(png, OutOfMemory, "image too large");
    const uint64_t packedRow =
        (static_cast<uint64_t>(w) * png_get_channels(png, info) * depth + 7) / 8;
    if (available != UINT64_MAX && packedRow * h > (available + 1024) * kDeflateMaxRatio)
        FailWith(png, InvalidParameter, "image data cannot fit in the stream");

    const bool indexed = colorType == PNG_COLOR_TYPE_PALETTE;
    if (indexed) {
        png_set_packing(png);
    } else {
        png_set_expand(png);
        png_set_scale_16(png);
        png_set_gray_to_rgb(png);
        png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
        png_set_bgr(png);
    }
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != static_cast<size_t>(w) * (indexed ? 1 : 4))
        FailWith(png, InvalidParameter, "unexpected row layout");
    layout->width = w;
    layout->height = h;
    if (indexed)
        layout->palette = WordsOfPalette(png, info);
    return Ok;
}

Status ReadRows(png_structp png, PngIo* io, png_bytepp rows) {
    if (setjmp(png_jmpbuf(png)))
        return io->failure;
    png_read_image(png, rows);
    return Ok;
}

// Turns a row of width indexes, held in the last quarter of the row's own bytes, into ARGB
// words from its start. Word x ends at byte 4x + 3, which is before index x + 1 at 3 × width +
// x + 1 for every x but the last, whose word takes its own index's place after reading it.
void ExpandIndexes(uint8_t* row, UINT width, const PaletteWords& words) {
    const uint8_t* indexes = row + static_cast<size_t>(width) * 3;
    for (UINT x = 0; x < width; ++x) {
        const uint32_t word = words[indexes[x]];
        std::memcpy(row + static_cast<size_t>(x) * 4, &word, 4);
    }
}

// Colours of a picture and their indexes, in an open-addressed table of twice the palette's
// room, so that a look-up never meets a full table.
class ColourIndexes {
public:
    // The index of colour, given the next one if it is new; nothing once 256 are taken.
    std::optional<uint8_t> Find(uint32_t colour) {
        size_t slot = (colour * 0x9E3779B1u) >> (32 - kSlotBits);
        while (used_[slot]) {
            if (keys_[slot] == colour)
                return indexes_[slot];
            slot = (slot + 1) & (kSlots - 1);
        }
        if (colours_.size() == kMaxColours)
            return std::nullopt;
        used_[slot] = true;
        keys_[slot] = colour;
        indexes_[slot] = static_cast<uint8_t>(colours_.size());
        colours_.push_back(colour);
        return indexes_[slot];
    }

    // The indexes of a row of width ARGB words, every colour of which has been found before.
    void IndexRow(const png_byte* row, UINT width, uint8_t* out) {
        uint32_t last = 0;
        uint8_t lastIndex = 0;
        for (UINT x = 0; x < width; ++x) {
            uint32_t colour = 0;
            std::memcpy(&colour, row + static_cast<size_t>(x) * 4, 4);
            if (x == 0 || colour != last) {
                lastIndex = Find(colour).value_or(0);
                last = colour;
            }
            out[x] = lastIndex;
        }
    }

    const std::vector<uint32_t>& Colours() const { return colours_; }

private:
    static constexpr size_t kMaxColours = 256;
    static constexpr unsigned kSlotBits = 9;
    static constexpr size_t kSlots = size_t{1} << kSlotBits;
    std::array<bool, kSlots> used_{};
    std::array<uint32_t, kSlots> keys_{};
    std::array<uint8_t, kSlots> indexes_{};
    std::vector<uint32_t> colours_;
};

// The image data of a palette picture: each row's filter byte (none) and packed indexes,
// deflated as one stream into IDAT chunks. libpng's own writer deflates a row at a time, and for
// a small picture those calls cost several times the compressing; here rows are gathered and
// deflated a batch at a time, with the window and memory level libpng would choose. The writer
// owns it above its setjmp, so that a failed write still lets the stream go.
class IndexedImageData {
public:
    IndexedImageData() = default;
    IndexedImageData(const IndexedImageData&) = delete;
    IndexedImageData& operator=(const IndexedImageData&) = delete;
    ~IndexedImageData() {
        if (started_)
            deflateEnd(&stream_);
    }

    // Starts the stream for bytes of filtered rows in all; false when zlib cannot. A picture of
    // a few rows of text is stored as it stands: deflating so few bytes saves a handful at best
    // (the 77 bytes of the default art come to 79), and building the codes for them costs more
    // than writing all the rest of the file.
    bool Start(uint64_t bytes, int memLevel) {
        const bool stored = bytes <= kStoredBytes;
        started_ = deflateInit2(&stream_, stored ? Z_NO_COMPRESSION : Z_DEFAULT_COMPRESSION,
                                Z_DEFLATED, WindowBits(bytes), stored ? 1 : memLevel,
                                Z_DEFAULT_STRATEGY) == Z_OK;
        return started_;
    }

    // Room for the next filtered row of size bytes, cleared, its filter byte (none) first.
    png_bytep NextRow(png_structp png, size_t size) {
        if (gathered_.size() >= kBatchBytes)
            Deflate(png, Z_NO_FLUSH);
        const size_t at = gathered_.size();
        gathered_.resize(at + size, 0);
        return gathered_.data() + at;
    }

    // Deflates what is left and ends the stream.
    void Finish(png_structp png) { Deflate(png, Z_FINISH); }

private:
    static constexpr size_t kBatchBytes = 32 * 1024;
    static constexpr uint64_t kStoredBytes = 256;

    // libpng's choice: the smallest window that holds a small picture's data, and never 256
    // bytes, which older zlib mishandles.
    static int WindowBits(uint64_t bytes) {
        int bits = 15;
        if (bytes <= 16384)
            for (uint64_t half = uint64_t{1} << 14; bytes + 262 <= half; half >>= 1)
                --bits;
        return std::max(bits, 9);
    }

    void Deflate(png_structp png, int flush) {
        stream_.next_in = gathered_.data();
        stream_.avail_in = static_cast<uInt>(gathered_.size());
        int result = Z_OK;
        do {
            stream_.next_out = out_.data();
            stream_.avail_out = static_cast<uInt>(out_.size());
            result = deflate(&stream_, flush);
            if (result == Z_STREAM_ERROR)
                png_error(png, "zlib failed");
            const size_t made = out_.size() - stream_.avail_out;
            if (made > 0)
                png_write_chunk(png, reinterpret_cast<png_const_bytep>("IDAT"), out_.data(), made);
        } while (stream_.avail_out == 0 || (flush == Z_FINISH && result != Z_STREAM_END));
        gathered_.clear();
    }

    z_stream stream_{};
    bool started_ = false;
    std::vector<png_byte> gathered_;
    // IDAT chunks as large as libpng writes them.
    std::array<png_byte, 8192> out_;
};

// A picture of at most 256 colours is written with a palette of exactly those colours, alpha
// included, and rows of packed indexes: a quarter of the bytes to deflate at most, a
// thirty-second for the two colours of rendered text, and a file to match. Its rows are
// converted one at a time as they are written.
struct Palette {
    ColourIndexes indexes;
    std::vector<png_color> colours;
    std::vector<png_byte> alphas;  // up to the last colour that is not opaque
    int depth = 8;
    // One row's indexes, a byte each.
    std::vector<uint8_t> rowIndexes;
    IndexedImageData data;
};

// Makes the picture's palette; false when it has more than 256 colours.
bool ExactPalette(const std::vector<png_bytep>& rows, UINT width, Palette& palette) {
    for (const png_bytep row : rows) {
        uint32_t last = 0;
        for (UINT x = 0; x < width; ++x) {
            uint32_t colour = 0;
            std::memcpy(&colour, row + static_cast<size_t>(x) * 4, 4);
            if (x > 0 && colour == last)
                continue;
            if (!palette.indexes.Find(colour))
                return false;
            last = colour;
        }
    }
    const std::vector<uint32_t>& found = palette.indexes.Colours();
    const size_t count = found.size();
    palette.depth = count <= 2 ? 1 : count <= 4 ? 2 : count <= 16 ? 4 : 8;
    size_t opaqueFrom = 0;
    for (size_t i = 0; i < count; ++i) {
        const uint32_t c = found[i];
        palette.colours.push_back({static_cast<png_byte>(c >> 16), static_cast<png_byte>(c >> 8),
                                   static_cast<png_byte>(c)});
        palette.alphas.push_back(static_cast<png_byte>(c >> 24));
        if ((c >> 24) != 0xFF)
            opaqueFrom = i + 1;
    }
    palette.alphas.resize(opaqueFrom);
    palette.rowIndexes.resize(width);
    return true;
}

// Rendered text on a clear ground and flat drawings are runs of one colour, which deflate
// finds as they stand: a row filter only turns them into other runs, and trying all five on
// every row, libpng's choice for truecolour, costs several times the deflating and makes such a
// picture no smaller (mostly larger). Photographs keep the adaptive choice, which shrinks them a
// good deal.
bool MostlyRuns(const std::vector<png_bytep>& rows, UINT width) {
    uint64_t repeats = 0;
    for (const png_bytep row : rows) {
        uint32_t left = 0;
        std::memcpy(&left, row, 4);
        for (UINT x = 1; x < width; ++x) {
            uint32_t pixel = 0;
            std::memcpy(&pixel, row + static_cast<size_t>(x) * 4, 4);
            repeats += pixel == left;
            left = pixel;
        }
    }
    return repeats * kRunsDenominator >= uint64_t{width} * rows.size() * kRunsNumerator;
}

// Writes 8-bit RGBA rows, or the palette's indexes of them when there is one.
Status WriteImage(png_structp png, png_infop info, PngIo* io, UINT width, UINT height,
                  png_bytepp rows, bool unfiltered, Palette* palette) {
    if (setjmp(png_jmpbuf(png)))
        return io->failure;
    if (palette) {
        png_set_IHDR(png, info, width, height, palette->depth, PNG_COLOR_TYPE_PALETTE,
                     PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_set_PLTE(png, info, palette->colours.data(),
                     static_cast<int>(palette->colours.size()));
        if (!palette->alphas.empty())
            png_set_tRNS(png, info, palette->alphas.data(),
                         static_cast<int>(palette->alphas.size()), nullptr);
        const size_t rowBytes = 1 + (static_cast<size_t>(width) * palette->depth + 7) / 8;
        if (!palette->data.Start(uint64_t{rowBytes} * height, kSmallPictureMemLevel))
            return OutOfMemory;
        png_write_info(png, info);
        for (UINT y = 0; y < height; ++y) {
            palette->indexes.IndexRow(rows[y], width, palette->rowIndexes.data());
            PackIndexes(palette->rowIndexes.data(), width, palette->depth,
                        palette->data.NextRow(png, rowBytes) + 1, 0);
        }
        palette->data.Finish(png);
        // libpng ends only the image data it wrote itself.
        png_write_chunk(png, reinterpret_cast<png_const_bytep>("IEND"), nullptr, 0);
    } else {
        if (unfiltered)
            png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
        png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        png_set_bgr(png);
        png_write_image(png, rows);
        png_write_end(png, nullptr);
    }
    PassPending(png, io);
    return Ok;
}

Status DecodePng(IStream* stream, std::unique_ptr<Bitmap>& out) {
    std::array<png_byte, kReadAheadBytes> ahead;
    PngIo io{stream, Ok, ahead.data(), ahead.size()};
    ReadGuard guard;
    guard.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &io, OnError, OnWarning);
    if (!guard.png)
        return OutOfMemory;
    guard.info = png_create_info_struct(guard.png);
    if (!guard.info)
        return OutOfMemory;
    png_set_read_fn(guard.png, &io, ReadFromStream);
    png_set_chunk_malloc_max(guard.png, kMaxChunkBytes);
    png_set_keep_unknown_chunks(guard.png, PNG_HANDLE_CHUNK_NEVER, nullptr, 0);
    png_set_keep_unknown_chunks(guard.png, PNG_HANDLE_CHUNK_NEVER, kSkippedChunks,
                                static_cast<int>(sizeof(kSkippedChunks) / 5));

    RowLayout layout;
    const uint64_t available = BytesLeft(stream);
    if (const Status status = ReadHeader(guard.png, guard.info, &io, available, &layout);
        status != Ok)
        return status;
    std::unique_ptr<Bitmap> bitmap;
    if (const Status status =
            Bitmap::Create(static_cast<INT>(layout.width), static_cast<INT>(layout.height),
                           PixelFormat32bppARGB, bitmap);
        status != Ok)
        return status;
    // Indexes are read into the last quarter of each row and looked up in place.
    const size_t indexesAt = layout.palette ? static_cast<size_t>(layout.width) * 3 : 0;
    std::vector<png_bytep> rows(layout.height);
    for (UINT y = 0; y < layout.height; ++y)
        rows[y] = bitmap->Row(y) + indexesAt;
    if (const Status status = ReadRows(guard.png, &io, rows.data()); status != Ok)
        return status;
    if (layout.palette)
        for (UINT y = 0; y < layout.height; ++y)
            ExpandIndexes(bitmap->Row(y), layout.width, *layout.palette);
    bitmap->SetRawFormat(ImageFormatPNG);
    out = std::move(bitmap);
    return Ok;
}

// 8-bit RGBA, or an exact palette with the alpha of each colour: either way an ARGB bitmap
// keeps every pixel, alpha included, exactly.
Status EncodePng(const Bitmap& bitmap, IStream* stream, const EncoderParameters*) {
    const UINT width = bitmap.Width(), height = bitmap.Height();
    std::vector<png_bytep> rows(height);
    std::vector<uint32_t> converted;
    const PixelFormatCodec* argb = FindPixelFormatCodec(PixelFormat32bppARGB);
    if (&bitmap.Codec() == argb) {
        for (UINT y = 0; y < height; ++y)
            rows[y] = bitmap.Row(y);
    } else {
        converted.resize(static_cast<size_t>(width) * height);
        auto* first = reinterpret_cast<uint8_t*>(converted.data());
        CopyPixels(
            PixelRows{bitmap.Row(0), bitmap.Stride(), bitmap.Codec(), &bitmap.CurrentPalette()}, 0,
            MutablePixelRows{first, static_cast<ptrdiff_t>(width) * 4, *argb}, 0,
            static_cast<int>(width), static_cast<int>(height));
        for (UINT y = 0; y < height; ++y)
            rows[y] = first + static_cast<size_t>(y) * width * 4;
    }

    std::array<png_byte, kWriteGatherBytes> pending;
    PngIo io{stream, Ok, pending.data(), pending.size()};
    WriteGuard guard;
    guard.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &io, OnError, OnWarning);
    if (!guard.png)
        return OutOfMemory;
    guard.info = png_create_info_struct(guard.png);
    if (!guard.info)
        return OutOfMemory;
    png_set_write_fn(guard.png, &io, WriteToStream, FlushStream);
    // zlib's default state (a hash table of 64 KiB and as much again for pending output, beside
    // the window that libpng already fits to the data) outweighs a small picture many times and
    // is allocated and cleared for each one; a table fitted to the picture finds the same matches
    // in it for a fraction of the cost. So does the small table in a picture of runs of any size,
    // whose matches are the runs themselves, and in a palette picture, whose rows are a quarter
    // of the bytes at most. The pixels written are the same either way.
    Palette palette;
    const bool indexed = ExactPalette(rows, width, palette);
    const bool runs = !indexed && MostlyRuns(rows, width);
    if (indexed || runs || (uint64_t{width} * 4 + 1) * height <= kSmallPictureBytes)
        png_set_compression_mem_level(guard.png, kSmallPictureMemLevel);
    return WriteImage(guard.png, guard.info, &io, width, height, rows.data(), runs,
                      indexed ? &palette : nullptr);
}

}  // namespace

extern const Codec kPngCodec = {
    {0x557CF406, 0x1A04, 0x11D3, {0x9A, 0x73, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}},
    ImageFormatPNG,
    u"Built-in PNG Codec",
    u"PNG",
    u"*.PNG",
    u"image/png",
    1,
    1,
    sizeof(kSignature),
    kSignature,
    kSignatureMask,
    DecodePng,
    EncodePng,
    nullptr,
    {},
};

}  // namespace charart::gdiplus

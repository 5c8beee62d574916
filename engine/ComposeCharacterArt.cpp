#include "engine/ComposeCharacterArt.h"

#include <cstring>
#include <span>

#include "engine/ArgbPixels_p.h"
#include "engine/Outcome_p.h"
#include "engine/RowCallback_p.h"
#include "gdiplus/Image.h"

namespace charart {

namespace {

// Adds count glyphs of size bytes to bytes, unless that passes kMaxArtBytes. bytes is never
// above it, so nothing here can overflow.
bool AddWithinLimit(size_t count, size_t size, size_t& bytes) {
    if (size != 0 && count > (kMaxArtBytes - bytes) / size)
        return false;
    bytes += count * size;
    return true;
}

// The length of the art of pixels in glyphs, worked out before any of it is made; nothing when
// it would pass kMaxArtBytes.
std::optional<size_t> ArtLength(const ArgbPixels& pixels, const ArtGlyphs& glyphs) {
    size_t inked = 0;
    for (int32_t y = 0; y < pixels.Height(); ++y)
        for (const uint32_t argb : pixels.Row(y))
            inked += argb != 0;
    const size_t all = static_cast<size_t>(pixels.Width()) * static_cast<size_t>(pixels.Height());
    size_t bytes = 0;
    if (!AddWithinLimit(inked, glyphs.filled.size(), bytes) ||
        !AddWithinLimit(all - inked, glyphs.empty.size(), bytes) ||
        !AddWithinLimit(static_cast<size_t>(pixels.Height()), glyphs.lineEnd.size(), bytes))
        return std::nullopt;
    return bytes;
}

// The default glyph of filled or empty pixels as its round trip through UTF-16 gives it. The
// code page never changes, so each is converted once for the process, not once a call.
const std::string& DefaultGlyph(bool filled) {
    static const std::string emptyGlyph = UnicodeToAnsi(AnsiToUnicode("\xA1\xF0"));
    static const std::string filledGlyph = UnicodeToAnsi(AnsiToUnicode("\xA1\xF1"));
    return filled ? filledGlyph : emptyGlyph;
}

char* Put(const std::string& glyph, char* out) {
    std::memcpy(out, glyph.data(), glyph.size());
    return out + glyph.size();
}

// A row of glyphs both Size bytes long, each copied as a word of its own size rather than
// through a call that must first look at the length.
template <size_t Size>
char* PutRowOf(std::span<const uint32_t> row, const char* empty, const char* filled, char* out) {
    for (const uint32_t argb : row) {
        std::memcpy(out, argb != 0 ? filled : empty, Size);
        out += Size;
    }
    return out;
}

char* PutRow(std::span<const uint32_t> row, const ArtGlyphs& glyphs, char* out) {
    const char* empty = glyphs.empty.data();
    const char* filled = glyphs.filled.data();
    if (glyphs.empty.size() == glyphs.filled.size()) {
        switch (glyphs.empty.size()) {
            case 1:
                return PutRowOf<1>(row, empty, filled, out);
            case 2:
                return PutRowOf<2>(row, empty, filled, out);
            case 3:
                return PutRowOf<3>(row, empty, filled, out);
            case 4:
                return PutRowOf<4>(row, empty, filled, out);
            default:
                break;
        }
    }
    for (const uint32_t argb : row)
        out = Put(argb != 0 ? glyphs.filled : glyphs.empty, out);
    return out;
}

Outcome Compose(std::span<const uint8_t> png, const ArtGlyphs& glyphs, std::string& art) {
    Image picture;
    if (png.empty() || !picture.LoadFromBytes(png))
        return Outcome::NotAPicture;
    const std::optional<ArgbPixels> pixels = ArgbPixels::Read(picture);
    if (!pixels)
        return OutcomeOf(g_lastStatus);
    const std::optional<size_t> length = ArtLength(*pixels, glyphs);
    if (!length)
        return Outcome::ArtTooLarge;

    // The art's length is known, so its bytes are written in place rather than appended glyph
    // by glyph; a row callback that stops the walk leaves the art at the rows made.
    art.resize(*length);
    char* out = art.data();
    for (int32_t y = 0; y < pixels->Height(); ++y) {
        out = PutRow(pixels->Row(y), glyphs, out);
        out = Put(glyphs.lineEnd, out);
        if (!RunRowCallback())
            break;
    }
    art.resize(static_cast<size_t>(out - art.data()));
    return Outcome::Done;
}

}  // namespace

std::string ComposeArt(std::span<const uint8_t> png, const ArtGlyphs& glyphs,
                       Outcome* outcome) noexcept {
    std::string art;
    const Outcome composed = Guarded([&] { return Compose(png, glyphs, art); });
    Report(composed, outcome);
    if (composed != Outcome::Done)
        art = std::string();  // the rows made before a failure are no art, and their memory goes
    return art;
}

std::string ComposeCharacterArt(std::span<const uint8_t> png,
                                const std::optional<ByteBuffer>& emptyGlyph,
                                const std::optional<ByteBuffer>& filledGlyph,
                                Outcome* outcome) noexcept {
    // Each glyph is converted once for the whole picture, not once per pixel: the result is the
    // same, since a glyph converts the same way every time.
    ArtGlyphs glyphs;
    const Outcome converted = Guarded([&] {
        glyphs.empty = emptyGlyph ? UnicodeToAnsi(*emptyGlyph) : DefaultGlyph(false);
        glyphs.filled = filledGlyph ? UnicodeToAnsi(*filledGlyph) : DefaultGlyph(true);
        glyphs.lineEnd = "\r\n";
        return Outcome::Done;
    });
    if (converted != Outcome::Done) {
        Report(converted, outcome);
        return {};
    }
    return ComposeArt(png, glyphs, outcome);
}

}  // namespace charart

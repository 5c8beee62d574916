#include "engine/ComposeCharacterArt.h"

#include <cstring>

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
    const auto put = [&out](const std::string& glyph) {
        std::memcpy(out, glyph.data(), glyph.size());
        out += glyph.size();
    };
    for (int32_t y = 0; y < pixels->Height(); ++y) {
        for (const uint32_t argb : pixels->Row(y))
            put(argb != 0 ? glyphs.filled : glyphs.empty);
        put(glyphs.lineEnd);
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

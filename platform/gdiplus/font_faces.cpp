#include "platform/gdiplus/font_faces_p.h"

#include FT_TRUETYPE_TABLES_H
#include <hb-ft.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <utility>

namespace charart::gdiplus {
namespace {

// The glyphs a face's character map gives, as the face answers HarfBuzz: looked up once per
// character, kept in pages of 256 characters made on first use, found through a directory per
// plane, so that a text of a few characters clears a few kilobytes rather than a table for all
// of Unicode.
class NominalGlyphs {
public:
    // The glyph of ch, from font (the FreeType font beneath) the first time it is asked. Inline:
    // HarfBuzz asks for every character of every text, and only a character not yet seen calls
    // out.
    bool Find(hb_font_t* font, hb_codepoint_t ch, hb_codepoint_t* glyph) {
        uint32_t known = kUnknown;
        if (ch < kCharacters)
            if (const Plane* plane = planes_[ch / kPlaneSize].get())
                if (const Page* page = (*plane)[ch % kPlaneSize / kPageSize].get())
                    known = (*page)[ch % kPageSize];
        if (known == kUnknown)
            known = Learn(font, ch);
        if (known == kMissing)
            return false;
        *glyph = known - 1;
        return true;
    }

private:
    // Asks the font beneath for ch and keeps its answer; returns it as a page holds it.
    [[gnu::noinline]] uint32_t Learn(hb_font_t* font, hb_codepoint_t ch) {
        hb_codepoint_t found = 0;
        const uint32_t known = hb_font_get_nominal_glyph(font, ch, &found) ? found + 1 : kMissing;
        if (ch >= kCharacters)
            return known;
        std::unique_ptr<Plane>& plane = planes_[ch / kPlaneSize];
        if (!plane)
            plane = std::make_unique<Plane>();
        std::unique_ptr<Page>& page = (*plane)[ch % kPlaneSize / kPageSize];
        if (!page)
            page = std::make_unique<Page>();
        (*page)[ch % kPageSize] = known;
        return known;
    }

    static constexpr hb_codepoint_t kCharacters = 0x110000;
    static constexpr hb_codepoint_t kPlaneSize = 0x10000;
    static constexpr hb_codepoint_t kPageSize = 256;
    static constexpr uint32_t kUnknown = 0;
    static constexpr uint32_t kMissing = UINT32_MAX;
    // Glyph + 1, kMissing, or kUnknown for each character of the page.
    using Page = std::array<uint32_t, kPageSize>;
    using Plane = std::array<std::unique_ptr<Page>, kPlaneSize / kPageSize>;
    std::array<std::unique_ptr<Plane>, kCharacters / kPlaneSize> planes_;
};

struct DrawnGlyphHash {
    std::size_t operator()(const DrawnGlyphKey& key) const {
        uint64_t h = key.glyph;
        h = h * 31 + static_cast<uint64_t>(key.mode) * 4 + key.slant * 2 + key.embolden;
        h = h * 0x9E3779B97F4A7C15u + static_cast<uint64_t>(key.shiftX);
        h = h * 0x9E3779B97F4A7C15u + static_cast<uint64_t>(key.shiftY);
        return static_cast<std::size_t>(h ^ (h >> 29));
    }
};

// Values a face keeps at its size, bounded in bytes: a value that would pass the bound lets all
// the others go first. A new size forgets them all.
template <class Key, class Value, class Hash, std::size_t MaxBytes>
class SizeMemo {
public:
    const Value* Find(const Key& key) const {
        auto known = values_.find(key);
        return known == values_.end() ? nullptr : &known->second;
    }
    // Keeps value under key, counted as size bytes.
    void Keep(const Key& key, Value value, std::size_t size) {
        if (bytes_ + size > MaxBytes)
            Clear();
        values_.insert_or_assign(key, std::move(value));
        bytes_ += size;
    }
    void Clear() {
        values_.clear();
        bytes_ = 0;
    }

private:
    std::unordered_map<Key, Value, Hash> values_;
    std::size_t bytes_ = 0;
};

// The glyphs drawn at a face's size: the same text drawn again, as a program that redraws does,
// loads and renders none of them again. A glyph larger than a small share of the bound is drawn
// afresh each time instead.
constexpr std::size_t kMaxDrawnBytes = std::size_t{1} << 20;
constexpr std::size_t kMaxDrawnGlyphBytes = kMaxDrawnBytes / 64;
using DrawnGlyphs = SizeMemo<DrawnGlyphKey, Coverage, DrawnGlyphHash, kMaxDrawnBytes>;

// The runs shaped at a face's size, by the hash of their key; two keys of one hash keep the
// later run.
using ShapedRuns = SizeMemo<uint64_t, ShapedRun, std::hash<uint64_t>, std::size_t{1} << 18>;

struct Faces {
    std::mutex mutex;
    FT_Library library = nullptr;
    struct Entry {
        FT_Face face = nullptr;
        // The HarfBuzz font over the FreeType face, and the font shaping uses: one beneath it
        // that keeps the character map's answers, so each character is looked up once.
        hb_font_t* freeType = nullptr;
        hb_font_t* shaping = nullptr;
        std::unique_ptr<NominalGlyphs> nominal;
        // A face opened from bytes holds them only weakly: the face goes once nothing else does.
        std::weak_ptr<const FontBytes> bytes;
        bool fromBytes = false;
        // The character size last set, in 26.6 pixels; 0 before any.
        FT_F26Dot6 size = 0;
        // The load flags the HarfBuzz font last read glyphs under.
        std::optional<FT_Int32> shapingFlags;
        // Ink extents of glyphs at that size, by glyph and load flags.
        std::unordered_map<uint64_t, InkExtent> inks;
        // Glyphs drawn at that size.
        DrawnGlyphs drawn;
        // Runs shaped at that size.
        ShapedRuns shaped;
    };
    using Key = std::tuple<std::string, int, const FontBytes*>;
    using KeyView = std::tuple<std::string_view, int, const FontBytes*>;
    // Orders keys and views of them alike, each compared as a view.
    struct ByView {
        using is_transparent = void;
        static KeyView View(const Key& key) {
            return {std::get<0>(key), std::get<1>(key), std::get<2>(key)};
        }
        static const KeyView& View(const KeyView& key) { return key; }
        template <class A, class B>
        bool operator()(const A& a, const B& b) const {
            return View(a) < View(b);
        }
    };
    // Looked up by a view of the path: every layout opens its face.
    std::map<Key, Entry, ByView> open;
    std::unordered_map<FT_Face, Entry*> byFace;
    // The face last found, and the file last opened: a layout opens its font's face and asks
    // after it many times.
    FT_Face lastFace = nullptr;
    Entry* lastEntry = nullptr;
    const Key* lastKey = nullptr;
    FT_Face lastKeyFace = nullptr;

    Entry* Find(FT_Face face) {
        if (face != lastFace) {
            auto found = byFace.find(face);
            if (found == byFace.end())
                return nullptr;
            lastFace = face;
            lastEntry = found->second;
        }
        return lastEntry;
    }

    static void Close(Entry& entry) {
        if (entry.shaping)
            hb_font_destroy(entry.shaping);
        if (entry.freeType)
            hb_font_destroy(entry.freeType);
        if (entry.face)
            FT_Done_Face(entry.face);
        entry = Entry{};
    }

    // Closes the faces whose bytes are gone. Nothing that draws can still use one: a call that
    // draws holds the font, and the font holds the bytes.
    void Sweep() {
        for (auto at = open.begin(); at != open.end();) {
            if (at->second.fromBytes && at->second.bytes.expired()) {
                byFace.erase(at->second.face);
                if (lastFace == at->second.face)
                    lastFace = nullptr;
                if (lastKey == &at->first)
                    lastKey = nullptr;
                Close(at->second);
                at = open.erase(at);
            } else {
                ++at;
            }
        }
    }

    ~Faces() {
        for (auto& [key, entry] : open)
            Close(entry);
        if (library)
            FT_Done_FreeType(library);
    }
};

Faces& TheFaces() {
    static Faces faces;
    return faces;
}

// The font beneath answers everything but the character map, in its own units: the shaping
// font keeps its scale so that nothing it passes on is rescaled.
void FollowScale(Faces::Entry& entry) {
    int x = 0, y = 0;
    hb_font_get_scale(entry.freeType, &x, &y);
    hb_font_set_scale(entry.shaping, x, y);
    unsigned xPpem = 0, yPpem = 0;
    hb_font_get_ppem(entry.freeType, &xPpem, &yPpem);
    hb_font_set_ppem(entry.shaping, xPpem, yPpem);
    hb_font_set_ptem(entry.shaping, hb_font_get_ptem(entry.freeType));
}

hb_bool_t NominalGlyph(hb_font_t* font, void* data, hb_codepoint_t ch, hb_codepoint_t* glyph,
                       void*) {
    return static_cast<NominalGlyphs*>(data)->Find(hb_font_get_parent(font), ch, glyph);
}

unsigned NominalGlyphsOf(hb_font_t* font, void* data, unsigned count, const hb_codepoint_t* ch,
                         unsigned chStride, hb_codepoint_t* glyph, unsigned glyphStride, void*) {
    auto* known = static_cast<NominalGlyphs*>(data);
    hb_font_t* parent = hb_font_get_parent(font);
    for (unsigned i = 0; i < count; ++i) {
        if (!known->Find(parent, *ch, glyph))
            return i;
        ch = reinterpret_cast<const hb_codepoint_t*>(reinterpret_cast<const char*>(ch) + chStride);
        glyph = reinterpret_cast<hb_codepoint_t*>(reinterpret_cast<char*>(glyph) + glyphStride);
    }
    return count;
}

hb_font_funcs_t* NominalGlyphFuncs() {
    static hb_font_funcs_t* const funcs = [] {
        hb_font_funcs_t* made = hb_font_funcs_create();
        hb_font_funcs_set_nominal_glyph_func(made, NominalGlyph, nullptr, nullptr);
        hb_font_funcs_set_nominal_glyphs_func(made, NominalGlyphsOf, nullptr, nullptr);
        hb_font_funcs_make_immutable(made);
        return made;
    }();
    return funcs;
}

}  // namespace

std::unique_lock<std::mutex> FaceLock() {
    return std::unique_lock(TheFaces().mutex);
}

FT_Library FaceLibrary() {
    Faces& faces = TheFaces();
    if (!faces.library && FT_Init_FreeType(&faces.library) != 0)
        faces.library = nullptr;
    return faces.library;
}

FT_Face OpenFace(const FaceFile& file) {
    Faces& faces = TheFaces();
    FT_Library library = FaceLibrary();
    if (!library)
        return nullptr;
    if (const Faces::Key* last = faces.lastKey; last && std::get<1>(*last) == file.index &&
                                                std::get<2>(*last) == file.bytes.get() &&
                                                std::get<0>(*last) == file.path)
        return faces.lastKeyFace;
    auto known = faces.open.find(Faces::KeyView{
        file.path, file.index, file.bytes.get()});
    if (known != faces.open.end()) {
        faces.lastKey = &known->first;
        faces.lastKeyFace = known->second.face;
        return known->second.face;
    }
    const Faces::Key key{file.path, file.index, file.bytes.get()};
    if (file.bytes)
        faces.Sweep();
    Faces::Entry entry;
    FT_Face face = nullptr;
    const FT_Error error =
        file.bytes ? FT_New_Memory_Face(library, file.bytes->data(),
                                        static_cast<FT_Long>(file.bytes->size()), file.index, &face)
                   : FT_New_Face(library, file.path.c_str(), file.index, &face);
    if (error != 0)
        face = nullptr;
    // A face without a Unicode map cannot show text handed in as UTF-16.
    if (face && FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0) {
        FT_Done_Face(face);
        face = nullptr;
    }
    entry.face = face;
    entry.bytes = file.bytes;
    entry.fromBytes = file.bytes != nullptr;
    auto [at, inserted] = faces.open.emplace(key, std::move(entry));
    if (face)
        faces.byFace[face] = &at->second;
    return face;
}

void SetPixelSize(FT_Face face, double emPixels) {
    const FT_F26Dot6 size = std::max<FT_F26Dot6>(std::lround(emPixels * 64), 1);
    Faces& faces = TheFaces();
    Faces::Entry* entry = faces.Find(face);
    // Setting a size, even the same one, makes FreeType run the face's hinting program again
    // at the next glyph: for a large CJK face that costs more than shaping a line.
    if (entry && entry->size == size)
        return;
    FT_Set_Char_Size(face, 0, size, 72, 72);
    if (!entry)
        return;
    entry->size = size;
    entry->inks.clear();
    entry->drawn.Clear();
    entry->shaped.Clear();
    if (entry->freeType) {
        hb_ft_font_changed(entry->freeType);
        FollowScale(*entry);
    }
}

std::optional<InkExtent> KnownInk(FT_Face face, unsigned glyph, FT_Int32 flags) {
    Faces& faces = TheFaces();
    const Faces::Entry* entry = faces.Find(face);
    if (!entry)
        return std::nullopt;
    const auto& inks = entry->inks;
    auto known = inks.find(static_cast<uint64_t>(glyph) << 32 | static_cast<uint32_t>(flags));
    if (known == inks.end())
        return std::nullopt;
    return known->second;
}

void RememberInk(FT_Face face, unsigned glyph, FT_Int32 flags, const InkExtent& ink) {
    Faces& faces = TheFaces();
    Faces::Entry* entry = faces.Find(face);
    if (!entry)
        return;
    auto& inks = entry->inks;
    // Enough for the glyphs a text uses at the ends of its lines.
    constexpr std::size_t kMaxRemembered = 4096;
    if (inks.size() >= kMaxRemembered)
        inks.clear();
    inks[static_cast<uint64_t>(glyph) << 32 | static_cast<uint32_t>(flags)] = ink;
}

const Coverage* KnownDrawnGlyph(FT_Face face, const DrawnGlyphKey& key) {
    const Faces::Entry* entry = TheFaces().Find(face);
    return entry ? entry->drawn.Find(key) : nullptr;
}

void RememberDrawnGlyph(FT_Face face, const DrawnGlyphKey& key, const Coverage& drawn) {
    Faces::Entry* entry = TheFaces().Find(face);
    const std::size_t size = sizeof(Coverage) + drawn.alpha.size();
    if (entry && size <= kMaxDrawnGlyphBytes)
        entry->drawn.Keep(key, drawn, size);
}

uint64_t ShapedRunKey::Hash() const {
    uint64_t h = 0xCBF29CE484222325u;
    const auto mix = [&h](uint64_t value) { h = (h ^ value) * 0x100000001B3u; };
    for (const char16_t unit : text)
        mix(unit);
    mix(static_cast<uint64_t>(shaping.offset) << 32 | static_cast<uint32_t>(shaping.length));
    mix(static_cast<uint64_t>(static_cast<uint32_t>(shaping.loadFlags)) << 32 | shaping.direction);
    return h ^ (h >> 32);
}

const ShapedRun* KnownShapedRun(FT_Face face, const ShapedRunKey& key) {
    const Faces::Entry* entry = TheFaces().Find(face);
    const ShapedRun* known = entry ? entry->shaped.Find(key.Hash()) : nullptr;
    return known && known->Matches(key) ? known : nullptr;
}

void RememberShapedRun(FT_Face face, const ShapedRunKey& key, const hb_glyph_info_t* infos,
                       const hb_glyph_position_t* positions, unsigned count,
                       uint32_t textStart) {
    Faces::Entry* entry = TheFaces().Find(face);
    if (!entry || key.shaping.length > kMaxRememberedRunUnits)
        return;
    ShapedRun run{std::u16string(key.text), key.shaping,
                  std::vector<hb_glyph_info_t>(infos, infos + count),
                  std::vector<hb_glyph_position_t>(positions, positions + count)};
    for (hb_glyph_info_t& info : run.infos)
        info.cluster -= textStart;
    const std::size_t size = sizeof(ShapedRun) + key.text.size() * sizeof(char16_t) +
                             count * (sizeof(hb_glyph_info_t) + sizeof(hb_glyph_position_t));
    entry->shaped.Keep(key.Hash(), std::move(run), size);
}

hb_font_t* ShapingFont(FT_Face face, FT_Int32 loadFlags) {
    Faces& faces = TheFaces();
    Faces::Entry* found = faces.Find(face);
    if (!found)
        return nullptr;
    Faces::Entry& entry = *found;
    if (!entry.shaping) {
        entry.freeType = hb_ft_font_create_referenced(face);
        entry.nominal = std::make_unique<NominalGlyphs>();
        entry.shaping = hb_font_create_sub_font(entry.freeType);
        hb_font_set_funcs(entry.shaping, NominalGlyphFuncs(), entry.nominal.get(), nullptr);
        FollowScale(entry);
    }
    if (entry.shapingFlags != loadFlags) {
        hb_ft_font_set_load_flags(entry.freeType, loadFlags);
        // HarfBuzz keeps the advances it read under the flags before (hinted or not): they go
        // with them.
        hb_ft_font_changed(entry.freeType);
        FollowScale(entry);
        entry.shapingFlags = loadFlags;
    }
    return entry.shaping;
}

DesignMetrics MetricsOf(FT_Face face) {
    DesignMetrics metrics;
    metrics.emHeight = face->units_per_EM ? face->units_per_EM : 2048;
    int ascent = face->ascender;
    int descent = -face->descender;
    int hheaSpacing = face->height;
    // The Windows ascent and descent are what GDI+ reports as a cell's; the typographic line
    // gap widens the line only where the hhea spacing asks for more.
    if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
        os2 && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
        ascent = os2->usWinAscent;
        descent = os2->usWinDescent;
    }
    if (auto* hhea = static_cast<TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA)))
        hheaSpacing = hhea->Ascender - hhea->Descender + hhea->Line_Gap;
    metrics.cellAscent = std::max(ascent, 0);
    metrics.cellDescent = std::max(descent, 0);
    metrics.lineSpacing = std::max(metrics.cellAscent + metrics.cellDescent, hheaSpacing);
    metrics.underlinePosition = -face->underline_position;
    metrics.underlineThickness = std::max<int>(face->underline_thickness, 0);
    if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
        os2 && os2->version != 0xFFFF && os2->yStrikeoutSize > 0) {
        metrics.strikeoutPosition = os2->yStrikeoutPosition;
        metrics.strikeoutThickness = os2->yStrikeoutSize;
    }
    return metrics;
}

}  // namespace charart::gdiplus

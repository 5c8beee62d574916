#include "platform/gdiplus/font_faces_p.h"

#include FT_TRUETYPE_TABLES_H
#include <hb-ft.h>

#include <algorithm>
#include <map>
#include <memory>
#include <utility>

namespace charart::gdiplus {
namespace {

struct Faces {
    std::mutex mutex;
    FT_Library library = nullptr;
    struct Entry {
        FT_Face face = nullptr;
        hb_font_t* shaping = nullptr;
    };
    std::map<std::pair<std::string, int>, Entry> open;

    ~Faces() {
        for (auto& [key, entry] : open) {
            if (entry.shaping)
                hb_font_destroy(entry.shaping);
            if (entry.face)
                FT_Done_Face(entry.face);
        }
        if (library)
            FT_Done_FreeType(library);
    }
};

Faces& TheFaces() {
    static Faces faces;
    return faces;
}

}  // namespace

std::unique_lock<std::mutex> FaceLock() {
    return std::unique_lock(TheFaces().mutex);
}

FT_Face OpenFace(const FaceFile& file) {
    Faces& faces = TheFaces();
    if (!faces.library && FT_Init_FreeType(&faces.library) != 0) {
        faces.library = nullptr;
        return nullptr;
    }
    auto [at, inserted] = faces.open.try_emplace({file.path, file.index});
    if (inserted) {
        FT_Face face = nullptr;
        if (FT_New_Face(faces.library, file.path.c_str(), file.index, &face) != 0)
            face = nullptr;
        // A face without a Unicode map cannot show text handed in as UTF-16.
        if (face && FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0) {
            FT_Done_Face(face);
            face = nullptr;
        }
        at->second.face = face;
    }
    return at->second.face;
}

hb_font_t* ShapingFont(FT_Face face) {
    for (auto& [key, entry] : TheFaces().open) {
        if (entry.face != face)
            continue;
        if (!entry.shaping)
            entry.shaping = hb_ft_font_create_referenced(face);
        else
            hb_ft_font_changed(entry.shaping);
        return entry.shaping;
    }
    return nullptr;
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
    return metrics;
}

}  // namespace charart::gdiplus

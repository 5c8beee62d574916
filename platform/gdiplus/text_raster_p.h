// Laid-out text as coverage: one byte per pixel, 0 for none and 255 for full, in the pixels of the
// surface. Glyphs that overlap take the larger coverage, so no pixel is darker than one glyph
// makes it. Pixels outside the layout's clip (by their centres) and outside limit get none.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/gdiplus/text_layout_p.h"

namespace charart::gdiplus {

struct Coverage {
    // The pixel rectangle covered; empty when no pixel has ink.
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    // Rows of width bytes, top down.
    std::vector<uint8_t> alpha;

    bool Empty() const { return width <= 0 || height <= 0; }
};

// FaceLock must be held. limit is the surface's pixel rectangle.
Coverage RasterizeText(const TextLayout& layout, const Gdiplus::Rect& limit);

}  // namespace charart::gdiplus

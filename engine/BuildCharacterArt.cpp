#include "engine/BuildCharacterArt.h"

#include "engine/ComposeCharacterArt.h"
#include "engine/RenderTextToPng.h"

namespace charart {

std::string BuildCharacterArt(const ByteBuffer& text, const std::optional<ByteBuffer>& emptyGlyph,
                              const std::optional<ByteBuffer>& filledGlyph) {
    return ComposeCharacterArt(RenderTextToPng(text), emptyGlyph, filledGlyph);
}

}  // namespace charart

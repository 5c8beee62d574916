// A line of text drawn into a PNG picture cut close to its ink.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/Outcome.h"
#include "text/Conversions.h"

namespace charart {

// The family that text is drawn in unless another is asked for: 宋体, as GBK.
inline constexpr char kDefaultFontFamily[] = "\xCB\xCE\xCC\xE5";
inline constexpr char16_t kDefaultFontFamilyUnits[] = u"宋体";

// The canvas that text is drawn on, in pixels: no picture is larger.
inline constexpr int32_t kCanvasWidth = 2000;
inline constexpr int32_t kCanvasHeight = 1000;

// Draws text (UTF-16LE bytes, up to its first NUL unit) in opaque black on a transparent
// 2000 x 1000 canvas in fontFamily (GBK; 宋体 when omitted) at emSize (12 when omitted) world
// units, which are pixels here, in style (a FontStyle, regular when omitted). A rendering hint
// given, 0 included, is applied to the drawing only; the text is always measured with the
// canvas's own. The canvas is cut to the measured text, 2 pixels wider, its blank margins are
// trimmed, and the result comes back as a 32-bit ARGB PNG.
//
// A text that gives no picture gives no bytes, and *outcome (when given) says why: an empty
// text, a family no installed font has, bounds that reach past the canvas, a text that lays out
// to less than a pixel or to nothing at all, or a failure on the way. A text of blank characters
// (spaces) that take room gives a blank picture. Needs an open GDI+ session.
ByteBuffer RenderTextToPng(const ByteBuffer& text,
                           const std::optional<std::string>& fontFamily = std::nullopt,
                           std::optional<float> emSize = std::nullopt,
                           std::optional<int32_t> style = std::nullopt,
                           std::optional<int32_t> textRenderingHint = std::nullopt,
                           Outcome* outcome = nullptr) noexcept;

}  // namespace charart

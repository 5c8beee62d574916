#include "engine/RenderTextToPng.h"

#include "engine/MeasureTextBounds.h"
#include "engine/Outcome_p.h"
#include "engine/TrimBlankMargins.h"
#include "engine/Values.h"
#include "gdiplus/Font.h"
#include "gdiplus/FontFamily.h"
#include "gdiplus/Graphics.h"
#include "gdiplus/Image.h"
#include "gdiplus/Pen.h"
#include "gdiplus/SolidBrush.h"
#include "gdiplus/StringFormat.h"

namespace charart {

namespace {

constexpr int32_t kPixelFormat32bppARGB = 2498570;
constexpr char kPngFormat[] = "{B96B3CAF-0728-11D3-9D7B-0000F81EF32E}";

// Makes the font as Font::CreateFromName does, the family first and the font from it, and
// answers the status of the step that failed: a family that is not installed and a style that
// the family lacks are told apart. The default family is named by its UTF-16 form, which is what
// its GBK name converts to, so that a run in it never loads the code page's converter.
Gdiplus::Status MakeFont(Font& font, const std::optional<std::string>& familyName, float emSize,
                         int32_t style) {
    FontFamily family;
    const bool made = familyName ? family.CreateFromName(*familyName)
                                 : family.CreateFromNameW(Utf16ToBuffer(kDefaultFontFamilyUnits));
    if (!made)
        return g_lastStatus;
    font.Create(family, emSize, style);
    const Gdiplus::Status status = g_lastStatus;
    family.Delete();
    return status;
}

bool ReachesPastCanvas(const RectF& bounds) {
    return bounds.X < 0 || bounds.Y < 0 || bounds.X + bounds.Width > float(kCanvasWidth) ||
           bounds.Y + bounds.Height > float(kCanvasHeight);
}

// Why the measured bounds could not be cut out of the canvas: the crop refuses a rectangle that
// reaches past the bitmap or holds no whole pixel as an invalid parameter.
Outcome CropRefused(const RectF& bounds, Gdiplus::Status cropStatus) {
    if (ReachesPastCanvas(bounds))
        return Outcome::TooLargeForCanvas;
    if (cropStatus != Gdiplus::InvalidParameter)
        return OutcomeOf(cropStatus);
    // Characters that take no room measure as an empty region, whose bounds are all 0 before
    // the widening; a text that takes room has the height of its line, however small.
    return bounds.Height > 0 ? Outcome::TooSmallForAPixel : Outcome::NoVisibleCharacters;
}

Outcome Render(const ByteBuffer& text, const std::optional<std::string>& fontFamily,
               std::optional<float> emSize, std::optional<int32_t> style,
               std::optional<int32_t> textRenderingHint, ByteBuffer& png) {
    Font font;
    StringFormat format;
    Pen pen;
    SolidBrush brush;
    Image canvas;
    Graphics graphics;
    RectF bounds{0, 0, 0, 0};
    Image crop;

    const Gdiplus::Status fontStatus =
        MakeFont(font, fontFamily, emSize.value_or(12.0f), style.value_or(0));
    format.Create(Gdiplus::StringFormatFlagsNoWrap);
    format.SetTrimming(Gdiplus::StringTrimmingNone);
    // The pen is part of the drawing kit but draws nothing here.
    pen.Create(ColorToArgb(255), 1.0f);
    brush.Create(ColorToArgb(0));
    canvas.CreateBitmap(kCanvasWidth, kCanvasHeight, kPixelFormat32bppARGB);
    const Gdiplus::Status canvasStatus = g_lastStatus;
    graphics.FromImage(canvas);
    const Gdiplus::Status graphicsStatus = g_lastStatus;

    const int32_t length = static_cast<int32_t>(Utf16UnitsBeforeNul(text));
    const RectF layout = MakeRectF(0, 0, static_cast<float>(canvas.GetWidth()),
                                   static_cast<float>(canvas.GetHeight()));
    const bool measured = MeasureTextBounds(graphics.GetHandle(), text, font.GetHandle(),
                                            format.GetHandle(), 0, length, layout, &bounds);

    if (textRenderingHint)
        graphics.SetTextRenderingHint(*textRenderingHint);
    // Drawn into the measured bounds, not the whole canvas: the layout lands where it was
    // measured, offset by the bounds' corner, and whatever falls outside them is clipped.
    graphics.DrawStringW(text, font, brush, bounds, &format);
    const Gdiplus::Status drawStatus = g_lastStatus;
    const bool cropped = canvas.CloneBitmapArea(bounds, kPixelFormat32bppARGB, crop);
    const Gdiplus::Status cropStatus = g_lastStatus;
    const Outcome trimmed = TrimBlankMargins(crop);
    png = crop.SaveToBytes(kPngFormat);
    const Gdiplus::Status saveStatus = g_lastStatus;

    crop.Dispose();
    brush.Delete();
    pen.Delete();
    graphics.Delete();
    format.Delete();
    canvas.Dispose();
    font.Delete();

    // Every step ran whatever happened before it; the first reason found in the order of the
    // steps is the one that counts.
    if (length == 0)
        return Outcome::EmptyText;
    if (fontStatus != Gdiplus::Ok)
        return OutcomeOf(fontStatus);
    if (canvasStatus != Gdiplus::Ok)
        return OutcomeOf(canvasStatus);
    if (graphicsStatus != Gdiplus::Ok)
        return OutcomeOf(graphicsStatus);
    if (!measured)
        return Outcome::Failed;
    if (!cropped)
        return CropRefused(bounds, cropStatus);
    if (drawStatus != Gdiplus::Ok)
        return OutcomeOf(drawStatus);
    if (trimmed != Outcome::Done)
        return trimmed;
    return OutcomeOf(saveStatus);
}

}  // namespace

ByteBuffer RenderTextToPng(const ByteBuffer& text, const std::optional<std::string>& fontFamily,
                           std::optional<float> emSize, std::optional<int32_t> style,
                           std::optional<int32_t> textRenderingHint, Outcome* outcome) noexcept {
    ByteBuffer png;
    const Outcome rendered =
        Guarded([&] { return Render(text, fontFamily, emSize, style, textRenderingHint, png); });
    Report(rendered, outcome);
    if (rendered != Outcome::Done)
        png = ByteBuffer();  // whatever was encoded on the way is no picture of the text
    return png;
}

}  // namespace charart

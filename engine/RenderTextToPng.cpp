#include "engine/RenderTextToPng.h"

#include "engine/MeasureTextBounds.h"
#include "engine/TrimBlankMargins.h"
#include "engine/Values.h"
#include "gdiplus/Font.h"
#include "gdiplus/Graphics.h"
#include "gdiplus/Image.h"
#include "gdiplus/Pen.h"
#include "gdiplus/SolidBrush.h"
#include "gdiplus/StringFormat.h"

namespace charart {

namespace {

constexpr int32_t kCanvasWidth = 2000;
constexpr int32_t kCanvasHeight = 1000;
constexpr int32_t kPixelFormat32bppARGB = 2498570;
constexpr char kPngFormat[] = "{B96B3CAF-0728-11D3-9D7B-0000F81EF32E}";

}  // namespace

ByteBuffer RenderTextToPng(const ByteBuffer& text, const std::optional<std::string>& fontFamily,
                           std::optional<float> emSize, std::optional<int32_t> style,
                           std::optional<int32_t> textRenderingHint) {
    Font font;
    StringFormat format;
    Pen pen;
    SolidBrush brush;
    Image canvas;
    Graphics graphics;
    RectF bounds{0, 0, 0, 0};
    Image crop;

    font.CreateFromName(fontFamily.value_or(kDefaultFontFamily), emSize.value_or(12.0f),
                        style.value_or(0));
    format.Create(Gdiplus::StringFormatFlagsNoWrap);
    format.SetTrimming(Gdiplus::StringTrimmingNone);
    // The pen is part of the drawing kit but draws nothing here.
    pen.Create(ColorToArgb(255), 1.0f);
    brush.Create(ColorToArgb(0));
    canvas.CreateBitmap(kCanvasWidth, kCanvasHeight, kPixelFormat32bppARGB);
    graphics.FromImage(canvas);

    const int32_t length = static_cast<int32_t>(Utf16UnitsBeforeNul(text));
    const RectF layout = MakeRectF(0, 0, static_cast<float>(canvas.GetWidth()),
                                   static_cast<float>(canvas.GetHeight()));
    MeasureTextBounds(graphics.GetHandle(), text, font.GetHandle(), format.GetHandle(), 0, length,
                      layout, &bounds);

    if (textRenderingHint)
        graphics.SetTextRenderingHint(*textRenderingHint);
    // Drawn into the measured bounds, not the whole canvas: the layout lands where it was
    // measured, offset by the bounds' corner, and whatever falls outside them is clipped.
    graphics.DrawStringW(text, font, brush, bounds, &format);
    canvas.CloneBitmapArea(bounds, kPixelFormat32bppARGB, crop);
    TrimBlankMargins(crop);
    ByteBuffer png = crop.SaveToBytes(kPngFormat);

    crop.Dispose();
    brush.Delete();
    pen.Delete();
    graphics.Delete();
    format.Delete();
    canvas.Dispose();
    font.Delete();
    return png;
}

}  // namespace charart

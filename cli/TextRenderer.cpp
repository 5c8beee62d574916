#include "cli/TextRenderer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <vector>

#include "cli/Run.h"
#include "cli/TextCodec.h"
#include "engine/MeasureTextBounds.h"
#include "engine/Outcome_p.h"
#include "engine/RenderTextToPng.h"
#include "engine/TrimBlankMargins.h"
#include "engine/Values.h"
#include "gdiplus/SolidBrush.h"
#include "platform/win32/handle_number.h"
#include "platform/win32/utf8.h"

namespace charart::cli {

namespace {

using platform::ToOpaque;

constexpr int32_t kAntiAlias = 4;

// Why a file that GDI+ found no font in was refused, in the words of the system where it has
// them.
std::string WhyNoFont(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::strerror(errno);
    struct stat info {};
    const bool directory = fstat(fd, &info) == 0 && S_ISDIR(info.st_mode);
    close(fd);
    return directory ? "it is a directory" : "it holds no TrueType or OpenType font";
}

}  // namespace

TextRenderer::~TextRenderer() {
    measureGraphics_.Delete();
    font_.Delete();
    if (familyOwned_)
        family_.Delete();
    if (privateCollection_ != 0) {
        auto* collection = ToOpaque<Gdiplus::GpFontCollection>(privateCollection_);
        Gdiplus::DllExports::GdipDeletePrivateFontCollection(&collection);
    }
}

std::optional<int32_t> TextRenderer::Hint() const {
    if (line_.textRenderingHint)
        return line_.textRenderingHint;
    if (!line_.shades.empty())
        return kAntiAlias;  // shades need coverage to tell apart
    return std::nullopt;
}

std::optional<FontRefusal> TextRenderer::Open() {
    if (!line_.fontFile)
        return std::nullopt;
    const std::string& path = *line_.fontFile;
    Gdiplus::GpFontCollection* collection = nullptr;
    if (const Gdiplus::Status status =
            Gdiplus::DllExports::GdipNewPrivateFontCollection(&collection);
        status != Gdiplus::Ok)
        return FontRefusal{kExitNotDrawn, "cannot make a font collection"};
    privateCollection_ = platform::HandleNumber(collection);
    const std::u16string name = platform::Utf8ToUtf16(path);
    if (Gdiplus::DllExports::GdipPrivateAddFontFile(
            collection, reinterpret_cast<const WCHAR*>(name.c_str())) != Gdiplus::Ok)
        return FontRefusal{kExitUsage,
                           "cannot read the font file " + path + ": " + WhyNoFont(path)};

    FontCollection fonts;
    fonts.SetHandle(privateCollection_);
    if (line_.fontChosen) {
        if (!family_.CreateFromName(Utf8ToGbk(line_.fontFamily), &fonts))
            return FontRefusal{kExitNotDrawn, "the font file " + path + " has no family called '" +
                                                  line_.fontFamily + "'"};
        familyOwned_ = true;
        return std::nullopt;
    }
    std::vector<FontFamily> families;
    if (fonts.GetFamilies(1, families) < 1)
        return FontRefusal{kExitUsage, "cannot read the font file " + path +
                                           ": it holds no TrueType or OpenType font"};
    // The collection's own handle, which goes with the collection.
    family_.SetHandle(families.front().GetHandle());
    const std::vector<uint8_t> units = family_.GetFamilyNameW();
    familyName_ = platform::Utf16ToUtf8(Utf16FromBuffer(units));
    return std::nullopt;
}

Outcome TextRenderer::OpenFont() {
    if (fontTried_)
        return fontOutcome_;
    fontTried_ = true;
    if (family_.GetHandle() == 0) {
        // As in Draw, the default family is named by its UTF-16 form, which is what its GBK name
        // converts to, so that fitting to a width does not load the code page's converter.
        const bool made = line_.fontFamily == kDefaultFamily
                              ? family_.CreateFromNameW(Utf16ToBuffer(kDefaultFontFamilyUnits))
                              : family_.CreateFromName(Utf8ToGbk(line_.fontFamily));
        if (!made)
            return fontOutcome_ = OutcomeOf(g_lastStatus);
        familyOwned_ = true;
    }
    if (!font_.Create(family_, line_.emSize, line_.style))
        return fontOutcome_ = OutcomeOf(g_lastStatus);
    // Measured on a bitmap as the engine's canvas is, so lengths come out in its pixels.
    if (!measureBitmap_.CreateBitmap(1, 1, Gdiplus::PixelFormat32bppARGB) ||
        !measureGraphics_.FromImage(measureBitmap_) ||
        !wrapping_.Create(Gdiplus::StringFormatFlagsLineLimit) ||
        !wrapping_.SetTrimming(Gdiplus::StringTrimmingNone))
        return fontOutcome_ = OutcomeOf(g_lastStatus);
    return fontOutcome_ = Outcome::Done;
}

ByteBuffer TextRenderer::Draw(std::u16string_view text, Outcome* outcome) {
    const ByteBuffer units = Utf16ToBuffer(text);
    if (privateCollection_ == 0) {
        // The engine's own default needs no conversion to GBK and back.
        const std::optional<std::string> family =
            line_.fontFamily == kDefaultFamily ? std::nullopt
                                               : std::optional(Utf8ToGbk(line_.fontFamily));
        return RenderTextToPng(units, family, line_.emSize, line_.style, Hint(), outcome);
    }
    ByteBuffer png;
    Outcome drawn = OpenFont();
    if (drawn == Outcome::Done)
        drawn = DrawInFile(units, png);
    *outcome = drawn;
    if (drawn != Outcome::Done)
        png.clear();
    return png;
}

// The engine's steps (measure on the canvas, draw into the measured bounds, cut them out, trim
// the blank margins) with a font that the engine cannot look up by name.
Outcome TextRenderer::DrawInFile(const ByteBuffer& text, ByteBuffer& png) {
    const auto length = static_cast<int32_t>(Utf16UnitsBeforeNul(text));
    if (length == 0)
        return Outcome::EmptyText;
    StringFormat format;
    SolidBrush brush;
    Image canvas;
    if (!format.Create(Gdiplus::StringFormatFlagsNoWrap) ||
        !format.SetTrimming(Gdiplus::StringTrimmingNone) || !brush.Create(ColorToArgb(0)) ||
        !canvas.CreateBitmap(kCanvasWidth, kCanvasHeight, Gdiplus::PixelFormat32bppARGB))
        return OutcomeOf(g_lastStatus);
    Graphics graphics;
    if (!graphics.FromImage(canvas))
        return OutcomeOf(g_lastStatus);
    RectF bounds{0, 0, 0, 0};
    const RectF layout = MakeRectF(0, 0, float(kCanvasWidth), float(kCanvasHeight));
    if (!MeasureTextBounds(graphics.GetHandle(), text, font_.GetHandle(), format.GetHandle(), 0,
                           length, layout, &bounds))
        return Outcome::Failed;
    if (const std::optional<int32_t> hint = Hint())
        graphics.SetTextRenderingHint(*hint);
    if (!graphics.DrawStringW(text, font_, brush, bounds, &format))
        return OutcomeOf(g_lastStatus);
    Image crop;
    if (!canvas.CloneBitmapArea(bounds, Gdiplus::PixelFormat32bppARGB, crop)) {
        if (bounds.X < 0 || bounds.Y < 0 || bounds.X + bounds.Width > float(kCanvasWidth) ||
            bounds.Y + bounds.Height > float(kCanvasHeight))
            return Outcome::TooLargeForCanvas;
        if (g_lastStatus != Gdiplus::InvalidParameter)
            return OutcomeOf(g_lastStatus);
        return bounds.Height > 0 ? Outcome::TooSmallForAPixel : Outcome::NoVisibleCharacters;
    }
    if (const Outcome trimmed = TrimBlankMargins(crop); trimmed != Outcome::Done)
        return trimmed;
    png = crop.SaveToBytes(Image::kPngFormat);
    return png.empty() ? OutcomeOf(g_lastStatus) : Outcome::Done;
}

std::optional<int32_t> TextRenderer::LineHeight(Outcome* outcome) {
    if ((*outcome = OpenFont()) != Outcome::Done)
        return std::nullopt;
    const float height = font_.GetHeight(&measureGraphics_);
    if (!(height > 0) || height > float(kCanvasHeight)) {
        *outcome = OutcomeOf(g_lastStatus);
        return std::nullopt;
    }
    return static_cast<int32_t>(std::ceil(height));
}

std::optional<size_t> TextRenderer::UnitsOnFirstLine(std::u16string_view text, float width,
                                                     Outcome* outcome) {
    const std::optional<int32_t> height = LineHeight(outcome);
    if (!height)
        return std::nullopt;
    // Room for one whole line and no more: with the line limit, the layout stops there.
    const Gdiplus::RectF layout{0, 0, width, float(*height) * 1.5f};
    Gdiplus::RectF box{};
    INT fitted = 0, lines = 0;
    const Gdiplus::Status status = Gdiplus::DllExports::GdipMeasureString(
        ToOpaque<Gdiplus::GpGraphics>(measureGraphics_.GetHandle()),
        reinterpret_cast<const WCHAR*>(text.data()), static_cast<INT>(text.size()),
        ToOpaque<Gdiplus::GpFont>(font_.GetHandle()), &layout,
        ToOpaque<Gdiplus::GpStringFormat>(wrapping_.GetHandle()), &box, &fitted, &lines);
    if ((*outcome = OutcomeOf(status)) != Outcome::Done)
        return std::nullopt;
    return static_cast<size_t>(std::max(fitted, 0));
}

}  // namespace charart::cli

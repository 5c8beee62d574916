#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>

#include "platform/gdiplus/font_source_p.h"
#include "platform/gdiplus/gdiplus.h"

using namespace Gdiplus;
using namespace Gdiplus::DllExports;
namespace fs = std::filesystem;

namespace {

template <class T>
T* Forged(uintptr_t value) {
    return reinterpret_cast<T*>(value);
}

class FontTest : public ::testing::Test {
protected:
    void SetUp() override {
        GdiplusStartupInput input;
        ASSERT_EQ(GdiplusStartup(&token_, &input, nullptr), Ok);
        dir_ = fs::temp_directory_path() / ("charart-font-test-" + std::to_string(getpid()));
        fs::create_directories(dir_);
        cacheFile_ = (dir_ / "names").string();
        charart::gdiplus::SetFontNameCacheFile(cacheFile_);
    }
    void TearDown() override {
        charart::gdiplus::SetFontNameCacheFile({});
        fs::remove_all(dir_);
        GdiplusShutdown(token_);
    }

    std::u16string FamilyName(GpFontFamily* family) {
        WCHAR name[LF_FACESIZE] = {};
        EXPECT_EQ(GdipGetFamilyName(family, name, 0), Ok);
        return name;
    }

    ULONG_PTR token_ = 0;
    fs::path dir_;
    std::string cacheFile_;
};

// Every way a caller names a family, and the installed family it lands on.
TEST_F(FontTest, FamilyNamesResolveToInstalledFamilies) {
    const struct {
        const char16_t* name;
        const char16_t* family;
    } cases[] = {
        {u"AR PL UMing CN", u"AR PL UMing CN"},
        {u"ar pl uming cn", u"AR PL UMing CN"},
        {u"AR PL UMing TW", u"AR PL UMing TW"},
        {u"WenQuanYi Zen Hei", u"WenQuanYi Zen Hei"},
        {u"文泉驿正黑", u"WenQuanYi Zen Hei"},
        {u"文泉驛正黑", u"WenQuanYi Zen Hei"},
        {u"DejaVu Sans", u"DejaVu Sans"},
        {u"DejaVu Serif", u"DejaVu Serif"},
        {u"宋体", u"AR PL UMing CN"},
        {u"SimSun", u"AR PL UMing CN"},
        {u"simsun", u"AR PL UMing CN"},
        {u"新宋体", u"AR PL UMing CN"},
        {u"NSimSun", u"AR PL UMing CN"},
        {u"黑体", u"WenQuanYi Zen Hei"},
        {u"SimHei", u"WenQuanYi Zen Hei"},
        {u"微软雅黑", u"WenQuanYi Zen Hei"},
        {u"Microsoft YaHei", u"WenQuanYi Zen Hei"},
        {u"Arial", u"DejaVu Sans"},
        {u"Segoe UI", u"DejaVu Sans"},
        {u"Times New Roman", u"DejaVu Serif"},
        {u"Courier New", u"DejaVu Sans Mono"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
        GpFontFamily* family = nullptr;
        ASSERT_EQ(GdipCreateFontFamilyFromName(c.name, nullptr, &family), Ok);
        ASSERT_NE(family, nullptr);
        EXPECT_EQ(FamilyName(family), c.family);
        EXPECT_EQ(GdipDeleteFontFamily(family), Ok);
    }
}

TEST_F(FontTest, UnknownNamesAreNotFound) {
    const std::u16string longName(40, u'A');
    const char16_t unpaired[] = {0xD800, u'x', 0};
    for (const char16_t* name :
         {u"No Such Family 7f3a", u"", u"宋体x", longName.c_str(), unpaired}) {
        GpFontFamily* family = Forged<GpFontFamily>(0x77);
        EXPECT_EQ(GdipCreateFontFamilyFromName(name, nullptr, &family), FontFamilyNotFound);
        EXPECT_EQ(family, nullptr);
    }
    GpFontFamily* family = nullptr;
    EXPECT_EQ(GdipCreateFontFamilyFromName(nullptr, nullptr, &family), InvalidParameter);
    EXPECT_EQ(GdipCreateFontFamilyFromName(u"宋体", nullptr, nullptr), InvalidParameter);
}

// The cache answers a new process as fontconfig did, and only while nothing fontconfig reads
// has changed.
TEST_F(FontTest, NameCacheAnswersLikeFontconfigUntilStale) {
    using charart::gdiplus::ResolvedBy;
    namespace cg = charart::gdiplus;
    const auto direct = cg::ResolveFamilyWithFontconfig("宋体");
    ASSERT_TRUE(direct);

    const auto first = cg::ResolveFamily("宋体");
    EXPECT_EQ(cg::LastResolvedBy(), ResolvedBy::Fontconfig);
    ASSERT_TRUE(first);
    EXPECT_EQ(cg::ResolveFamily("No Such Family 7f3a"), std::nullopt);
    ASSERT_TRUE(fs::exists(cacheFile_));

    // As a new process: the file answers, found and not found alike.
    cg::ForgetResolvedFamilies();
    const auto cached = cg::ResolveFamily("宋体");
    EXPECT_EQ(cg::LastResolvedBy(), ResolvedBy::CacheFile);
    ASSERT_TRUE(cached);
    EXPECT_EQ(cached->name, direct->name);
    EXPECT_EQ(cached->faces, direct->faces);
    EXPECT_EQ(cg::ResolveFamily("No Such Family 7f3a"), std::nullopt);
    EXPECT_EQ(cg::LastResolvedBy(), ResolvedBy::CacheFile);
    EXPECT_TRUE(cg::ResolveFamily("宋体"));
    EXPECT_EQ(cg::LastResolvedBy(), ResolvedBy::Memory);

    // A directory or file that fontconfig reads looks different now: the file is stale.
    std::string text;
    {
        std::ifstream in(cacheFile_);
        std::stringstream all;
        all << in.rdbuf();
        text = all.str();
    }
    const auto at = text.find("\npath\t");
    ASSERT_NE(at, std::string::npos);
    const auto stateAt = text.find('\t', at + 6);
    const auto lineEnd = text.find('\n', stateAt);
    std::string stale = text;
    stale.replace(stateAt + 1, lineEnd - stateAt - 1, "1 1");
    std::ofstream(cacheFile_, std::ios::trunc) << stale;
    cg::ForgetResolvedFamilies();
    EXPECT_TRUE(cg::ResolveFamily("宋体"));
    EXPECT_EQ(cg::LastResolvedBy(), ResolvedBy::Fontconfig);

    // A damaged file is no answer either, and is rewritten whole.
    std::ofstream(cacheFile_, std::ios::trunc) << "charart-font-names 1\nname\t宋体\tX\nface\t";
    cg::ForgetResolvedFamilies();
    const auto again = cg::ResolveFamily("宋体");
    EXPECT_EQ(cg::LastResolvedBy(), ResolvedBy::Fontconfig);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->faces, direct->faces);
    cg::ForgetResolvedFamilies();
    EXPECT_TRUE(cg::ResolveFamily("宋体"));
    EXPECT_EQ(cg::LastResolvedBy(), ResolvedBy::CacheFile);

    // Another configuration environment is another answer.
    const char* old = std::getenv("XDG_CONFIG_HOME");
    const std::string saved = old ? old : "";
    setenv("XDG_CONFIG_HOME", dir_.c_str(), 1);
    cg::ForgetResolvedFamilies();
    EXPECT_TRUE(cg::ResolveFamily("宋体"));
    EXPECT_EQ(cg::LastResolvedBy(), ResolvedBy::Fontconfig);
    if (old)
        setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
}

TEST_F(FontTest, StylesPickTheFamilysFacesOrSynthesize) {
    namespace cg = charart::gdiplus;
    const auto dejavu = cg::ResolveFamily("DejaVu Sans");
    ASSERT_TRUE(dejavu);
    const auto bold = cg::ChooseFace(*dejavu, FontStyleBold);
    EXPECT_NE(bold.face.path.find("DejaVuSans-Bold.ttf"), std::string::npos) << bold.face.path;
    EXPECT_FALSE(bold.embolden);
    const auto italic = cg::ChooseFace(*dejavu, FontStyleItalic);
    EXPECT_NE(italic.face.path.find("DejaVuSans-Oblique.ttf"), std::string::npos);
    EXPECT_FALSE(italic.slant);
    const auto regular = cg::ChooseFace(*dejavu, FontStyleUnderline | FontStyleStrikeout);
    EXPECT_NE(regular.face.path.find("DejaVuSans.ttf"), std::string::npos);

    const auto song = cg::ResolveFamily("宋体");
    ASSERT_TRUE(song);
    const auto synthetic = cg::ChooseFace(*song, FontStyleBoldItalic);
    EXPECT_TRUE(synthetic.embolden);
    EXPECT_TRUE(synthetic.slant);
}

TEST_F(FontTest, FontsAnswerTheirSizeStyleAndUnit) {
    GpFontFamily* family = nullptr;
    ASSERT_EQ(GdipCreateFontFamilyFromName(u"宋体", nullptr, &family), Ok);
    for (INT unit : {UnitWorld, UnitPixel, UnitPoint, UnitInch, UnitDocument, UnitMillimeter}) {
        for (INT style : {0, 1, 2, 3, 4, 8, 15}) {
            GpFont* font = nullptr;
            ASSERT_EQ(GdipCreateFont(family, 12.5f, style, unit, &font), Ok);
            REAL size = 0;
            INT gotStyle = -1;
            Unit gotUnit = UnitDisplay;
            EXPECT_EQ(GdipGetFontSize(font, &size), Ok);
            EXPECT_EQ(size, 12.5f);
            EXPECT_EQ(GdipGetFontStyle(font, &gotStyle), Ok);
            EXPECT_EQ(gotStyle, style);
            EXPECT_EQ(GdipGetFontUnit(font, &gotUnit), Ok);
            EXPECT_EQ(gotUnit, unit);
            EXPECT_EQ(GdipDeleteFont(font), Ok);
        }
    }
    // The family outlives nothing it made: a font keeps working after its family is gone.
    GpFont* font = nullptr;
    ASSERT_EQ(GdipCreateFont(family, 12, 0, UnitPixel, &font), Ok);
    ASSERT_EQ(GdipDeleteFontFamily(family), Ok);
    GpFontFamily* again = nullptr;
    ASSERT_EQ(GdipGetFamily(font, &again), Ok);
    EXPECT_EQ(FamilyName(again), u"AR PL UMing CN");
    REAL height = 0;
    EXPECT_EQ(GdipGetFontHeightGivenDPI(font, 96, &height), Ok);
    // Line spacing over em height of the face, at 12 pixels.
    UINT16 em = 0, spacing = 0;
    ASSERT_EQ(GdipGetEmHeight(again, 0, &em), Ok);
    ASSERT_EQ(GdipGetLineSpacing(again, 0, &spacing), Ok);
    EXPECT_EQ(em, 1024);
    EXPECT_FLOAT_EQ(height, 12.0f * spacing / em);
    EXPECT_EQ(GdipDeleteFontFamily(again), Ok);
    EXPECT_EQ(GdipDeleteFont(font), Ok);
}

TEST_F(FontTest, BadFontArgumentsAreInvalid) {
    GpFontFamily* family = nullptr;
    ASSERT_EQ(GdipCreateFontFamilyFromName(u"Arial", nullptr, &family), Ok);
    const struct {
        REAL size;
        INT style;
        INT unit;
    } cases[] = {
        {12, 0, UnitDisplay},
        {12, 0, -1},
        {12, 0, 7},
        {0, 0, UnitPixel},
        {-3, 0, UnitPixel},
        {std::numeric_limits<REAL>::quiet_NaN(), 0, UnitPixel},
        {std::numeric_limits<REAL>::infinity(), 0, UnitPixel},
        {12, 16, UnitPixel},
        {12, -1, UnitPixel},
    };
    for (const auto& c : cases) {
        GpFont* font = Forged<GpFont>(0x99);
        EXPECT_EQ(GdipCreateFont(family, c.size, c.style, c.unit, &font), InvalidParameter)
            << c.size << " " << c.style << " " << c.unit;
        EXPECT_EQ(font, nullptr);
    }
    EXPECT_EQ(GdipCreateFont(family, 12, 0, UnitPixel, nullptr), InvalidParameter);
    EXPECT_EQ(GdipDeleteFontFamily(family), Ok);
}

TEST_F(FontTest, DeletedForgedAndNullHandlesAreInvalid) {
    GpFontFamily* deletedFamily = nullptr;
    ASSERT_EQ(GdipCreateFontFamilyFromName(u"宋体", nullptr, &deletedFamily), Ok);
    GpFont* deletedFont = nullptr;
    ASSERT_EQ(GdipCreateFont(deletedFamily, 12, 0, UnitWorld, &deletedFont), Ok);
    ASSERT_EQ(GdipDeleteFont(deletedFont), Ok);
    ASSERT_EQ(GdipDeleteFontFamily(deletedFamily), Ok);
    GpFontFamily* liveFamily = nullptr;
    ASSERT_EQ(GdipCreateFontFamilyFromName(u"宋体", nullptr, &liveFamily), Ok);
    GpFont* liveFont = nullptr;
    ASSERT_EQ(GdipCreateFont(liveFamily, 12, 0, UnitWorld, &liveFont), Ok);

    const uintptr_t wide = uintptr_t{1} << 40;
    for (uintptr_t bad : {uintptr_t{0}, reinterpret_cast<uintptr_t>(deletedFamily),
                          reinterpret_cast<uintptr_t>(deletedFont), uintptr_t{0xDEADBEEF},
                          wide | reinterpret_cast<uintptr_t>(liveFamily),
                          wide | reinterpret_cast<uintptr_t>(liveFont)}) {
        SCOPED_TRACE(bad);
        auto* family = Forged<GpFontFamily>(bad);
        auto* font = Forged<GpFont>(bad);
        WCHAR name[LF_FACESIZE] = {u'x'};
        UINT16 metric = 7;
        BOOL available = 5;
        GpFontFamily* outFamily = Forged<GpFontFamily>(0x55);
        GpFont* outFont = Forged<GpFont>(0x55);
        REAL real = 7;
        INT integer = 7;
        Unit unit = UnitDisplay;
        EXPECT_EQ(GdipGetFamilyName(family, name, 0), InvalidParameter);
        EXPECT_EQ(name[0], u'x');
        EXPECT_EQ(GdipIsStyleAvailable(family, 0, &available), InvalidParameter);
        EXPECT_EQ(GdipGetEmHeight(family, 0, &metric), InvalidParameter);
        EXPECT_EQ(GdipGetCellAscent(family, 0, &metric), InvalidParameter);
        EXPECT_EQ(GdipGetCellDescent(family, 0, &metric), InvalidParameter);
        EXPECT_EQ(GdipGetLineSpacing(family, 0, &metric), InvalidParameter);
        EXPECT_EQ(available, 5);
        EXPECT_EQ(metric, 7);
        EXPECT_EQ(GdipCloneFontFamily(family, &outFamily), InvalidParameter);
        EXPECT_EQ(GdipCreateFont(family, 12, 0, UnitWorld, &outFont), InvalidParameter);
        EXPECT_EQ(outFont, nullptr);
        outFont = Forged<GpFont>(0x55);
        EXPECT_EQ(GdipCloneFont(font, &outFont), InvalidParameter);
        EXPECT_EQ(GdipGetFamily(font, &outFamily), InvalidParameter);
        EXPECT_EQ(GdipGetFontSize(font, &real), InvalidParameter);
        EXPECT_EQ(GdipGetFontHeightGivenDPI(font, 96, &real), InvalidParameter);
        EXPECT_EQ(GdipGetFontStyle(font, &integer), InvalidParameter);
        EXPECT_EQ(GdipGetFontUnit(font, &unit), InvalidParameter);
        EXPECT_EQ(real, 7);
        EXPECT_EQ(integer, 7);
        EXPECT_EQ(unit, UnitDisplay);
        EXPECT_EQ(outFamily, Forged<GpFontFamily>(0x55));
        EXPECT_EQ(outFont, Forged<GpFont>(0x55));
        EXPECT_EQ(GdipDeleteFont(font), InvalidParameter);
        EXPECT_EQ(GdipDeleteFontFamily(family), InvalidParameter);
    }
    // A family handle is not a font handle, nor the other way round.
    REAL size = 0;
    EXPECT_EQ(GdipGetFontSize(reinterpret_cast<GpFont*>(liveFamily), &size), InvalidParameter);
    EXPECT_EQ(GdipGetFamilyName(reinterpret_cast<GpFontFamily*>(liveFont), nullptr, 0),
              InvalidParameter);
    EXPECT_EQ(GdipGetFontSize(liveFont, &size), Ok);
    EXPECT_EQ(size, 12);
    EXPECT_EQ(GdipDeleteFont(liveFont), Ok);
    EXPECT_EQ(GdipDeleteFontFamily(liveFamily), Ok);
}

TEST_F(FontTest, CallsOutsideASessionAreRefused) {
    GpFontFamily* family = nullptr;
    ASSERT_EQ(GdipCreateFontFamilyFromName(u"宋体", nullptr, &family), Ok);
    GdiplusShutdown(token_);
    GpFontFamily* out = nullptr;
    EXPECT_EQ(GdipCreateFontFamilyFromName(u"宋体", nullptr, &out), GdiplusNotInitialized);
    EXPECT_EQ(GdipDeleteFontFamily(family), GdiplusNotInitialized);
    GdiplusStartupInput input;
    ASSERT_EQ(GdiplusStartup(&token_, &input, nullptr), Ok);
}

}  // namespace

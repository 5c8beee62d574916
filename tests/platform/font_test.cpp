/*
 * Exercises the GDI+ font API as it resolves names through fontconfig. It covers family-name
 * resolution, the on-disk name cache and when that cache is trusted, and face choice with
 * synthetic bold and slant. It also covers localized family names, generic families, the installed
 * collection, LOGFONT conversion in both directions, font metrics, and argument and handle checks.
 * Each test runs inside a GDI+ session opened by the fixture, with the name cache pointed at a
 * file in a per-process temporary directory, so cache state does not carry over between runs.
 * Output parameters are often preset to sentinel values, so a test can tell a failure that clears
 * an output from one that leaves it untouched.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "platform/gdiplus/font_source_p.h"
#include "platform/gdiplus/gdiplus.h"

using namespace Gdiplus;
using namespace Gdiplus::DllExports;
namespace fs = std::filesystem;

namespace {

// Turns an arbitrary integer into a typed pointer without any object behind it. Tests use it for
// sentinel output values and for handles the library never issued.
template <class T>
T* Forged(uintptr_t value) {
    return reinterpret_cast<T*>(value);
}

// Fixture that brackets every test with a GDI+ session and a private name-cache file; TearDown
// undoes SetUp in reverse order.
class FontTest : public ::testing::Test {
protected:
    void SetUp() override {
        GdiplusStartupInput input;
        // Failing startup aborts SetUp, and gtest then skips the test body, so no test runs
        // without a session.
        ASSERT_EQ(GdiplusStartup(&token_, &input, nullptr), Ok);
        // The process id in the directory name keeps concurrent test processes from sharing one
        // cache file.
        dir_ = fs::temp_directory_path() / ("charart-font-test-" + std::to_string(getpid()));
        fs::create_directories(dir_);
        cacheFile_ = (dir_ / "names").string();
        // Points the name cache at the fresh file, so the first resolution of any name in a test
        // has no cached answer to use.
        charart::gdiplus::SetFontNameCacheFile(cacheFile_);
    }
    void TearDown() override {
        // The cache setting is reset before the directory holding its file is removed.
        charart::gdiplus::SetFontNameCacheFile({});
        fs::remove_all(dir_);
        // Closes whichever session token_ currently holds; tests that restart the session store
        // the new token there.
        GdiplusShutdown(token_);
    }

    // Reads the name with language 0. The zeroed buffer guarantees a terminator, and a failed call
    // leaves an empty string, which makes the name comparison fail too.
    std::u16string FamilyName(GpFontFamily* family) {
        WCHAR name[LF_FACESIZE] = {};
        EXPECT_EQ(GdipGetFamilyName(family, name, 0), Ok);
        return name;
    }

    // Token of the current GDI+ session, which both SetUp and tests that restart the session
    // overwrite.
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
        // The pointer difference is the case's index in the table, so a failure names the row that
        // broke.
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
        GpFontFamily* family = nullptr;
        // A null collection asks for resolution against everything installed.
        ASSERT_EQ(GdipCreateFontFamilyFromName(c.name, nullptr, &family), Ok);
        ASSERT_NE(family, nullptr);
        EXPECT_EQ(FamilyName(family), c.family);
        EXPECT_EQ(GdipDeleteFontFamily(family), Ok);
    }
}

TEST_F(FontTest, UnknownNamesAreNotFound) {
    // Besides an unknown name and an empty one, the table covers a known name with a trailing
    // character, a 40-unit name, and a lone high surrogate followed by text; none of them may
    // resolve.
    const std::u16string longName(40, u'A');
    const char16_t unpaired[] = {0xD800, u'x', 0};
    for (const char16_t* name :
         {u"No Such Family 7f3a", u"", u"宋体x", longName.c_str(), unpaired}) {
        // The non-null sentinel proves that a not-found result also writes nullptr to the output.
        GpFontFamily* family = Forged<GpFontFamily>(0x77);
        EXPECT_EQ(GdipCreateFontFamilyFromName(name, nullptr, &family), FontFamilyNotFound);
        EXPECT_EQ(family, nullptr);
    }
    GpFontFamily* family = nullptr;
    // A null name or a null output pointer is rejected as an argument error, not reported as not
    // found.
    EXPECT_EQ(GdipCreateFontFamilyFromName(nullptr, nullptr, &family), InvalidParameter);
    EXPECT_EQ(GdipCreateFontFamilyFromName(u"宋体", nullptr, nullptr), InvalidParameter);
}

// The cache answers a new process as fontconfig did, and only while nothing fontconfig reads
// has changed.
TEST_F(FontTest, NameCacheAnswersLikeFontconfigUntilStale) {
    using charart::gdiplus::ResolvedBy;
    namespace cg = charart::gdiplus;
    // Resolving through fontconfig directly bypasses the cache and gives the reference answer
    // every later path is compared with.
    const auto direct = cg::ResolveFamilyWithFontconfig("宋体");
    ASSERT_TRUE(direct);

    // The cache file starts empty in each test, so this first answer has to come from fontconfig
    // and is written to the file.
    const auto first = cg::ResolveFamily("宋体");
    EXPECT_EQ(cg::LastResolvedBy(), ResolvedBy::Fontconfig);
    ASSERT_TRUE(first);
    // A miss is cached as well; the lookup at 132 is answered from the file.
    EXPECT_EQ(cg::ResolveFamily("No Such Family 7f3a"), std::nullopt);
    ASSERT_TRUE(fs::exists(cacheFile_));

    // As a new process: the file answers, found and not found alike.
    cg::ForgetResolvedFamilies();
    // After the in-memory answers are forgotten, only the file can answer, which is how a new
    // process would see it.
    const auto cached = cg::ResolveFamily("宋体");
    EXPECT_EQ(cg::LastResolvedBy(), ResolvedBy::CacheFile);
    ASSERT_TRUE(cached);
    EXPECT_EQ(cached->name, direct->name);
    EXPECT_EQ(cached->faces, direct->faces);
    EXPECT_EQ(cg::ResolveFamily("No Such Family 7f3a"), std::nullopt);
    EXPECT_EQ(cg::LastResolvedBy(), ResolvedBy::CacheFile);
    // The file answer was kept in memory, so a repeat lookup does not read the file again.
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
    // Locates the first path line of the file. Such a line has the form "path\t<dir>\t<state>",
    // where the state records how a directory fontconfig reads looked when the file was written.
    const auto at = text.find("\npath\t");
    ASSERT_NE(at, std::string::npos);
    // Skipping the 6 characters of "\npath\t" lands on the directory, and the next tab ends it.
    // The state runs from there to the line's end and is swapped for "1 1", so
    // "path\t<dir>\t<state>" becomes "path\t<dir>\t1 1".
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
    // The file just written has a header, a name line with an odd last field and a face line cut
    // off after its tag; any one bad line makes the whole file no answer.
    cg::ForgetResolvedFamilies();
    const auto again = cg::ResolveFamily("宋体");
    EXPECT_EQ(cg::LastResolvedBy(), ResolvedBy::Fontconfig);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->faces, direct->faces);
    // Fontconfig's answer rewrote the file whole, so a fresh lookup now reads it from the cache
    // again.
    cg::ForgetResolvedFamilies();
    EXPECT_TRUE(cg::ResolveFamily("宋体"));
    EXPECT_EQ(cg::LastResolvedBy(), ResolvedBy::CacheFile);

    // A file whose last line lacks its end still answers. One grown past any size this program
    // writes is not read, even when every line of it would parse, and is rewritten whole.
    {
        std::ifstream in(cacheFile_);
        std::stringstream all;
        all << in.rdbuf();
        text = all.str();
    }
    // The file as written always ends in a newline; dropping only that byte checks that the final
    // line parses without its terminator.
    ASSERT_EQ(text.back(), '\n');
    std::ofstream(cacheFile_, std::ios::trunc) << text.substr(0, text.size() - 1);
    cg::ForgetResolvedFamilies();
    EXPECT_TRUE(cg::ResolveFamily("宋体"));
    EXPECT_EQ(cg::LastResolvedBy(), ResolvedBy::CacheFile);
    {
        std::ofstream out(cacheFile_, std::ios::trunc);
        out << text;
        // Appends well-formed name lines for absent families until the file passes 5 << 20 bytes,
        // that is 5,242,880. This proves the size limit alone is enough to reject the file.
        for (int i = 0; out.tellp() <= (std::streamoff{5} << 20); ++i)
            out << "name\tAbsent " << i << "\t\n";
    }
    cg::ForgetResolvedFamilies();
    EXPECT_TRUE(cg::ResolveFamily("宋体"));
    EXPECT_EQ(cg::LastResolvedBy(), ResolvedBy::Fontconfig);
    // The rewrite keeps only real entries, so the file shrinks back to about its earlier size
    // instead of keeping the padding lines.
    EXPECT_LT(fs::file_size(cacheFile_), text.size() + 1024);

    // A font file changed in place stales the answers that name it, found out when one is
    // asked for; the others still answer, and writing the file back keeps the stale answer
    // stale rather than stamping its changed file as current.
    ASSERT_TRUE(cg::ResolveFamily("DejaVu Sans"));
    {
        std::ifstream in(cacheFile_);
        std::stringstream all;
        all << in.rdbuf();
        text = all.str();
    }
    // Builds a copy where every face line whose path contains the searched substring has its last
    // field, the file's recorded state, swapped for "1 1". Other lines are copied unchanged, and
    // each gets a newline.
    std::string changed;
    for (size_t start = 0; start < text.size();) {
        const size_t end = std::min(text.find('\n', start), text.size());
        std::string line = text.substr(start, end - start);
        if (line.starts_with("face\t") && line.find("DejaVuSans") != std::string::npos)
            line = line.substr(0, line.rfind('\t') + 1) + "1 1";
        changed += line + "\n";
        start = end + 1;
    }
    ASSERT_NE(changed, text);
    std::ofstream(cacheFile_, std::ios::trunc) << changed;
    cg::ForgetResolvedFamilies();
    // This family names none of the changed face files, so its answer still comes from the file.
    EXPECT_TRUE(cg::ResolveFamily("宋体"));
    EXPECT_EQ(cg::LastResolvedBy(), ResolvedBy::CacheFile);
    // A name the file lacks goes to fontconfig and causes the file to be written back. The next
    // check shows that this write-back kept the changed faces marked stale.
    EXPECT_EQ(cg::ResolveFamily("Another Absent Family 51c2"), std::nullopt);
    EXPECT_EQ(cg::LastResolvedBy(), ResolvedBy::Fontconfig);
    cg::ForgetResolvedFamilies();
    // The answer that names the changed faces is stale, so fontconfig answers and records fresh
    // face states.
    EXPECT_TRUE(cg::ResolveFamily("DejaVu Sans"));
    EXPECT_EQ(cg::LastResolvedBy(), ResolvedBy::Fontconfig);
    cg::ForgetResolvedFamilies();
    // Once re-resolved, that family's answer is current in the file again.
    EXPECT_TRUE(cg::ResolveFamily("DejaVu Sans"));
    EXPECT_EQ(cg::LastResolvedBy(), ResolvedBy::CacheFile);

    // Another configuration environment is another answer.
    const char* old = std::getenv("XDG_CONFIG_HOME");
    const std::string saved = old ? old : "";
    // The cache answers depend on the configuration environment. Between setting and restoring the
    // variable only EXPECT checks run, so the restore always happens.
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
    // ChooseFace returns the face file to use, plus flags that ask for bold or slant to be
    // synthesized when the family has no matching face.
    const auto bold = cg::ChooseFace(*dejavu, FontStyleBold);
    ASSERT_TRUE(bold);
    EXPECT_NE(bold->face.path.find("DejaVuSans-Bold.ttf"), std::string::npos) << bold->face.path;
    EXPECT_FALSE(bold->embolden);
    const auto italic = cg::ChooseFace(*dejavu, FontStyleItalic);
    ASSERT_TRUE(italic);
    EXPECT_NE(italic->face.path.find("DejaVuSans-Oblique.ttf"), std::string::npos);
    EXPECT_FALSE(italic->slant);
    // Underline and strikeout do not take part in face choice, so the regular face is picked.
    const auto regular = cg::ChooseFace(*dejavu, FontStyleUnderline | FontStyleStrikeout);
    ASSERT_TRUE(regular);
    EXPECT_NE(regular->face.path.find("DejaVuSans.ttf"), std::string::npos);

    const auto song = cg::ResolveFamily("宋体");
    ASSERT_TRUE(song);
    // The family resolved for this name has no face that is both bold and italic, so both effects
    // are synthesized.
    const auto synthetic = cg::ChooseFace(*song, FontStyleBoldItalic);
    ASSERT_TRUE(synthetic);
    EXPECT_TRUE(synthetic->embolden);
    EXPECT_TRUE(synthetic->slant);

    // Bold and italic are added, never taken away: a family of bold faces has no regular style.
    cg::ResolvedFamily boldOnly = *dejavu;
    // Keeps only faces of weight 180 or more, which this test treats as the family's bold faces.
    std::erase_if(boldOnly.faces, [](const cg::FaceFile& face) { return face.weight < 180; });
    ASSERT_FALSE(boldOnly.faces.empty());
    // With no regular-weight face, regular and italic requests have no result, while bold requests
    // still find a face.
    EXPECT_FALSE(cg::ChooseFace(boldOnly, FontStyleRegular));
    EXPECT_FALSE(cg::ChooseFace(boldOnly, FontStyleItalic));
    EXPECT_TRUE(cg::ChooseFace(boldOnly, FontStyleBold));
    EXPECT_TRUE(cg::ChooseFace(boldOnly, FontStyleBoldItalic));
}

TEST_F(FontTest, FamilyNamesComeInTheLanguageAskedFor) {
    GpFontFamily* family = nullptr;
    ASSERT_EQ(GdipCreateFontFamilyFromName(u"文泉驿正黑", nullptr, &family), Ok);
    const struct {
        LANGID language;
        const char16_t* name;
    } cases[] = {
        {0, u"WenQuanYi Zen Hei"},      {0x0409, u"WenQuanYi Zen Hei"}, {0x0804, u"文泉驿正黑"},
        {0x1004, u"文泉驿正黑"},        {0x0404, u"文泉驛正黑"},        {0x0C04, u"文泉驛正黑"},
        {0x0419, u"WenQuanYi Zen Hei"},
    };
    // Languages with a localized name get that name, in simplified or traditional script. Language
    // 0 and any language without a localized name fall back to the English name.
    for (const auto& c : cases) {
        WCHAR name[LF_FACESIZE] = {};
        ASSERT_EQ(GdipGetFamilyName(family, name, c.language), Ok);
        EXPECT_EQ(std::u16string(name), c.name) << std::hex << c.language;
    }
    EXPECT_EQ(GdipDeleteFontFamily(family), Ok);
}

TEST_F(FontTest, GenericFamiliesAreOnePerSessionAndOutliveDeletion) {
    const struct {
        GpStatus (*get)(GpFontFamily**);
        const char16_t* name;
    } cases[] = {
        {GdipGetGenericFontFamilySansSerif, u"DejaVu Sans"},
        {GdipGetGenericFontFamilySerif, u"DejaVu Serif"},
        {GdipGetGenericFontFamilyMonospace, u"DejaVu Sans Mono"},
    };
    for (const auto& c : cases) {
        // Narrows the first three UTF-16 units to char, which is enough to tell the cases apart in
        // a trace.
        SCOPED_TRACE(std::string(c.name, c.name + 3));
        GpFontFamily* first = nullptr;
        GpFontFamily* second = nullptr;
        ASSERT_EQ(c.get(&first), Ok);
        ASSERT_EQ(c.get(&second), Ok);
        // A generic family is a single handle per session, so two calls give the same pointer.
        EXPECT_EQ(first, second);
        EXPECT_EQ(FamilyName(first), c.name);
        // Deleting a generic family leaves it for everyone else who holds it.
        EXPECT_EQ(GdipDeleteFontFamily(first), Ok);
        EXPECT_EQ(FamilyName(second), c.name);
        // A clone is the caller's own.
        GpFontFamily* clone = nullptr;
        // A clone is a separate handle; once it is deleted, using it is an argument error.
        ASSERT_EQ(GdipCloneFontFamily(second, &clone), Ok);
        EXPECT_NE(clone, second);
        EXPECT_EQ(GdipDeleteFontFamily(clone), Ok);
        WCHAR name[LF_FACESIZE];
        EXPECT_EQ(GdipGetFamilyName(clone, name, 0), InvalidParameter);
        EXPECT_EQ(c.get(nullptr), InvalidParameter);
    }
    // A new session has new ones.
    GpFontFamily* before = nullptr;
    ASSERT_EQ(GdipGetGenericFontFamilySerif(&before), Ok);
    // Shutting down makes the generic-family getters refuse with GdiplusNotInitialized. A new
    // session then builds new generic families, stored in token_ so TearDown closes that session.
    GdiplusShutdown(token_);
    GpFontFamily* none = nullptr;
    EXPECT_EQ(GdipGetGenericFontFamilySerif(&none), GdiplusNotInitialized);
    GdiplusStartupInput input;
    ASSERT_EQ(GdiplusStartup(&token_, &input, nullptr), Ok);
    GpFontFamily* after = nullptr;
    ASSERT_EQ(GdipGetGenericFontFamilySerif(&after), Ok);
    EXPECT_NE(after, before);
    EXPECT_EQ(FamilyName(after), u"DejaVu Serif");
}

TEST_F(FontTest, TheInstalledCollectionListsEveryFamilyOnce) {
    GpFontCollection* installed = nullptr;
    // The installed collection is a single object, so both calls return the same pointer.
    ASSERT_EQ(GdipNewInstalledFontCollection(&installed), Ok);
    GpFontCollection* again = nullptr;
    ASSERT_EQ(GdipNewInstalledFontCollection(&again), Ok);
    EXPECT_EQ(again, installed);
    INT count = 0;
    ASSERT_EQ(GdipGetFontCollectionFamilyCount(installed, &count), Ok);
    ASSERT_GT(count, 5);

    // Three spare slots check that the list reports the real count rather than the buffer size.
    std::vector<GpFontFamily*> families(static_cast<std::size_t>(count) + 3, nullptr);
    INT found = 0;
    ASSERT_EQ(GdipGetFontCollectionFamilyList(installed, count + 3, families.data(), &found), Ok);
    EXPECT_EQ(found, count);
    std::vector<std::u16string> names;
    for (INT i = 0; i < found; ++i)
        names.push_back(FamilyName(families[i]));
    for (const char16_t* expected :
         {u"AR PL UMing CN", u"DejaVu Sans", u"DejaVu Serif", u"WenQuanYi Zen Hei"})
        EXPECT_NE(std::find(names.begin(), names.end(), expected), names.end())
            << std::string(expected, expected + 5);
    // Each family once, in the order of the names.
    std::vector<std::u16string> sorted = names;
    // Sorts by a folded key with spaces removed and ASCII capitals lowercased, so "Ab C" and "abc"
    // compare equal. The listing must already be in this order.
    std::sort(sorted.begin(), sorted.end(), [](const std::u16string& a, const std::u16string& b) {
        auto fold = [](std::u16string s) {
            std::erase(s, u' ');
            for (char16_t& c : s)
                if (c >= u'A' && c <= u'Z')
                    c = static_cast<char16_t>(c - u'A' + u'a');
            return s;
        };
        return fold(a) < fold(b);
    });
    EXPECT_EQ(names, sorted);
    // std::unique returns the end iterator only when no two adjacent names are equal.
    EXPECT_EQ(std::unique(sorted.begin(), sorted.end()), sorted.end());

    // Listing again gives the same handles; deleting a listed family leaves it listed.
    std::vector<GpFontFamily*> second(2, nullptr);
    // A second, shorter listing returns the same first handles, so listed families are shared
    // rather than made per call.
    ASSERT_EQ(GdipGetFontCollectionFamilyList(installed, 2, second.data(), &found), Ok);
    EXPECT_EQ(found, 2);
    EXPECT_EQ(second[0], families[0]);
    EXPECT_EQ(second[1], families[1]);
    EXPECT_EQ(GdipDeleteFontFamily(second[0]), Ok);
    // Deleting a listed family is accepted, but its handle stays usable.
    EXPECT_FALSE(FamilyName(second[0]).empty());

    // A family of the installed collection by name is found as without a collection.
    GpFontFamily* song = nullptr;
    ASSERT_EQ(GdipCreateFontFamilyFromName(u"宋体", installed, &song), Ok);
    EXPECT_EQ(FamilyName(song), u"AR PL UMing CN");
    EXPECT_EQ(GdipDeleteFontFamily(song), Ok);

    // Asking for zero families, or giving no buffer, is an argument error.
    EXPECT_EQ(GdipGetFontCollectionFamilyList(installed, 0, second.data(), &found),
              InvalidParameter);
    EXPECT_EQ(GdipGetFontCollectionFamilyList(installed, 2, nullptr, &found), InvalidParameter);
    EXPECT_EQ(GdipGetFontCollectionFamilyCount(installed, nullptr), InvalidParameter);
    EXPECT_EQ(GdipNewInstalledFontCollection(nullptr), InvalidParameter);
    // It is not a private collection, and nothing deletes it.
    GpFontCollection* handle = installed;
    EXPECT_EQ(GdipDeletePrivateFontCollection(&handle), InvalidParameter);
    EXPECT_EQ(GdipPrivateAddFontFile(installed, u"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"),
              InvalidParameter);
    EXPECT_EQ(GdipGetFontCollectionFamilyCount(installed, &count), Ok);
}

// A DC's font and LOGFONTs become fonts in world units, as GDI would realize them.
TEST_F(FontTest, LogicalFontsBecomeFonts) {
    HDC dc = GetDC(nullptr);
    ASSERT_NE(dc, nullptr);
    GpFontFamily* song = nullptr;
    ASSERT_EQ(GdipCreateFontFamilyFromName(u"宋体", nullptr, &song), Ok);
    UINT16 em = 0, ascent = 0, descent = 0;
    // The em height, ascent and descent of the regular face feed the expected size of the
    // cell-height case below.
    ASSERT_EQ(GdipGetEmHeight(song, 0, &em), Ok);
    ASSERT_EQ(GdipGetCellAscent(song, 0, &ascent), Ok);
    ASSERT_EQ(GdipGetCellDescent(song, 0, &descent), Ok);
    EXPECT_EQ(GdipDeleteFontFamily(song), Ok);

    // lfHeight below zero gives an em size equal to its magnitude, and 0 gives 12. Above zero it
    // is a cell height, scaled by em over ascent plus descent; with em 1024 and a cell of 1280
    // units, 20 would give 16. Expected styles add bold 1, italic 2, underline 4 and strikeout 8:
    // case 1 gives 3, and case 2 gives 13 because FW_SEMIBOLD counts as bold, while FW_MEDIUM does
    // not.
    const struct {
        const char16_t* face;
        LONG height;
        LONG weight;
        BYTE italic, underline, strikeout, charSet, pitchAndFamily;
        const char16_t* family;
        REAL size;
        INT style;
    } cases[] = {
        {u"宋体", -12, FW_NORMAL, 0, 0, 0, GB2312_CHARSET, 0, u"AR PL UMing CN", 12, 0},
        {u"SimSun", -16, FW_BOLD, 1, 0, 0, GB2312_CHARSET, 0, u"AR PL UMing CN", 16, 3},
        {u"宋体", 0, FW_SEMIBOLD, 0, 1, 1, DEFAULT_CHARSET, 0, u"AR PL UMing CN", 12, 13},
        {u"Arial", -20, FW_MEDIUM, 0, 0, 0, ANSI_CHARSET, 0, u"DejaVu Sans", 20, 0},
        {u"宋体", 20, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, u"AR PL UMing CN",
         20.0f * em / (ascent + descent), 0},
        // Names no face has get what GDI's font mapper would choose.
        {u"No Such Face", -12, FW_NORMAL, 0, 0, 0, GB2312_CHARSET, 0, u"AR PL UMing CN", 12, 0},
        {u"No Such Face", -12, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, FF_ROMAN, u"DejaVu Serif", 12, 0},
        {u"", -12, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, FIXED_PITCH | FF_MODERN, u"DejaVu Sans Mono",
         12, 0},
        {u"", -12, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, FF_SWISS, u"DejaVu Sans", 12, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
        LOGFONTW logFont{};
        logFont.lfHeight = c.height;
        logFont.lfWeight = c.weight;
        logFont.lfItalic = c.italic;
        logFont.lfUnderline = c.underline;
        logFont.lfStrikeOut = c.strikeout;
        logFont.lfCharSet = c.charSet;
        logFont.lfPitchAndFamily = c.pitchAndFamily;
        std::u16string_view face(c.face);
        // The zero-initialized record supplies the terminator after the copied name.
        std::copy(face.begin(), face.end(), logFont.lfFaceName);
        GpFont* font = nullptr;
        ASSERT_EQ(GdipCreateFontFromLogfontW(dc, &logFont, &font), Ok);
        REAL size = 0;
        INT style = -1;
        Unit unit = UnitDisplay;
        GpFontFamily* family = nullptr;
        EXPECT_EQ(GdipGetFontSize(font, &size), Ok);
        EXPECT_FLOAT_EQ(size, c.size);
        EXPECT_EQ(GdipGetFontStyle(font, &style), Ok);
        EXPECT_EQ(style, c.style);
        EXPECT_EQ(GdipGetFontUnit(font, &unit), Ok);
        // Whatever the record's height, a font made from it is always in world units.
        EXPECT_EQ(unit, UnitWorld);
        ASSERT_EQ(GdipGetFamily(font, &family), Ok);
        EXPECT_EQ(FamilyName(family), c.family);
        // The family from GdipGetFamily is a handle the caller must delete, separate from the
        // font.
        EXPECT_EQ(GdipDeleteFontFamily(family), Ok);
        EXPECT_EQ(GdipDeleteFont(font), Ok);
    }

    // The ANSI record names its face in code page 936.
    LOGFONTA narrow{};
    narrow.lfHeight = -14;
    std::strcpy(narrow.lfFaceName, "\xBA\xDA\xCC\xE5");  // 黑体
    GpFont* font = nullptr;
    // The narrow record's face bytes are converted from code page 936 before the name is resolved.
    ASSERT_EQ(GdipCreateFontFromLogfontA(dc, &narrow, &font), Ok);
    GpFontFamily* family = nullptr;
    ASSERT_EQ(GdipGetFamily(font, &family), Ok);
    EXPECT_EQ(FamilyName(family), u"WenQuanYi Zen Hei");
    EXPECT_EQ(GdipDeleteFontFamily(family), Ok);
    EXPECT_EQ(GdipDeleteFont(font), Ok);

    // Raster faces are no fonts GDI+ can draw with; a record needs a device context.
    LOGFONTW system{};
    std::u16string_view systemName = u"System";
    std::copy(systemName.begin(), systemName.end(), system.lfFaceName);
    // Preset to a non-null value to prove that a refused raster face writes nullptr to the output.
    font = reinterpret_cast<GpFont*>(uintptr_t{0x55});
    EXPECT_EQ(GdipCreateFontFromLogfontW(dc, &system, &font), NotTrueTypeFont);
    EXPECT_EQ(font, nullptr);
    // The device context, the record and the output pointer are each required.
    EXPECT_EQ(GdipCreateFontFromLogfontW(nullptr, &system, &font), InvalidParameter);
    EXPECT_EQ(GdipCreateFontFromLogfontW(dc, nullptr, &font), InvalidParameter);
    EXPECT_EQ(GdipCreateFontFromLogfontA(dc, nullptr, &font), InvalidParameter);
    EXPECT_EQ(GdipCreateFontFromLogfontW(dc, &system, nullptr), InvalidParameter);

    // A new DC has the System font; the dialog font once selected.
    EXPECT_EQ(GdipCreateFontFromDC(dc, &font), NotTrueTypeFont);
    // Selecting the stock GUI font gives the DC a font that can be converted, and it maps to a
    // 12-unit font.
    SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    ASSERT_EQ(GdipCreateFontFromDC(dc, &font), Ok);
    REAL size = 0;
    EXPECT_EQ(GdipGetFontSize(font, &size), Ok);
    EXPECT_EQ(size, 12);
    ASSERT_EQ(GdipGetFamily(font, &family), Ok);
    EXPECT_EQ(FamilyName(family), u"AR PL UMing CN");
    EXPECT_EQ(GdipDeleteFontFamily(family), Ok);
    EXPECT_EQ(GdipDeleteFont(font), Ok);
    // After release the DC handle is invalid, so creating a font from it fails as a null DC does.
    EXPECT_EQ(ReleaseDC(nullptr, dc), 1);
    EXPECT_EQ(GdipCreateFontFromDC(dc, &font), InvalidParameter);
    EXPECT_EQ(GdipCreateFontFromDC(nullptr, &font), InvalidParameter);
}

TEST_F(FontTest, LogFontsDescribeTheFontOnAGraphics) {
    GpBitmap* bitmap = nullptr;
    // A 4 by 4 ARGB bitmap exists only to give a graphics whose resolution converts points to
    // pixels.
    ASSERT_EQ(GdipCreateBitmapFromScan0(4, 4, 0, PixelFormat32bppARGB, nullptr, &bitmap), Ok);
    GpGraphics* graphics = nullptr;
    ASSERT_EQ(GdipGetImageGraphicsContext(bitmap, &graphics), Ok);
    GpFontFamily* song = nullptr;
    ASSERT_EQ(GdipCreateFontFamilyFromName(u"宋体", nullptr, &song), Ok);
    GpFont* font = nullptr;
    ASSERT_EQ(GdipCreateFont(song, 12, FontStyleBold | FontStyleUnderline, UnitPoint, &font), Ok);

    LOGFONTW wide{};
    // Converting to a LOGFONT needs a graphics for the point-to-pixel scale; the check at 550
    // shows a null one is refused.
    ASSERT_EQ(GdipGetLogFontW(font, graphics, &wide), Ok);
    // 12 points at 96 dots per inch.
    EXPECT_EQ(wide.lfHeight, -16);
    EXPECT_EQ(wide.lfWeight, FW_BOLD);
    EXPECT_EQ(wide.lfItalic, 0);
    EXPECT_EQ(wide.lfUnderline, 1);
    EXPECT_EQ(wide.lfStrikeOut, 0);
    EXPECT_EQ(wide.lfCharSet, DEFAULT_CHARSET);
    EXPECT_EQ(std::u16string(wide.lfFaceName), u"AR PL UMing CN");
    LOGFONTA narrow{};
    ASSERT_EQ(GdipGetLogFontA(font, graphics, &narrow), Ok);
    EXPECT_EQ(narrow.lfHeight, -16);
    EXPECT_STREQ(narrow.lfFaceName, "AR PL UMing CN");

    // Back again: the same family, style and size in pixels.
    HDC dc = GetDC(nullptr);
    GpFont* again = nullptr;
    // Turning the record back into a font gives its magnitude, 16, as a size in world units, with
    // bold and underline kept.
    ASSERT_EQ(GdipCreateFontFromLogfontW(dc, &wide, &again), Ok);
    REAL size = 0;
    INT style = 0;
    EXPECT_EQ(GdipGetFontSize(again, &size), Ok);
    EXPECT_EQ(size, 16);
    EXPECT_EQ(GdipGetFontStyle(again, &style), Ok);
    EXPECT_EQ(style, FontStyleBold | FontStyleUnderline);
    EXPECT_EQ(GdipDeleteFont(again), Ok);
    ReleaseDC(nullptr, dc);

    // The line spacing: in the font's unit without a graphics, in pixels on one.
    UINT16 em = 0, spacing = 0;
    ASSERT_EQ(GdipGetEmHeight(song, FontStyleBold, &em), Ok);
    ASSERT_EQ(GdipGetLineSpacing(song, FontStyleBold, &spacing), Ok);
    REAL height = 0;
    // Without a graphics the height stays in the font's own unit, 12 points scaled by spacing over
    // em. On the graphics it is 16 pixels, and at 72 dots per inch points and pixels coincide, so
    // the value is 12 again.
    ASSERT_EQ(GdipGetFontHeight(font, nullptr, &height), Ok);
    EXPECT_FLOAT_EQ(height, 12.0f * spacing / em);
    ASSERT_EQ(GdipGetFontHeight(font, graphics, &height), Ok);
    EXPECT_FLOAT_EQ(height, 16.0f * spacing / em);
    ASSERT_EQ(GdipGetFontHeightGivenDPI(font, 72, &height), Ok);
    EXPECT_FLOAT_EQ(height, 12.0f * spacing / em);

    EXPECT_EQ(GdipGetLogFontW(font, nullptr, &wide), InvalidParameter);
    EXPECT_EQ(GdipGetLogFontW(font, graphics, nullptr), InvalidParameter);
    EXPECT_EQ(GdipGetLogFontA(font, nullptr, &narrow), InvalidParameter);
    EXPECT_EQ(GdipGetFontHeight(font, graphics, nullptr), InvalidParameter);
    // A family handle passed as a graphics is caught as the wrong kind of handle.
    EXPECT_EQ(GdipGetFontHeight(font, reinterpret_cast<GpGraphics*>(song), &height),
              InvalidParameter);
    EXPECT_EQ(GdipDeleteFont(font), Ok);
    EXPECT_EQ(GdipDeleteFontFamily(song), Ok);
    EXPECT_EQ(GdipDeleteGraphics(graphics), Ok);
    EXPECT_EQ(GdipDisposeImage(bitmap), Ok);
}

TEST_F(FontTest, FontsAnswerTheirSizeStyleAndUnit) {
    GpFontFamily* family = nullptr;
    ASSERT_EQ(GdipCreateFontFamilyFromName(u"宋体", nullptr, &family), Ok);
    // Every listed unit and every combination of the four style bits comes back from the font
    // exactly as given.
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
    // The font stays usable after its family is deleted, and GdipGetFamily gives it a new family
    // handle.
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
    // The regular face of this family has an em height of 1024.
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

    // Adding bit 40, that is 1,099,511,627,776, to a live handle keeps its low bits but makes a
    // value the library never returned, so a lookup that matched only the low bits would wrongly
    // accept it.
    const uintptr_t wide = uintptr_t{1} << 40;
    for (uintptr_t bad : {uintptr_t{0}, reinterpret_cast<uintptr_t>(deletedFamily),
                          reinterpret_cast<uintptr_t>(deletedFont), uintptr_t{0xDEADBEEF},
                          wide | reinterpret_cast<uintptr_t>(liveFamily),
                          wide | reinterpret_cast<uintptr_t>(liveFont)}) {
        SCOPED_TRACE(bad);
        auto* family = Forged<GpFontFamily>(bad);
        auto* font = Forged<GpFont>(bad);
        // The 'x' and the 7s and 5s are sentinels that each failing getter must leave untouched.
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
        // GdipCreateFont clears its output on failure, unlike the getters, so the sentinel is
        // restored before the next call.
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
    // The handle check fails before the null name buffer would matter.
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
    // After shutdown, handles from the ended session and new requests are both refused with
    // GdiplusNotInitialized.
    GdiplusShutdown(token_);
    GpFontFamily* out = nullptr;
    EXPECT_EQ(GdipCreateFontFamilyFromName(u"宋体", nullptr, &out), GdiplusNotInitialized);
    EXPECT_EQ(GdipDeleteFontFamily(family), GdiplusNotInitialized);
    GdiplusStartupInput input;
    // A new session is started so TearDown has one to close.
    ASSERT_EQ(GdiplusStartup(&token_, &input, nullptr), Ok);
}

}  // namespace

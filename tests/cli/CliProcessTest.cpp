// charart-cli as a user runs it: the built executable in a process of its own, with its
// standard input, output and error in files and its exit status read back.

#include <sys/resource.h>

#include <csignal>

#include "CliProcess.h"
#include "engine/BuildCharacterArt.h"
#include "engine/ComposeCharacterArt.h"
#include "engine/RenderTextToPng.h"
#include "gdiplus/GdipObject.h"
#include "gdiplus/Image.h"
#include "text/Conversions.h"

using namespace charart;

namespace {

// GBK forms of the texts and glyphs, written out so that no conversion under test makes them.
const std::string kGbkText = "\xC7\xE0\xE8\xD6\xB9\xA4\xB7\xBB";  // 青柚工坊
const std::string kGbkEmpty = "\xA1\xF0";                         // ○
const std::string kGbkFilled = "\xA1\xF1";                        // ●
const std::string kGbkSquare = "\xA1\xF5";                        // □
const std::string kGbkBlackSquare = "\xA1\xF6";                   // ■

// GBK art (every line ending CR LF) as UTF-8 lines ending LF, for the glyphs given.
std::string GbkArtAsUtf8(std::string art, const std::map<std::string, std::string>& glyphs) {
    std::string out;
    for (size_t i = 0; i < art.size();) {
        if (art.compare(i, 2, "\r\n") == 0) {
            out += '\n';
            i += 2;
            continue;
        }
        const auto glyph = glyphs.find(art.substr(i, 2));
        if (glyph == glyphs.end())
            return "unexpected bytes in the art";
        out += glyph->second;
        i += 2;
    }
    return out;
}

// Every road to an exit status: what is drawn answers 0 with the art on standard output; what
// cannot be drawn or written 1, bad usage and bad input 2, each with a message on standard
// error and nothing on standard output.
TEST_F(CliProcessTest, ExitStatusesAndMessages) {
    struct Case {
        std::vector<std::string> args;
        std::string input;
        int status;
        std::string message;  // expected in standard error
        std::string outputPath = {};
    };
    const std::string wide(100000, 'a');
    const std::string longGlyph(60000, 'X');
    std::string wideCjk;
    for (int i = 0; i < 100000; ++i)
        wideCjk += "青";
    const Case cases[] = {
        {{"青柚工坊"}, "", 0, ""},
        {{}, "青柚工坊\n", 0, ""},
        {{"--bold", "--italic", "--underline", "--strikeout", "--hint=4", "-e.", "-f#", "Hi"},
         "",
         0,
         ""},
        {{"--nope", "x"}, "", 2, "unknown option '--nope'"},
        {{"-q", "x"}, "", 2, "unknown option '-q'"},
        {{"--size", "0", "x"}, "", 2, "--size"},
        {{"--size", "1e9", "x"}, "", 2, "--size"},
        {{"--hint", "6", "x"}, "", 2, "--hint"},
        {{"x", "--font"}, "", 2, "needs a value"},
        {{"-e", "", "x"}, "", 2, "--empty needs a glyph"},
        {{"\xC7\xE0"}, "", 2, "not valid UTF-8"},
        {{}, "\xC7\xE0\xE8\xD6\n", 2, "standard input is not valid UTF-8"},
        {{"-"}, std::string("ab\0cd\n", 6), 2, "NUL byte"},
        {{"--font", "No Such Family 7f3a", "x"}, "", 1, "no installed font family"},
        {{""}, "", 1, "the text is empty"},
        {{}, "", 1, "the text is empty"},
        {{"--first-line"}, "\r\nsecond line\n", 1, "the text is empty"},
        {{wide}, "", 1, "does not fit on the 2000 x 1000 canvas"},
        {{}, wideCjk + "\n", 1, "does not fit on the 2000 x 1000 canvas"},
        {{"--size", "1000", "青柚"}, "", 1, "does not fit on the 2000 x 1000 canvas"},
        {{"--size", "0.1", "青柚"}, "", 1, "too small to draw"},
        {{}, std::string(3 << 20, 'a'), 1, "longer than 131072 characters"},
        // Invisible characters take no room: there is nothing to draw, at any size.
        {{"\u200B"}, "", 1, "the text has only invisible characters"},
        {{"--size", "100", "\u200B\u200D\u2060"}, "", 1, "the text has only invisible characters"},
        {{}, "\u200B\n", 1, "the text has only invisible characters"},
        // A glyph is one cell of a line: line breaks and other control characters are refused.
        {{"-f", "\n", "x"}, "", 2, "--filled takes a glyph without line breaks"},
        {{"--empty=\r\n", "x"}, "", 2, "--empty takes a glyph without line breaks"},
        {{"-e", "\t", "x"}, "", 2, "not '\\x09'"},
        {{"-f", "\x1B[7m", "x"}, "", 2, "not '\\x1b[7m'"},
        {{"-f", "\u2028", "x"}, "", 2, "--filled takes a glyph without line breaks"},
        // Art longer than the limit is refused before any of it is made, in either encoding.
        {{"--size", "900", "-f", longGlyph, "■"}, "", 1, "the art would be longer than 67108864"},
        {{"--gbk", "--size", "900", "-f", longGlyph, "■"},
         "",
         1,
         "the art would be longer than 67108864"},
        {{"-o", (dir_ / "no-such-dir" / "art.png").string(), "x"}, "", 1, "cannot write"},
        {{"x"}, "", 1, "cannot write standard output", "/dev/full"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.empty() ? "stdin " + c.input.substr(0, 40)
                                    : c.args.back().substr(0, 40));
        Run run{c.args, c.input};
        if (!c.outputPath.empty())
            run.outputPath = c.outputPath;
        const Outcome outcome = RunCli(run);
        EXPECT_EQ(outcome.status, c.status) << outcome.err;
        if (c.status == 0) {
            EXPECT_FALSE(outcome.out.empty());
            EXPECT_EQ(outcome.err, "");
            continue;
        }
        EXPECT_NE(outcome.err.find(c.message), std::string::npos) << outcome.err;
        EXPECT_EQ(outcome.out, "");
        EXPECT_EQ(outcome.err.find("--help") != std::string::npos, c.status == 2) << outcome.err;
    }
}

TEST_F(CliProcessTest, HelpAndVersion) {
    for (const char* help : {"-h", "--help"}) {
        const Outcome outcome = RunCli({help, "--bold"});
        EXPECT_EQ(outcome.status, 0);
        EXPECT_EQ(outcome.out.rfind("Usage: charart-cli [options] [TEXT...]\n", 0), 0u);
        EXPECT_NE(outcome.out.find("Exit status:"), std::string::npos);
    }
    for (const char* version : {"-V", "--version"}) {
        const Outcome outcome = RunCli({version});
        EXPECT_EQ(outcome.status, 0);
        EXPECT_EQ(outcome.out, std::string("charart-cli ") + CHARART_VERSION + "\n");
    }
}

// The words of the arguments and standard input, however its line ends, are one and the same
// text; with --first-line a file as standard input is left at its second line for the next
// reader.
TEST_F(CliProcessTest, TextFromArgumentsOrStandardInput) {
    const Outcome reference = RunCli({"青柚 工坊"});
    ASSERT_EQ(reference.status, 0) << reference.err;
    const Run runs[] = {
        {{"青柚", "工坊"}},  {{"--", "青柚", "工坊"}},
        {{}, "青柚 工坊\n"}, {{"-"}, "青柚 工坊\r\n"},
        {{}, "青柚 工坊"},   {{"-", "--first-line"}, "青柚 工坊\nsecond line\n"},
    };
    for (const Run& run : runs) {
        SCOPED_TRACE(run.input);
        const Outcome outcome = RunCli(run);
        EXPECT_EQ(outcome.status, 0) << outcome.err;
        EXPECT_EQ(outcome.out, reference.out);
    }

    int inputFd = -1;
    const std::string first = "青柚 工坊\n";
    Run shared{{"--first-line"}, first + "second line\n"};
    shared.inputFd = &inputFd;
    EXPECT_EQ(RunCli(shared).out, reference.out);
    EXPECT_EQ(lseek(inputFd, 0, SEEK_CUR), static_cast<off_t>(first.size()));
    close(inputFd);
}

// After "--" a lone "-" is the text "-", and standard input is left unread; before it, "-"
// stands for standard input.
TEST_F(CliProcessTest, DashAfterTheEndOfOptionsIsText) {
    struct Case {
        std::vector<std::string> args;
        std::string gbkText;
    };
    const Case cases[] = {
        {{"--gbk", "--", "-"}, "-"},
        {{"--gbk", "--", "-", "-"}, "- -"},
        {{"--gbk", "--", "--gbk"}, "--gbk"},
        {{"--gbk", "-", "--"}, kGbkText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gbkText);
        const std::string art = BuildCharacterArt(AnsiToUnicode(c.gbkText));
        ASSERT_FALSE(art.empty());
        const Outcome outcome = RunCli(c.args, "青柚工坊\n");
        EXPECT_EQ(outcome.status, 0) << outcome.err;
        EXPECT_EQ(outcome.out, art);
    }
}

// However little memory the tool is given, it draws the whole art or says that memory ran out,
// with exit status 1: never an abort, never a part of the art. The art here takes some 40 MB.
TEST_F(CliProcessTest, RunningOutOfMemoryIsReportedNotFatal) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer reserves more memory than any limit the test sets";
#else
    for (const char* encoding : {"--gbk", "--filled=X"}) {
        SCOPED_TRACE(encoding);
        const std::vector<std::string> args = {
            encoding, "--size", "900", "-f", std::string(60, 'X'), "-e", std::string(60, '.'), "■"};
        const Outcome whole = RunCli(args);
        ASSERT_EQ(whole.status, 0) << whole.err;
        ASSERT_GT(whole.out.size(), size_t{30} << 20);
        bool refused = false;
        for (size_t mebibytes : {1, 4, 16, 32, 44, 64, 128}) {
            SCOPED_TRACE(std::to_string(mebibytes) + " MiB");
            Run run{args};
            run.dataLimitKiB = mebibytes << 10;
            const Outcome outcome = RunCli(run);
            if (outcome.status == 0) {
                EXPECT_EQ(outcome.out, whole.out);
                continue;
            }
            refused = true;
            EXPECT_EQ(outcome.status, 1);
            EXPECT_EQ(outcome.err, "charart-cli: out of memory\n");
            EXPECT_EQ(outcome.out, "");
        }
        EXPECT_TRUE(refused) << "no limit was small enough to run out";
    }
#endif
}

// --gbk prints what the window's output box holds for the same text and glyphs, byte for byte;
// the default output is the same art in UTF-8 with LF line ends.
TEST_F(CliProcessTest, ArtIsWhatTheWindowHolds) {
    struct Case {
        std::string utf8Text, gbkText;
        std::vector<std::string> glyphOptions;
        std::string gbkEmpty, gbkFilled, utf8Empty, utf8Filled;
    };
    const Case cases[] = {
        {"青柚工坊", kGbkText, {}, kGbkEmpty, kGbkFilled, "○", "●"},
        {"Hello, world", "Hello, world", {}, kGbkEmpty, kGbkFilled, "○", "●"},
        {"混合 text 123",
         "\xBB\xEC\xBA\xCF text 123",
         {"-e", "□", "--filled=■"},
         kGbkSquare,
         kGbkBlackSquare,
         "□",
         "■"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.utf8Text);
        const std::string window = BuildCharacterArt(
            AnsiToUnicode(c.gbkText), AnsiToUnicode(c.gbkEmpty), AnsiToUnicode(c.gbkFilled));
        ASSERT_FALSE(window.empty());

        std::vector<std::string> args = c.glyphOptions;
        args.push_back(c.utf8Text);
        args.push_back("--gbk");
        const Outcome gbk = RunCli(args);
        EXPECT_EQ(gbk.status, 0) << gbk.err;
        EXPECT_EQ(gbk.out, window);

        args.pop_back();
        const Outcome utf8 = RunCli(args);
        EXPECT_EQ(utf8.status, 0) << utf8.err;
        EXPECT_EQ(utf8.out,
                  GbkArtAsUtf8(window, {{c.gbkEmpty, c.utf8Empty}, {c.gbkFilled, c.utf8Filled}}));
    }
}

// The picture of -o is RenderTextToPng's for the same text and options, written to a file or
// to standard output; the art of the same options is that picture's.
TEST_F(CliProcessTest, PictureAndArtFollowTheFontOptions) {
    struct Case {
        std::vector<std::string> options;
        std::optional<std::string> gbkFamily;
        std::optional<float> emSize;
        std::optional<int32_t> style;
        std::optional<int32_t> hint;
    };
    const Case cases[] = {
        {{}, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {{"--font", "黑体", "--size", "20", "--bold"}, "\xBA\xDA\xCC\xE5", 20.0f, 1, std::nullopt},
        {{"--font=Arial", "--size=16.5", "--italic", "--underline", "--hint", "AntiAlias"},
         "Arial",
         16.5f,
         2 | 4,
         4},
        {{"--strikeout", "--hint", "0"}, std::nullopt, std::nullopt, 8, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options.empty() ? "defaults" : c.options[0]);
        const ByteBuffer expected =
            RenderTextToPng(AnsiToUnicode(kGbkText), c.gbkFamily, c.emSize, c.style, c.hint);
        Image decoded;
        ASSERT_TRUE(decoded.LoadFromBytes(expected));
        EXPECT_GT(decoded.GetWidth(), 0);
        const std::string pngBytes(expected.begin(), expected.end());

        const fs::path file = dir_ / "art.png";
        std::vector<std::string> args = c.options;
        args.insert(args.end(), {"青柚工坊", "-o", file.string()});
        const Outcome toFile = RunCli(args);
        EXPECT_EQ(toFile.status, 0) << toFile.err;
        EXPECT_EQ(toFile.out, "");
        EXPECT_EQ(ReadFile(file), pngBytes);

        args.back() = "-";
        const Outcome toOutput = RunCli(args);
        EXPECT_EQ(toOutput.status, 0) << toOutput.err;
        EXPECT_EQ(toOutput.out, pngBytes);

        args.resize(args.size() - 2);
        args.push_back("--gbk");
        const Outcome art = RunCli(args);
        EXPECT_EQ(art.status, 0) << art.err;
        EXPECT_EQ(art.out, ComposeCharacterArt(expected));
    }
}

// A picture that cannot be written whole leaves the file before it as it was, and no
// temporary file beside it. The write is cut short by a file size limit, which holds for
// root too; the tool inherits the limit and the ignored signal.
TEST_F(CliProcessTest, FailedWriteKeepsThePreviousPicture) {
    const fs::path file = dir_ / "art.png";
    const std::string previous = "the previous picture";
    WriteFile(file, previous);

    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 64;  // more than the test's own small files, less than any picture
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const Outcome outcome = RunCli({"-o", file.string(), "青柚工坊"});
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(outcome.status, 1);
    EXPECT_NE(outcome.err.find("cannot write " + file.string()), std::string::npos) << outcome.err;
    EXPECT_EQ(ReadFile(file), previous);
    size_t entries = 0;
    for (const auto& entry : fs::directory_iterator(dir_))
        entries += entry.path().filename().string().find("art.png") != std::string::npos;
    EXPECT_EQ(entries, 1u);
}

// The name cache spares each run fontconfig's start-up; a font installed or removed between
// runs is still seen by the next run. The tool reads a configuration of one private font
// directory and keeps its name cache privately.
TEST_F(CliProcessTest, FamiliesFollowInstalledFonts) {
    const fs::path source = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    if (!fs::exists(source))
        GTEST_SKIP() << source << " is not installed";
    const fs::path fonts = dir_ / "fonts";
    fs::create_directories(fonts);
    WriteFile(dir_ / "fonts.conf", "<?xml version=\"1.0\"?>\n<fontconfig><dir>" + fonts.string() +
                                       "</dir><cachedir>" + (dir_ / "fc-cache").string() +
                                       "</cachedir></fontconfig>\n");
    Run run{{"--font", "DejaVu Sans", "Hi"}};
    run.environment = {{"FONTCONFIG_FILE", (dir_ / "fonts.conf").string()},
                       {"XDG_CACHE_HOME", (dir_ / "cache").string()}};
    const fs::path cache = dir_ / "cache" / "charart" / "font-names";

    for (int pass = 0; pass < 2; ++pass) {  // fontconfig's answer, then the cache's
        const Outcome missing = RunCli(run);
        EXPECT_EQ(missing.status, 1) << missing.err;
        EXPECT_NE(missing.err.find("no installed font family"), std::string::npos);
        EXPECT_TRUE(fs::exists(cache));
    }

    fs::copy_file(source, fonts / "DejaVuSans.ttf");
    for (int pass = 0; pass < 2; ++pass) {
        const Outcome installed = RunCli(run);
        EXPECT_EQ(installed.status, 0) << installed.err;
        EXPECT_NE(installed.out.find("●"), std::string::npos);
    }

    fs::remove(fonts / "DejaVuSans.ttf");
    const Outcome removed = RunCli(run);
    EXPECT_EQ(removed.status, 1) << removed.err;
}

// The libraries a run loads, as the dynamic loader reports them: drawing art or a PNG needs no
// X11 client library and none of the codecs it does not use, and the tool loads each of those
// neither at start nor later. A run in the default family, fitted to a width or not, names the
// family without converting it to GBK and back, so it loads no code-page converter either.
TEST_F(CliProcessTest, LoadsNoCodecOrX11LibraryItDoesNotUse) {
    const std::vector<std::string> unwanted = {"libX11",  "libxcb",  "libXext", "libXrender",
                                               "libjpeg", "libtiff", "libgif"};
    struct Case {
        Run run;
        bool convertsCodePage;
    };
    const std::vector<Case> cases = {
        {Run{{"青柚工坊"}}, false},
        {Run{{"-o", (dir_ / "art.png").string(), "青柚工坊"}}, false},
        {Run{{"-w", "20", "青柚工坊字符画转换"}}, false},
        {Run{{"--font", "宋体", "-w", "30", "青柚工坊字符画转换"}}, false},
        {Run{{"--gbk", "--size", "20", "Hi"}}, true},
    };
    for (Case c : cases) {
        Run& run = c.run;
        run.environment = {{"LD_DEBUG", "files"}};
        const Outcome outcome = RunCli(run);
        ASSERT_EQ(outcome.status, 0) << run.args.front();
        // The loader's report is on standard error, one line per file it opens.
        ASSERT_NE(outcome.err.find("file=libpng16.so"), std::string::npos) << outcome.err;
        for (const std::string& library : unwanted)
            EXPECT_EQ(outcome.err.find("file=" + library), std::string::npos)
                << library << " loaded by charart-cli " << run.args.front();
        EXPECT_EQ(outcome.err.find("gconv/GB18030") != std::string::npos, c.convertsCodePage)
            << "charart-cli " << run.args.front() << " " << run.args.back();
    }
}

}  // namespace

#include "platform/gdiplus/font_source_p.h"

#include <fcntl.h>
#include <fontconfig/fontconfig.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <string_view>
#include <tuple>
#include <unordered_map>

namespace charart::gdiplus {
namespace {

// ---- names ----

std::string FoldName(std::string_view name) {
    std::string folded;
    for (char c : name) {
        if (c == ' ')
            continue;
        folded += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return folded;
}

// fontconfig names the language of a family name by a tag; GDI+ asks for it by LANGID.
struct LanguageTag {
    const char* tag;
    uint16_t language;
};
constexpr LanguageTag kLanguageTags[] = {
    {"en", 0x0409},    {"zh-cn", 0x0804}, {"zh-sg", 0x1004}, {"zh-tw", 0x0404},
    {"zh-hk", 0x0C04}, {"zh-mo", 0x1404}, {"ja", 0x0411},    {"ko", 0x0412},
    {"de", 0x0407},    {"fr", 0x040C},    {"es", 0x0C0A},    {"it", 0x0410},
    {"ru", 0x0419},    {"pt", 0x0416},    {"nl", 0x0413},    {"pl", 0x0415},
};

uint16_t LanguageOfTag(std::string_view tag) {
    for (const LanguageTag& known : kLanguageTags)
        if (tag == known.tag)
            return known.language;
    return 0;
}

constexpr uint16_t kPrimaryLanguageMask = 0x03FF;

// Windows family names and the installed families that stand in for them, best first. The
// Song/Ming faces come first for the serif CJK names because their embedded small-size bitmaps
// draw 12-pixel text as crisply as the Windows faces do.
struct Alias {
    std::vector<const char*> names;
    std::vector<const char*> families;
};

const std::vector<Alias>& Aliases() {
    static const std::vector<Alias> aliases = {
        {{"宋体",        "SimSun",   "新宋体",      "NSimSun",       "宋体-ExtB",
          "SimSun-ExtB", "仿宋",     "FangSong",    "仿宋_GB2312",   "FangSong_GB2312",
          "楷体",        "KaiTi",    "楷体_GB2312", "KaiTi_GB2312",  "细明体",
          "MingLiU",     "新细明体", "PMingLiU",    "MingLiU_HKSCS", "标楷体",
          "DFKai-SB"},
         {"AR PL UMing CN", "AR PL UMing TW", "AR PL UKai CN", "Noto Serif CJK SC",
          "WenQuanYi Zen Hei"}},
        {{"黑体", "SimHei", "微软雅黑", "Microsoft YaHei", "Microsoft YaHei UI", "等线", "DengXian",
          "微软正黑体", "Microsoft JhengHei", "幼圆", "YouYuan"},
         {"WenQuanYi Zen Hei", "WenQuanYi Micro Hei", "Noto Sans CJK SC", "AR PL UMing CN"}},
        {{"Arial", "Helvetica", "Segoe UI", "Tahoma", "Verdana", "Microsoft Sans Serif",
          "MS Sans Serif", "Calibri", "Trebuchet MS", "Arial Unicode MS", "Lucida Sans Unicode"},
         {"DejaVu Sans", "Liberation Sans", "Noto Sans"}},
        {{"Times New Roman", "Times", "Georgia", "Cambria", "MS Serif", "Palatino Linotype",
          "Book Antiqua", "Garamond"},
         {"DejaVu Serif", "Liberation Serif", "Noto Serif"}},
        {{"Courier New", "Courier", "Consolas", "Lucida Console", "Cascadia Mono"},
         {"DejaVu Sans Mono", "Liberation Mono", "Noto Sans Mono"}},
    };
    return aliases;
}

// ---- fontconfig ----

const char* FcText(const FcChar8* text) {
    return reinterpret_cast<const char*>(text);
}

// An installed face as fontconfig lists it: the face, its width, and its family names with
// their languages, the neutral one first.
struct Listed {
    FaceFile face;
    int width = FC_WIDTH_NORMAL;
    std::vector<std::pair<std::string, std::string>> families;
};

FcObjectSet* ListedObjects() {
    return FcObjectSetBuild(FC_FAMILY, FC_FAMILYLANG, FC_FILE, FC_INDEX, FC_WEIGHT, FC_SLANT,
                            FC_WIDTH, nullptr);
}

std::vector<Listed> ListFaces(FcFontSet* set) {
    std::vector<Listed> listed;
    for (int i = 0; i < set->nfont; ++i) {
        FcPattern* font = set->fonts[i];
        FcChar8* file = nullptr;
        if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch)
            continue;
        Listed entry{FaceFile{FcText(file), 0, FC_WEIGHT_REGULAR, FC_SLANT_ROMAN, nullptr},
                     FC_WIDTH_NORMAL,
                     {}};
        FcPatternGetInteger(font, FC_INDEX, 0, &entry.face.index);
        FcPatternGetInteger(font, FC_WEIGHT, 0, &entry.face.weight);
        FcPatternGetInteger(font, FC_SLANT, 0, &entry.face.slant);
        FcPatternGetInteger(font, FC_WIDTH, 0, &entry.width);
        FcChar8* family = nullptr;
        for (int n = 0; FcPatternGetString(font, FC_FAMILY, n, &family) == FcResultMatch; ++n) {
            FcChar8* lang = nullptr;
            const bool tagged = FcPatternGetString(font, FC_FAMILYLANG, n, &lang) == FcResultMatch;
            entry.families.emplace_back(FcText(family), tagged ? FcText(lang) : "");
        }
        if (!entry.families.empty())
            listed.push_back(std::move(entry));
    }
    return listed;
}

// The family that listed faces make. A family listed with condensed or expanded members keeps
// its normal-width faces only; it is named after its regular face, whose first family name is
// the one in the neutral language.
std::optional<ResolvedFamily> MakeFamily(const std::vector<const Listed*>& listed) {
    if (listed.empty())
        return std::nullopt;
    const bool hasNormal = std::any_of(listed.begin(), listed.end(), [](const Listed* entry) {
        return entry->width == FC_WIDTH_NORMAL;
    });
    ResolvedFamily family;
    for (const Listed* entry : listed) {
        if (hasNormal && entry->width != FC_WIDTH_NORMAL)
            continue;
        family.faces.push_back(entry->face);
    }
    // Listing order follows fontconfig's caches; make it stable for the cache file and the tests.
    std::sort(family.faces.begin(), family.faces.end(), [](const FaceFile& a, const FaceFile& b) {
        return std::tie(a.path, a.index) < std::tie(b.path, b.index);
    });
    const auto regular = ChooseFace(family, 0);
    const FaceFile named = regular ? regular->face : family.faces.front();
    for (const Listed* entry : listed) {
        if (!(entry->face == named))
            continue;
        family.name = entry->families.front().first;
        for (const auto& [name, lang] : entry->families) {
            const uint16_t language = LanguageOfTag(lang);
            if (language != 0 && name != family.name &&
                std::none_of(family.localized.begin(), family.localized.end(),
                             [&](const LocalizedName& l) { return l.language == language; }))
                family.localized.push_back(LocalizedName{language, name});
        }
    }
    return family;
}

// Resolution made on the configuration given, so the benchmark can measure a whole start-up.
std::optional<ResolvedFamily> FindInstalledFamily(FcConfig* config, const std::string& name) {
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
    // GDI+ draws outline fonts only.
    FcPatternAddBool(pattern, FC_OUTLINE, FcTrue);
    FcObjectSet* objects = ListedObjects();
    FcFontSet* set = FcFontList(config, pattern, objects);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    if (!set)
        return std::nullopt;
    const std::vector<Listed> listed = ListFaces(set);
    FcFontSetDestroy(set);
    std::vector<const Listed*> all;
    for (const Listed& entry : listed)
        all.push_back(&entry);
    return MakeFamily(all);
}

std::vector<ResolvedFamily> ListInstalledFamilies(FcConfig* config) {
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddBool(pattern, FC_OUTLINE, FcTrue);
    FcObjectSet* objects = ListedObjects();
    FcFontSet* set = FcFontList(config, pattern, objects);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    if (!set)
        return {};
    const std::vector<Listed> listed = ListFaces(set);
    FcFontSetDestroy(set);
    // Grouped by the neutral family name, as a look-up by that name groups them.
    std::map<std::string, std::vector<const Listed*>> groups;
    for (const Listed& entry : listed)
        groups[entry.families.front().first].push_back(&entry);
    std::vector<ResolvedFamily> families;
    for (const auto& [name, members] : groups)
        if (auto family = MakeFamily(members))
            families.push_back(std::move(*family));
    std::sort(families.begin(), families.end(),
              [](const ResolvedFamily& a, const ResolvedFamily& b) {
                  const std::string foldedA = FoldName(a.name), foldedB = FoldName(b.name);
                  return std::tie(foldedA, a.name) < std::tie(foldedB, b.name);
              });
    return families;
}

std::optional<ResolvedFamily> Resolve(FcConfig* config, std::string_view utf8Name) {
    const std::string name(utf8Name);
    if (name.empty())
        return std::nullopt;
    if (auto found = FindInstalledFamily(config, name))
        return found;
    const std::string folded = FoldName(name);
    for (const Alias& alias : Aliases()) {
        const bool named = std::any_of(alias.names.begin(), alias.names.end(),
                                       [&](const char* n) { return FoldName(n) == folded; });
        if (!named)
            continue;
        for (const char* candidate : alias.families)
            if (auto found = FindInstalledFamily(config, candidate))
                return found;
        return std::nullopt;
    }
    return std::nullopt;
}

// ---- the file cache ----

// What a path looks like now: "mtime-ns size", or "-" when it does not exist.
std::string PathState(const std::string& path) {
    struct stat info;
    if (stat(path.c_str(), &info) != 0)
        return "-";
    const long long ns =
        static_cast<long long>(info.st_mtim.tv_sec) * 1000000000LL + info.st_mtim.tv_nsec;
    return std::to_string(ns) + " " + std::to_string(static_cast<long long>(info.st_size));
}

// The environment that decides which configuration, fonts and caches fontconfig reads.
const std::vector<const char*>& StampedVariables() {
    static const std::vector<const char*> names = {
        "FONTCONFIG_FILE", "FONTCONFIG_PATH", "FONTCONFIG_SYSROOT", "HOME",
        "XDG_CONFIG_HOME", "XDG_CACHE_HOME",  "XDG_DATA_HOME",      "XDG_DATA_DIRS"};
    return names;
}

std::string VariableValue(const char* name) {
    const char* value = std::getenv(name);
    // Set-but-empty and unset differ for fontconfig, so they differ here too.
    return value ? std::string("=") + value : std::string("!");
}

void AddList(std::set<std::string>& paths, FcStrList* list) {
    if (!list)
        return;
    while (FcChar8* item = FcStrListNext(list))
        paths.insert(FcText(item));
    FcStrListDone(list);
}

std::string ParentDirectory(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos || slash == 0 ? std::string("/") : path.substr(0, slash);
}

// Everything whose change would change fontconfig's answers.
std::set<std::string> StampedPaths(FcConfig* config) {
    std::set<std::string> paths;
    std::set<std::string> configFiles;
    AddList(configFiles, FcConfigGetConfigFiles(config));
    for (const std::string& file : configFiles) {
        paths.insert(file);
        // A configuration file added beside them changes the directory.
        paths.insert(ParentDirectory(file));
    }
    AddList(paths, FcConfigGetFontDirs(config));
    AddList(paths, FcConfigGetConfigDirs(config));
    AddList(paths, FcConfigGetCacheDirs(config));
    // The user's configuration, which may appear after the cache was written.
    const char* home = std::getenv("HOME");
    const char* configHome = std::getenv("XDG_CONFIG_HOME");
    std::string userConfig = configHome && *configHome ? std::string(configHome)
                             : home                    ? std::string(home) + "/.config"
                                                       : std::string();
    if (!userConfig.empty()) {
        paths.insert(userConfig + "/fontconfig");
        paths.insert(userConfig + "/fontconfig/fonts.conf");
        paths.insert(userConfig + "/fontconfig/conf.d");
    }
    if (home) {
        paths.insert(std::string(home) + "/.fonts.conf");
        paths.insert(std::string(home) + "/.fonts.conf.d");
        paths.insert(std::string(home) + "/.fonts");
    }
    return paths;
}

bool Cacheable(const std::string& text) {
    return text.find_first_of("\t\n\r") == std::string::npos;
}

std::vector<std::string> SplitTabs(const std::string& line) {
    std::vector<std::string> fields;
    std::string::size_type start = 0;
    for (;;) {
        const auto tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab == std::string::npos ? tab : tab - start));
        if (tab == std::string::npos)
            return fields;
        start = tab + 1;
    }
}

constexpr const char* kCacheMagic = "charart-font-names 2";

struct CacheFile {
    // Valid answers read from the file, and the stamp lines to write back.
    std::map<std::string, std::optional<ResolvedFamily>> answers;
    std::vector<std::string> stampLines;
    // The state each face file of an answer read from the file had when it was written, one
    // for each of its faces. A run asks after one or two names, so the faces of an answer are
    // looked at when it is asked for, not all of them at every start; an answer not looked at
    // keeps the states it was read with, so that writing the file back never passes off an
    // answer over changed files as current.
    std::map<std::string, std::vector<std::string>> faceStates;

    // Whether the faces of the answer for name are as they were when it was written; an answer
    // whose faces changed is dropped.
    bool FacesUnchanged(const std::string& name) {
        auto states = faceStates.find(name);
        if (states == faceStates.end())
            return true;
        const auto answer = answers.find(name);
        // An answer of no family has no faces to look at.
        bool unchanged =
            states->second.empty() || (answer != answers.end() && answer->second &&
                                       answer->second->faces.size() == states->second.size());
        for (size_t i = 0; unchanged && i < states->second.size(); ++i)
            unchanged = PathState(answer->second->faces[i].path) == states->second[i];
        faceStates.erase(states);
        if (!unchanged)
            answers.erase(name);
        return unchanged;
    }
};

// The cache holds a few kilobytes of answers; a file far larger is none that this program wrote.
constexpr size_t kMaxCacheBytes = size_t{4} << 20;

// The whole of a regular file of at most kMaxCacheBytes; nothing otherwise. Read with plain
// system calls, because the stream library's locale set-up costs a cold start more than reading
// the file does.
std::optional<std::string> ReadSmallFile(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    std::optional<std::string> content;
    struct stat info {};
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
        static_cast<uint64_t>(info.st_size) <= kMaxCacheBytes) {
        // One byte more than the limit is asked for, so that a file grown past it is told.
        std::string bytes(static_cast<size_t>(info.st_size) + 1, '\0');
        size_t got = 0;
        for (;;) {
            if (got == bytes.size()) {
                if (bytes.size() > kMaxCacheBytes)
                    break;
                bytes.resize(std::min(bytes.size() * 2, kMaxCacheBytes + 1));
            }
            const ssize_t n = read(fd, bytes.data() + got, bytes.size() - got);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                break;
            if (n == 0) {
                bytes.resize(got);
                content = std::move(bytes);
                break;
            }
            got += static_cast<size_t>(n);
        }
    }
    close(fd);
    return content;
}

// Reads the cache; empty when it is missing, damaged or stale.
CacheFile ReadCacheFile(const std::string& path) {
    CacheFile cache;
    const std::optional<std::string> content = ReadSmallFile(path);
    if (!content)
        return {};
    // Lines end at '\n'; the last one may lack it.
    std::string_view rest = *content;
    std::string line;
    const auto nextLine = [&] {
        if (rest.empty())
            return false;
        const size_t end = rest.find('\n');
        line.assign(rest.substr(0, end));
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
        return true;
    };
    if (!nextLine() || line != kCacheMagic)
        return {};
    std::optional<ResolvedFamily>* current = nullptr;
    std::vector<std::string>* currentStates = nullptr;
    while (nextLine()) {
        const std::vector<std::string> f = SplitTabs(line);
        if (f[0] == "env" && f.size() == 3) {
            if (VariableValue(f[1].c_str()) != f[2])
                return {};
            cache.stampLines.push_back(line);
        } else if (f[0] == "path" && f.size() == 3) {
            if (PathState(f[1]) != f[2])
                return {};
            cache.stampLines.push_back(line);
        } else if (f[0] == "name" && f.size() == 3) {
            current = &cache.answers[f[1]];
            currentStates = &cache.faceStates[f[1]];
            if (!f[2].empty())
                *current = ResolvedFamily{f[2], {}, {}};
        } else if (f[0] == "local" && f.size() == 3 && current && *current) {
            const long language = std::strtol(f[1].c_str(), nullptr, 10);
            if (language <= 0 || language > 0xFFFF)
                return {};
            (*current)->localized.push_back(LocalizedName{static_cast<uint16_t>(language), f[2]});
        } else if (f[0] == "face" && f.size() == 6 && current && *current) {
            // A font file replaced in place leaves its directory alone; its own state tells,
            // when the answer is asked for.
            currentStates->push_back(f[5]);
            FaceFile face{f[1], std::atoi(f[2].c_str()), std::atoi(f[3].c_str()),
                          std::atoi(f[4].c_str()), nullptr};
            (*current)->faces.push_back(std::move(face));
        } else {
            return {};
        }
    }
    for (const auto& [name, answer] : cache.answers)
        if (answer && answer->faces.empty())
            return {};
    return cache;
}

void WriteCacheFile(const std::string& path, const CacheFile& cache) {
    const std::string directory = ParentDirectory(path);
    // Make the directory chain; failures surface as the open failing below.
    for (std::string::size_type at = 1; at != std::string::npos;) {
        at = directory.find('/', at + 1);
        mkdir(directory.substr(0, at).c_str(), 0755);
    }
    std::ostringstream out;
    out << kCacheMagic << '\n';
    for (const std::string& line : cache.stampLines)
        out << line << '\n';
    for (const auto& [name, answer] : cache.answers) {
        if (!Cacheable(name) || (answer && !Cacheable(answer->name)))
            continue;
        out << "name\t" << name << '\t' << (answer ? answer->name : "") << '\n';
        if (!answer)
            continue;
        for (const LocalizedName& local : answer->localized)
            if (Cacheable(local.name))
                out << "local\t" << local.language << '\t' << local.name << '\n';
        const auto states = cache.faceStates.find(name);
        for (size_t i = 0; i < answer->faces.size(); ++i) {
            const FaceFile& face = answer->faces[i];
            out << "face\t" << face.path << '\t' << face.index << '\t' << face.weight << '\t'
                << face.slant << '\t'
                << (states != cache.faceStates.end() && i < states->second.size()
                        ? states->second[i]
                        : PathState(face.path))
                << '\n';
        }
    }
    // Written aside and renamed over, so a reader never sees half a file.
    const std::string temporary = path + ".tmp" + std::to_string(getpid());
    {
        std::ofstream file(temporary, std::ios::trunc);
        if (!file)
            return;
        file << out.str();
        if (!file.flush())
            return;
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0)
        std::remove(temporary.c_str());
}

std::string DefaultCacheFile() {
    const char* cacheHome = std::getenv("XDG_CACHE_HOME");
    if (cacheHome && *cacheHome == '/')
        return std::string(cacheHome) + "/charart/font-names";
    const char* home = std::getenv("HOME");
    if (home && *home == '/')
        return std::string(home) + "/.cache/charart/font-names";
    return {};
}

// ---- process state ----

struct State {
    std::mutex mutex;
    bool cachePathSet = false;
    std::string cachePath;
    bool cacheRead = false;
    CacheFile cache;
    FcConfig* config = nullptr;
    std::unordered_map<std::string, std::optional<ResolvedFamily>> memory;
    // Every installed outline face in fontconfig's order of preference, with what it covers:
    // a fallback is the first of them that has the character.
    bool fallbackListMade = false;
    FcFontSet* fallbackList = nullptr;
    std::unordered_map<char32_t, std::optional<FaceFile>> fallbacks;
    ResolvedBy lastBy = ResolvedBy::Fontconfig;

    // fontconfig keeps parts of a configuration where leak checkers cannot follow them, so the
    // configuration goes explicitly with the process.
    ~State() {
        if (fallbackList)
            FcFontSetDestroy(fallbackList);
        if (config)
            FcConfigDestroy(config);
    }
};

State& TheState() {
    static State state;
    return state;
}

FcConfig* Config(State& state) {
    if (!state.config)
        state.config = FcInitLoadConfigAndFonts();
    return state.config;
}

const std::string& CachePath(State& state) {
    if (!state.cachePathSet) {
        state.cachePath = DefaultCacheFile();
        state.cachePathSet = true;
    }
    return state.cachePath;
}

}  // namespace

const std::string& ResolvedFamily::NameIn(uint16_t language) const {
    if (language == 0)
        return name;
    // Chinese of Singapore is written as in China, of Hong Kong and Macao as in Taiwan.
    constexpr std::pair<uint16_t, uint16_t> kNearest[] = {
        {0x1004, 0x0804}, {0x0C04, 0x0404}, {0x1404, 0x0404}};
    for (uint16_t wanted : {language, uint16_t{0}}) {
        if (wanted == 0)
            for (const auto& [from, to] : kNearest)
                if (from == language)
                    wanted = to;
        for (const LocalizedName& local : localized)
            if (wanted != 0 && local.language == wanted)
                return local.name;
    }
    for (const LocalizedName& local : localized)
        if ((local.language & kPrimaryLanguageMask) == (language & kPrimaryLanguageMask))
            return local.name;
    return name;
}

std::string FoldFamilyName(std::string_view name) {
    return FoldName(name);
}

std::optional<StyledFace> ChooseFace(const ResolvedFamily& family, int style) {
    const bool bold = style & 1;
    const bool italic = style & 2;
    const int wantWeight = bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR;
    auto isBold = [](const FaceFile& face) { return face.weight >= FC_WEIGHT_DEMIBOLD; };
    auto isSlanted = [](const FaceFile& face) { return face.slant != FC_SLANT_ROMAN; };
    // Distance in weight, then a slant mismatch costs more than any weight difference.
    auto cost = [&](const FaceFile& face) {
        return std::abs(face.weight - wantWeight) + (isSlanted(face) != italic ? 1000 : 0);
    };
    const FaceFile* best = nullptr;
    for (const FaceFile& face : family.faces) {
        if ((isBold(face) && !bold) || (isSlanted(face) && !italic))
            continue;
        if (!best || cost(face) < cost(*best))
            best = &face;
    }
    if (!best)
        return std::nullopt;
    return StyledFace{*best, bold && !isBold(*best), italic && !isSlanted(*best)};
}

std::optional<ResolvedFamily> ResolveFamilyWithFontconfig(std::string_view utf8Name) {
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (!config)
        return std::nullopt;
    auto found = Resolve(config, utf8Name);
    FcConfigDestroy(config);
    return found;
}

std::optional<ResolvedFamily> ResolveFamily(std::string_view utf8Name) {
    State& state = TheState();
    std::lock_guard lock(state.mutex);
    const std::string name(utf8Name);
    if (auto known = state.memory.find(name); known != state.memory.end()) {
        state.lastBy = ResolvedBy::Memory;
        return known->second;
    }
    const std::string& path = CachePath(state);
    if (!state.cacheRead && !path.empty()) {
        state.cache = ReadCacheFile(path);
        state.cacheRead = true;
    }
    if (auto cached = state.cache.answers.find(name);
        cached != state.cache.answers.end() && state.cache.FacesUnchanged(name)) {
        state.lastBy = ResolvedBy::CacheFile;
        state.memory[name] = cached->second;
        return cached->second;
    }

    FcConfig* config = Config(state);
    if (!config)
        return std::nullopt;
    std::optional<ResolvedFamily> found = Resolve(config, name);
    state.lastBy = ResolvedBy::Fontconfig;
    state.memory[name] = found;
    if (!path.empty()) {
        // The stamps are this configuration's: answers read under another one are dropped.
        std::vector<std::string> stamps;
        for (const char* variable : StampedVariables())
            stamps.push_back(std::string("env\t") + variable + '\t' + VariableValue(variable));
        for (const std::string& stamped : StampedPaths(config))
            if (Cacheable(stamped))
                stamps.push_back("path\t" + stamped + '\t' + PathState(stamped));
        if (stamps != state.cache.stampLines) {
            state.cache.answers.clear();
            state.cache.faceStates.clear();
            state.cache.stampLines = std::move(stamps);
        }
        state.cache.answers[name] = found;
        state.cache.faceStates.erase(name);
        WriteCacheFile(path, state.cache);
    }
    return found;
}

std::optional<ResolvedFamily> ResolveGenericFamily(GenericFamily generic) {
    struct Kind {
        const char* windowsName;
        const char* fontconfigName;
    };
    constexpr Kind kKinds[] = {{"Microsoft Sans Serif", "sans-serif"},
                               {"Times New Roman", "serif"},
                               {"Courier New", "monospace"}};
    const Kind& kind = kKinds[static_cast<int>(generic)];
    if (auto found = ResolveFamily(kind.windowsName))
        return found;
    State& state = TheState();
    std::lock_guard lock(state.mutex);
    FcConfig* config = Config(state);
    if (!config)
        return std::nullopt;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(kind.fontconfigName));
    FcPatternAddBool(pattern, FC_OUTLINE, FcTrue);
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config, pattern, &result);
    FcPatternDestroy(pattern);
    std::optional<ResolvedFamily> found;
    FcChar8* family = nullptr;
    if (match && FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch)
        found = FindInstalledFamily(config, FcText(family));
    if (match)
        FcPatternDestroy(match);
    return found;
}

std::vector<ResolvedFamily> InstalledFamilies() {
    State& state = TheState();
    std::lock_guard lock(state.mutex);
    FcConfig* config = Config(state);
    return config ? ListInstalledFamilies(config) : std::vector<ResolvedFamily>{};
}

std::optional<FaceFile> FallbackFace(char32_t ch, const std::vector<FaceFile>& exclude) {
    State& state = TheState();
    std::lock_guard lock(state.mutex);
    if (auto known = state.fallbacks.find(ch); known != state.fallbacks.end())
        return known->second;
    FcConfig* config = Config(state);
    if (!config)
        return std::nullopt;
    if (!state.fallbackListMade) {
        // One sort for the process: sorting again for every character a font lacks would cost
        // a text of many such characters a third of a millisecond each.
        state.fallbackListMade = true;
        FcPattern* pattern = FcPatternCreate();
        FcPatternAddBool(pattern, FC_OUTLINE, FcTrue);
        FcConfigSubstitute(config, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        state.fallbackList = FcFontSort(config, pattern, FcFalse, nullptr, &result);
        FcPatternDestroy(pattern);
    }
    std::optional<FaceFile> found;
    for (int i = 0; state.fallbackList && i < state.fallbackList->nfont && !found; ++i) {
        FcPattern* font = state.fallbackList->fonts[i];
        FcCharSet* charset = nullptr;
        FcChar8* file = nullptr;
        if (FcPatternGetCharSet(font, FC_CHARSET, 0, &charset) != FcResultMatch ||
            !FcCharSetHasChar(charset, ch) ||
            FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch)
            continue;
        FaceFile face{FcText(file), 0, FC_WEIGHT_REGULAR, FC_SLANT_ROMAN, nullptr};
        FcPatternGetInteger(font, FC_INDEX, 0, &face.index);
        if (std::find(exclude.begin(), exclude.end(), face) == exclude.end())
            found = std::move(face);
    }
    // The answers of a text of many different characters stay few.
    constexpr std::size_t kMaxRemembered = 4096;
    if (state.fallbacks.size() >= kMaxRemembered)
        state.fallbacks.clear();
    state.fallbacks[ch] = found;
    return found;
}

void SetFontNameCacheFile(std::string path) {
    State& state = TheState();
    std::lock_guard lock(state.mutex);
    state.cachePath = std::move(path);
    state.cachePathSet = true;
    state.cacheRead = false;
    state.cache = {};
    state.memory.clear();
}

ResolvedBy LastResolvedBy() {
    State& state = TheState();
    std::lock_guard lock(state.mutex);
    return state.lastBy;
}

void ForgetResolvedFamilies() {
    State& state = TheState();
    std::lock_guard lock(state.mutex);
    state.cacheRead = false;
    state.cache = {};
    state.memory.clear();
}

}  // namespace charart::gdiplus

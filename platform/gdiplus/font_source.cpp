#include "platform/gdiplus/font_source_p.h"

#include <fontconfig/fontconfig.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <tuple>
#include <unordered_map>

namespace charart::gdiplus {
namespace {

// ---- names ----

// Family names compare as GDI+ compares them: ASCII case and blanks do not matter.
std::string FoldName(std::string_view name) {
    std::string folded;
    for (char c : name) {
        if (c == ' ')
            continue;
        folded += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return folded;
}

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

// Resolution made on the configuration given, so the benchmark can measure a whole start-up.
std::optional<ResolvedFamily> FindInstalledFamily(FcConfig* config, const std::string& name) {
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
    FcObjectSet* objects =
        FcObjectSetBuild(FC_FAMILY, FC_FILE, FC_INDEX, FC_WEIGHT, FC_SLANT, FC_WIDTH, nullptr);
    FcFontSet* set = FcFontList(config, pattern, objects);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    if (!set)
        return std::nullopt;

    struct Listed {
        FaceFile face;
        int width;
        std::string family;
    };
    std::vector<Listed> listed;
    for (int i = 0; i < set->nfont; ++i) {
        FcPattern* font = set->fonts[i];
        FcChar8* file = nullptr;
        FcChar8* family = nullptr;
        if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch ||
            FcPatternGetString(font, FC_FAMILY, 0, &family) != FcResultMatch)
            continue;
        Listed entry{FaceFile{FcText(file), 0, FC_WEIGHT_REGULAR, FC_SLANT_ROMAN}, FC_WIDTH_NORMAL,
                     FcText(family)};
        FcPatternGetInteger(font, FC_INDEX, 0, &entry.face.index);
        FcPatternGetInteger(font, FC_WEIGHT, 0, &entry.face.weight);
        FcPatternGetInteger(font, FC_SLANT, 0, &entry.face.slant);
        FcPatternGetInteger(font, FC_WIDTH, 0, &entry.width);
        listed.push_back(std::move(entry));
    }
    FcFontSetDestroy(set);
    if (listed.empty())
        return std::nullopt;

    // A family listed with condensed or expanded members keeps its normal-width faces only.
    const bool hasNormal = std::any_of(listed.begin(), listed.end(), [](const Listed& entry) {
        return entry.width == FC_WIDTH_NORMAL;
    });
    ResolvedFamily family;
    for (const Listed& entry : listed) {
        if (hasNormal && entry.width != FC_WIDTH_NORMAL)
            continue;
        family.faces.push_back(entry.face);
    }
    // Listing order follows fontconfig's caches; make it stable for the cache file and the tests.
    std::sort(family.faces.begin(), family.faces.end(), [](const FaceFile& a, const FaceFile& b) {
        return std::tie(a.path, a.index) < std::tie(b.path, b.index);
    });
    // Named after its regular face, whose first family name is the one in the neutral language.
    const FaceFile regular = ChooseFace(family, 0).face;
    for (const Listed& entry : listed)
        if (entry.face == regular)
            family.name = entry.family;
    return family;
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

constexpr const char* kCacheMagic = "charart-font-names 1";

struct CacheFile {
    // Valid answers read from the file, and the stamp lines to write back.
    std::map<std::string, std::optional<ResolvedFamily>> answers;
    std::vector<std::string> stampLines;
};

// Reads the cache; empty when it is missing, damaged or stale.
CacheFile ReadCacheFile(const std::string& path) {
    CacheFile cache;
    std::ifstream in(path);
    std::string line;
    if (!in || !std::getline(in, line) || line != kCacheMagic)
        return {};
    std::string currentName;
    std::optional<ResolvedFamily>* current = nullptr;
    while (std::getline(in, line)) {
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
            if (!f[2].empty())
                *current = ResolvedFamily{f[2], {}};
        } else if (f[0] == "face" && f.size() == 6 && current && *current) {
            // A font file replaced in place leaves its directory alone; its own state tells.
            if (PathState(f[1]) != f[5])
                return {};
            FaceFile face{f[1], std::atoi(f[2].c_str()), std::atoi(f[3].c_str()),
                          std::atoi(f[4].c_str())};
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
        if (answer)
            for (const FaceFile& face : answer->faces)
                out << "face\t" << face.path << '\t' << face.index << '\t' << face.weight << '\t'
                    << face.slant << '\t' << PathState(face.path) << '\n';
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
    std::unordered_map<char32_t, std::optional<FaceFile>> fallbacks;
    ResolvedBy lastBy = ResolvedBy::Fontconfig;

    // fontconfig keeps parts of a configuration where leak checkers cannot follow them, so the
    // configuration goes explicitly with the process.
    ~State() {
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

StyledFace ChooseFace(const ResolvedFamily& family, int style) {
    const bool bold = style & 1;
    const bool italic = style & 2;
    const int wantWeight = bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR;
    // Distance in weight, then a slant mismatch costs more than any weight difference.
    auto cost = [&](const FaceFile& face) {
        const bool slanted = face.slant != FC_SLANT_ROMAN;
        return std::abs(face.weight - wantWeight) + (slanted != italic ? 1000 : 0);
    };
    const FaceFile* best = &family.faces.front();
    for (const FaceFile& face : family.faces)
        if (cost(face) < cost(*best))
            best = &face;
    StyledFace chosen{*best, false, false};
    chosen.embolden = bold && best->weight < FC_WEIGHT_DEMIBOLD;
    chosen.slant = italic && best->slant == FC_SLANT_ROMAN;
    return chosen;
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
    if (auto cached = state.cache.answers.find(name); cached != state.cache.answers.end()) {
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
            state.cache.stampLines = std::move(stamps);
        }
        state.cache.answers[name] = found;
        WriteCacheFile(path, state.cache);
    }
    return found;
}

std::optional<FaceFile> FallbackFace(char32_t ch, const std::vector<FaceFile>& exclude) {
    State& state = TheState();
    std::lock_guard lock(state.mutex);
    if (auto known = state.fallbacks.find(ch); known != state.fallbacks.end())
        return known->second;
    std::optional<FaceFile> found;
    FcConfig* config = Config(state);
    if (!config)
        return std::nullopt;
    FcPattern* pattern = FcPatternCreate();
    FcCharSet* wanted = FcCharSetCreate();
    FcCharSetAddChar(wanted, ch);
    FcPatternAddCharSet(pattern, FC_CHARSET, wanted);
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcFontSet* sorted = FcFontSort(config, pattern, FcFalse, nullptr, &result);
    if (sorted) {
        for (int i = 0; i < sorted->nfont && !found; ++i) {
            FcPattern* font = sorted->fonts[i];
            FcCharSet* charset = nullptr;
            FcChar8* file = nullptr;
            if (FcPatternGetCharSet(font, FC_CHARSET, 0, &charset) != FcResultMatch ||
                !FcCharSetHasChar(charset, ch) ||
                FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch)
                continue;
            FaceFile face{FcText(file), 0, FC_WEIGHT_REGULAR, FC_SLANT_ROMAN};
            FcPatternGetInteger(font, FC_INDEX, 0, &face.index);
            if (std::find(exclude.begin(), exclude.end(), face) == exclude.end())
                found = std::move(face);
        }
        FcFontSetDestroy(sorted);
    }
    FcCharSetDestroy(wanted);
    FcPatternDestroy(pattern);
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

// Where the faces of a family name come from: the installed fonts by any of their names, then the
// Windows family names that documents and callers use, mapped to installed equivalents.
//
// Resolution is on fontconfig, whose start-up (parsing its configuration and mapping its caches)
// costs a short-lived process more than the rest of drawing one line of text. Answers are
// therefore kept in a small file cache, valid only while everything fontconfig itself would look
// at is unchanged: the configuration files and their directories, every font directory, the
// fontconfig cache directories, the environment that selects them, and each font file named in an
// answer (mtime and size). A stale or missing cache sends the look-up through fontconfig, whose
// answers then rewrite the cache. Fallback faces for characters a font lacks always come from
// fontconfig.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace charart::gdiplus {

struct FaceFile {
    std::string path;
    int index = 0;
    // fontconfig's weight (80 regular, 200 bold) and slant (0 roman, 100 italic, 110 oblique).
    int weight = 80;
    int slant = 0;

    bool operator==(const FaceFile& other) const {
        return path == other.path && index == other.index;
    }
};

struct ResolvedFamily {
    // The installed family's own name.
    std::string name;
    // Every installed face of the family; never empty.
    std::vector<FaceFile> faces;
};

// The face of family that best serves style (FontStyle bits 1 bold, 2 italic), and which of
// the two the face lacks and must be synthesized.
struct StyledFace {
    FaceFile face;
    bool embolden = false;
    bool slant = false;
};
StyledFace ChooseFace(const ResolvedFamily& family, int style);

// The family a name stands for; nothing when no installed family and no alias matches.
std::optional<ResolvedFamily> ResolveFamily(std::string_view utf8Name);

// A face, other than those in exclude, that has the character; nothing when none has.
std::optional<FaceFile> FallbackFace(char32_t ch, const std::vector<FaceFile>& exclude);

// The cache file (default: $XDG_CACHE_HOME or ~/.cache, then charart/font-names); an empty path
// turns the file cache off. The in-process answers are forgotten too.
void SetFontNameCacheFile(std::string path);
// How the last ResolveFamily was answered, for tests and benchmarks.
enum class ResolvedBy { Memory, CacheFile, Fontconfig };
ResolvedBy LastResolvedBy();
// Forgets the in-process answers, so the next look-up starts as a new process would.
void ForgetResolvedFamilies();

// Resolution on fontconfig alone, without any cache: the baseline of the benchmark.
std::optional<ResolvedFamily> ResolveFamilyWithFontconfig(std::string_view utf8Name);

}  // namespace charart::gdiplus

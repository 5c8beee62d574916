// The command line of charart-cli: what to draw, how, and where the result goes.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "cli/Colour.h"

namespace charart::cli {

// The family the tool draws in unless --font names another: the engine's own default (UTF-8).
inline constexpr char kDefaultFamily[] = "宋体";

enum class ColourWhen { Auto, Always, Never };
enum class OutputFormat { Text, Html, Svg };

struct CommandLine {
    // Words of the text, joined by single spaces; absent when the text comes from standard input
    // (no TEXT operand, or the single operand "-" before any "--").
    std::optional<std::string> text;
    std::string emptyGlyph = "○";     // UTF-8
    std::string filledGlyph = "●";    // UTF-8
    std::string fontFamily = kDefaultFamily;  // UTF-8
    float emSize = 12.0f;
    int32_t style = 0;  // FontStyle bits
    std::optional<int32_t> textRenderingHint;
    bool gbk = false;
    // Where the picture goes instead of the art; "-" for standard output.
    std::optional<std::string> pngPath;
    bool help = false;
    bool version = false;

    // Only the first line of the text, drawn as one picture, as the tool always did; otherwise
    // each line is a block of its own, blocks gap rows apart.
    bool firstLine = false;
    int32_t gap = 1;
    // The most columns a row of art may take; absent: the terminal's width on a terminal.
    std::optional<int32_t> width;
    bool wideGlyphs = false;  // ambiguous-width glyphs take two columns
    ColourWhen colour = ColourWhen::Auto;
    Paint paint;
    // Glyphs from the lightest coverage to the fullest, UTF-8; empty: two glyphs, no shades.
    std::vector<std::string> shades;
    // A font file whose families --font chooses from, instead of the installed ones.
    std::optional<std::string> fontFile;
    bool fontChosen = false;  // --font was given
    bool listFonts = false;
    OutputFormat format = OutputFormat::Text;
};

// Why the command line was refused, worded for the user.
struct UsageError {
    std::string message;
};

// Reads the arguments after the program name. Options may come before, between or after the
// words of the text; "--" ends the options. Long options take their value as "--name VALUE" or
// "--name=VALUE", short ones as "-e VALUE" or "-eVALUE". The arguments must be UTF-8, and the
// glyphs free of control characters.
std::variant<CommandLine, UsageError> ParseCommandLine(std::span<const std::string_view> args);

// A rendering hint by its name (case ignored, with or without the "TextRenderingHint" prefix)
// or its number, 0 to 5.
std::optional<int32_t> ParseTextRenderingHint(std::string_view text);

// A font size in pixels: a finite decimal number above 0 and at most the canvas height.
std::optional<float> ParseEmSize(std::string_view text);

// A whole decimal number from low to high, without sign or spaces.
std::optional<int32_t> ParseCount(std::string_view text, int32_t low, int32_t high);

// The characters of a glyph list, each one glyph.
std::vector<std::string> SplitGlyphs(std::string_view utf8);

std::string_view UsageText();

}  // namespace charart::cli

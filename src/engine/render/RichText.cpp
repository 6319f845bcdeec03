/*
 * Turns tagged UTF-8 text into a flat list of signs, each carrying its own bold flag, colour and
 * size. ParseRichText walks the bytes once: at a "<" it offers the text up to the next ">" to
 * ApplyTag, which changes the stacks in State, and otherwise Decode reads one sign that takes the
 * looks on top of those stacks. A tag that ApplyTag refuses leaves the state untouched and is
 * drawn as text. ParseColor serves both the colour tag and outside callers.
 */
#include "engine/render/RichText.h"

#include <charconv>
#include <cmath>
#include <string>

namespace eng {
namespace {

constexpr char32_t k_Replacement = 0xFFFD;
constexpr float k_MinSize = 0.01f;    // font sizes below this would vanish
constexpr float k_MaxSize = 1000.0f;  // and above this swamp the scene

struct Named {
    std::string_view name;
    Color color;
};
constexpr Named k_Names[] = {
    {"red", {1.0f, 0.0f, 0.0f, 1.0f}},         {"green", {0.0f, 1.0f, 0.0f, 1.0f}},
    {"blue", {0.0f, 0.0f, 1.0f, 1.0f}},        {"white", {1.0f, 1.0f, 1.0f, 1.0f}},
    {"black", {0.0f, 0.0f, 0.0f, 1.0f}},       {"yellow", {1.0f, 0.92f, 0.016f, 1.0f}},
    {"orange", {1.0f, 0.5f, 0.0f, 1.0f}},      {"purple", {0.63f, 0.13f, 0.94f, 1.0f}},
    {"grey", {0.5f, 0.5f, 0.5f, 1.0f}},        {"gray", {0.5f, 0.5f, 0.5f, 1.0f}},
    {"cyan", {0.0f, 1.0f, 1.0f, 1.0f}},        {"magenta", {1.0f, 0.0f, 1.0f, 1.0f}},
    {"lightblue", {0.68f, 0.85f, 0.9f, 1.0f}},
};

int Hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Folds ASCII letters only and ignores the locale; other bytes compare as they are.
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (Lower(a[i]) != Lower(b[i])) return false;
    }
    return true;
}

// Strips blanks and both kinds of quote in any mix, so color="red" and color = red end up as the
// same name and value.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '"' || s.front() == '\'')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '"' || s.back() == '\'')) s.remove_suffix(1);
    return s;
}

// One sign from UTF-8 at `i`, moving `i` past it; malformed bytes give the replacement sign and
// move by one.
char32_t Decode(std::string_view s, size_t& i) {
    const auto byte = [&](size_t at) { return static_cast<unsigned char>(s[at]); };
    const unsigned char lead = byte(i);
    int extra = 0;
    char32_t code = 0;
    if (lead < 0x80) {
        ++i;
        return lead;
    } else if ((lead & 0xE0) == 0xC0) {
        extra = 1;
        code = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2;
        code = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3;
        code = lead & 0x07;
    } else {
        ++i;
        return k_Replacement;
    }
    // The last byte needed is at i + extra: a three-byte lead with two bytes left in the text has
    // i + 2 == size and is refused before anything past the end is read.
    if (i + static_cast<size_t>(extra) >= s.size()) {  // cut short at the end
        ++i;
        return k_Replacement;
    }
    for (int k = 1; k <= extra; ++k) {
        const unsigned char next = byte(i + static_cast<size_t>(k));
        if ((next & 0xC0) != 0x80) {
            // Moving by one byte, not past the whole sequence, lets the byte that broke it be read
            // as a start of its own.
            ++i;
            return k_Replacement;
        }
        // Each following byte adds six bits: C3 A9 starts with 0x03 and becomes (0x03 << 6) | 0x29
        // = 0xE9.
        code = (code << 6) | (next & 0x3F);
    }
    // Over-long forms, surrogates and values past the last sign are not signs.
    static constexpr char32_t k_Least[4] = {0, 0x80, 0x800, 0x10000};
    // k_Least is indexed by the number of following bytes: C0 80 decodes to 0 with one such byte,
    // which is below 0x80, so it is refused.
    if (code < k_Least[extra] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
        ++i;
        return k_Replacement;
    }
    i += static_cast<size_t>(extra) + 1;
    return code;
}

std::optional<float> ParseNumber(std::string_view s) {
    float value = 0.0f;
    const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
    // The whole text has to be one finite number: "12px" stops before its end and "inf" parses but
    // is not finite, so both give nothing, as does empty text.
    if (error != std::errc() || end != s.data() + s.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

// One stack per look, with the look in force at the back. Closing tags leave the bottom entry in
// place, so back() stays valid. `size` starts out empty and must be given the base font size
// before ApplyTag runs, because percent sizes and the drawn signs read its back.
struct State {
    std::vector<bool> bold{false};
    std::vector<Color> color{Color::White()};
    std::vector<float> size;
};

// Applies the tag between "<" and ">" when it is one; false leaves it to be drawn.
bool ApplyTag(std::string_view tag, State& state) {
    if (EqualsNoCase(tag, "b")) {
        state.bold.push_back(true);
        return true;
    }
    if (EqualsNoCase(tag, "/b")) {
        // A closing tag with nothing open changes nothing, but it still counts as a tag and is not
        // drawn.
        if (state.bold.size() > 1) state.bold.pop_back();
        return true;
    }
    if (EqualsNoCase(tag, "/color")) {
        if (state.color.size() > 1) state.color.pop_back();
        return true;
    }
    if (EqualsNoCase(tag, "/size")) {
        if (state.size.size() > 1) state.size.pop_back();
        return true;
    }
    const size_t equals = tag.find('=');
    // The names above are compared untrimmed, so a "b" followed by a blank gets this far and is
    // drawn as text.
    if (equals == std::string_view::npos) return false;
    const std::string_view name = Trim(tag.substr(0, equals));
    const std::string_view value = Trim(tag.substr(equals + 1));
    if (EqualsNoCase(name, "color")) {
        const std::optional<Color> color = ParseColor(value);
        if (!color) return false;
        state.color.push_back(*color);
        return true;
    }
    if (EqualsNoCase(name, "size")) {
        // Quotes are already trimmed off, so the percent sign is the last character. In "150 %"
        // the blank stays with the number, and ParseNumber refuses it.
        const bool percent = !value.empty() && value.back() == '%';
        const std::optional<float> number = ParseNumber(percent ? value.substr(0, value.size() - 1) : value);
        if (!number || *number <= 0.0f) return false;
        // A percentage works on the size in force, not on the base: at 20, 150% gives 30, and
        // another 150% inside that gives 45.
        const float size = percent ? state.size.back() * *number / 100.0f : *number;
        state.size.push_back(std::fmin(std::fmax(size, k_MinSize), k_MaxSize));
        return true;
    }
    return false;
}

}  // namespace

std::optional<Color> ParseColor(std::string_view text) {
    text = Trim(text);
    if (!text.empty() && text.front() == '#') {
        const std::string_view digits = text.substr(1);
        // The digits are checked up front because `pair` and `one` use the result of Hex without
        // looking for its -1.
        for (char c : digits) {
            if (Hex(c) < 0) return std::nullopt;
        }
        const auto pair = [&](size_t at) {
            return static_cast<float>(Hex(digits[at]) * 16 + Hex(digits[at + 1])) / 255.0f;
        };
        if (digits.size() == 3) {
            // Times 17 doubles a hex digit: f gives 255 and 8 gives 136, which is 0x88, so "#f80"
            // is the same colour as "#ff8800".
            const auto one = [&](size_t at) { return static_cast<float>(Hex(digits[at]) * 17) / 255.0f; };
            return Color{one(0), one(1), one(2), 1.0f};
        }
        if (digits.size() == 6) return Color{pair(0), pair(2), pair(4), 1.0f};
        if (digits.size() == 8) return Color{pair(0), pair(2), pair(4), pair(6)};
        return std::nullopt;
    }
    for (const Named& named : k_Names) {
        if (EqualsNoCase(text, named.name)) return named.color;
    }
    return std::nullopt;
}

std::vector<RichChar> ParseRichText(std::string_view text, float fontSize, bool rich) {
    std::vector<RichChar> out;
    ParseRichText(text, fontSize, rich, out);
    return out;
}

void ParseRichText(std::string_view text, float fontSize, bool rich, std::vector<RichChar>& out) {
    // Clearing keeps the vector's capacity, so a list that is used again need not allocate for
    // text of similar length.
    out.clear();
    State state;
    state.size.push_back(fontSize);
    size_t i = 0;
    while (i < text.size()) {
        if (rich && text[i] == '<') {
            const size_t close = text.find('>', i + 1);
            // A tag never spans another "<": "a < b <b>c" draws the first as it stands.
            const size_t reopen = text.find('<', i + 1);
            if (close != std::string_view::npos && (reopen == std::string_view::npos || reopen > close) &&
                ApplyTag(text.substr(i + 1, close - i - 1), state)) {
                i = close + 1;
                continue;
            }
        }
        RichChar c;
        // A "<" that opened no tag lands here too and is drawn alone; the text after it is then
        // read as usual. Decode moves `i` by at least one byte, so the loop ends.
        c.code = Decode(text, i);
        c.bold = state.bold.back();
        c.color = state.color.back();
        c.size = state.size.back();
        out.push_back(c);
    }
}

}  // namespace eng

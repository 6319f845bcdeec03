#pragma once
// Rich text: UTF-8 text with a few tags that change how the signs after them look.
//   <b> ... </b>                 bold
//   <color=#rrggbb> or <color=#rrggbbaa> or <color=name> ... </color>
//   <size=12> (a font size) or <size=150%> (of the size around it) ... </size>
// Tags nest; a closing tag goes back to what the matching opening tag replaced. Anything that is not
// one of these tags, a lone "<" or ">" among them, is drawn as it stands. Bytes that are not UTF-8
// become the replacement sign.

#include <optional>
#include <string_view>
#include <vector>

#include "engine/render/Color.h"

namespace eng {

struct RichChar {
    char32_t code = 0;
    bool bold = false;
    Color color = Color::White();  // multiplies the text's own colour
    float size = 1.0f;             // font size
};

// The signs of `text` with their looks; with `rich` off, tags are drawn as plain text.
std::vector<RichChar> ParseRichText(std::string_view text, float fontSize, bool rich = true);
// Into an existing list, for callers that keep one between changes.
void ParseRichText(std::string_view text, float fontSize, bool rich, std::vector<RichChar>& out);

// A colour by name (red, green, blue, white, black, yellow, orange, purple, grey, gray, cyan,
// magenta, lightblue) or in "#rgb", "#rrggbb" or "#rrggbbaa" form.
std::optional<Color> ParseColor(std::string_view text);

}  // namespace eng

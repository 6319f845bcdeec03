#pragma once
// The widgets of the immediate-mode interface, each built anew on every pass. Every widget is also
// recorded with its text, whether it took input and where it landed, so that a pass can be read
// back (a button found on the screen by its caption, a label's text checked).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/Vector.h"

namespace eng {

enum class GuiItemKind : uint8_t { Label, Button, Field };

struct GuiItem {
    GuiItemKind kind = GuiItemKind::Label;
    std::string text;  // a label's text, a button's caption, a field's contents
    bool enabled = true;
    Vec2 min{0.0f};  // px from the screen's top left
    Vec2 max{0.0f};
    Vec2 Centre() const { return (min + max) * 0.5f; }
};

namespace gui {

// A fixed area with the skin's box background and a vertical scroll view; `scroll` is read and
// written back (px). Every Begin needs its End.
void BeginArea(std::string_view id, Vec2 position, Vec2 size, Vec2& scroll);
void EndArea(Vec2& scroll);

// Text as it stands: tags, braces and percent signs are shown, never read. A width of 0 wraps the
// text at the area's edge; with a width the label takes at least that much of its row.
enum class TextStyle : uint8_t { Regular, Bold, Small };
void Label(std::string_view text, float width = 0.0f, TextStyle style = TextStyle::Regular);
// Secondary text, smaller and dimmer, wrapped at the area's edge; shown as it stands.
void Hint(std::string_view text);
// Text with <b>, <color> and <size> tags (sizes are left to the skin).
void RichLabel(std::string_view markup);
// True on the pass it is clicked. `id` tells apart buttons with the same caption. A press and its
// release must meet the same button, so a button whose caption changes between passes needs a
// `key` of its own, which then alone names it.
bool Button(std::string_view caption, float width = 0.0f, int id = 0, std::string_view key = {});
// An edited line of text; true on a pass that changed it. A password field shows asterisks.
bool TextField(std::string_view id, std::string& text, float width, bool password = false);

// Controls between Begin and End take no input and are drawn faded.
void BeginDisabled(bool disabled);
void EndDisabled();
// The next widget goes on the same row.
void SameRow();
void Space(float pixels);
// A thin line across the area between two sections.
void Separator();
// An empty place as wide as a control, keeping a column where a row has no control.
void Gap(float width);

}  // namespace gui

namespace detail {
// Where the widgets record themselves; the interface sets it for the length of a pass.
void SetGuiRecord(std::vector<GuiItem>* record);
}  // namespace detail

}  // namespace eng

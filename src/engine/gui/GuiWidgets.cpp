/*
 * Draws each widget through Dear ImGui and then appends an entry with its text, enabled state and
 * rectangle to the current record. The record is a borrowed vector set through SetGuiRecord; with
 * none set, widgets draw but leave no entry. Entries take their rectangle from ImGui's last item,
 * so Record has to follow the drawing call directly, or the end of a group. Disabled sections are
 * tracked here alongside ImGui's own, because the entries and button results depend on them.
 */
#include "engine/gui/GuiWidgets.h"

#include <imgui.h>
#include <imgui_stdlib.h>

#include <fmt/format.h>

#include "engine/render/RichText.h"

namespace eng {
namespace {

std::vector<GuiItem>* s_Record = nullptr;
// Whether each open disabled section turned input off, innermost last, and how many of them did.
std::vector<bool> s_DisabledStack;
int s_DisabledDepth = 0;

// These indices rely on the order in which the fonts are added to the atlas: regular, bold, small.
constexpr int k_BoldFont = 1;   // index of the bold face among the loaded fonts
constexpr int k_SmallFont = 2;  // index of the small face
const ImVec4 k_HintColor{0.68f, 0.7f, 0.74f, 1.0f};

void Record(GuiItemKind kind, std::string_view text, ImVec2 min, ImVec2 max) {
    if (s_Record == nullptr) return;
    s_Record->push_back(GuiItem{kind, std::string(text), s_DisabledDepth == 0, Vec2(min.x, min.y), Vec2(max.x, max.y)});
}

// The last item drawn, from its top left to its bottom right.
void Record(GuiItemKind kind, std::string_view text) {
    Record(kind, text, ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
}

// Null when the atlas holds too few fonts, as with the single built-in one; callers then push
// nothing and draw in the current font.
ImFont* FontAt(int index) {
    ImFontAtlas* atlas = ImGui::GetIO().Fonts;
    return atlas->Fonts.Size > index ? atlas->Fonts[index] : nullptr;
}

ImFont* BoldFont() { return FontAt(k_BoldFont); }

// Picks the length by the size of the code: U+00E9 takes two bytes, C3 A9, and U+20AC three, E2 82
// AC. The first byte tells the length and each later one carries six bits.
void AppendUtf8(std::string& out, char32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// One stretch of signs that look alike, drawn right after the one before it.
void DrawRun(const std::string& text, bool bold, const Color& color, bool first) {
    if (!first) ImGui::SameLine(0.0f, 0.0f);
    ImFont* font = bold ? BoldFont() : nullptr;
    if (font != nullptr) ImGui::PushFont(font);
    ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(color.r, color.g, color.b, color.a));
    ImGui::TextUnformatted(text.data(), text.data() + text.size());
    ImGui::PopStyleColor();
    if (font != nullptr) ImGui::PopFont();
}

}  // namespace

namespace detail {
// Clearing the sections on each change keeps one left open in a pass from marking the next pass's
// widgets as disabled. The vector must outlive its use here, so the caller sets null before it
// goes away.
void SetGuiRecord(std::vector<GuiItem>* record) {
    s_Record = record;
    s_DisabledStack.clear();
    s_DisabledDepth = 0;
}
}  // namespace detail

namespace gui {

void BeginArea(std::string_view id, Vec2 position, Vec2 size, Vec2& scroll) {
    ImGui::SetNextWindowPos(ImVec2(position.x, position.y));
    ImGui::SetNextWindowSize(ImVec2(size.x, size.y));
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                                   ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings |
                                   ImGuiWindowFlags_AlwaysVerticalScrollbar;
    ImGui::Begin(std::string(id).c_str(), nullptr, flags);
    scroll = Vec2(ImGui::GetScrollX(), ImGui::GetScrollY());
}

void EndArea(Vec2& scroll) {
    scroll = Vec2(ImGui::GetScrollX(), ImGui::GetScrollY());
    ImGui::End();
}

void Label(std::string_view text, float width, TextStyle style) {
    ImFont* font = style == TextStyle::Bold ? BoldFont() : style == TextStyle::Small ? FontAt(k_SmallFont) : nullptr;
    if (font != nullptr) ImGui::PushFont(font);
    if (width > 0.0f) {
        // A label of a fixed width keeps the controls after it in one column; a longer text pushes
        // them on rather than being cut.
        ImGui::AlignTextToFramePadding();
        ImGui::TextUnformatted(text.data(), text.data() + text.size());
        // Taken now because the Dummy below becomes the last item; the entry then spans the text
        // and its padding.
        const ImVec2 min = ImGui::GetItemRectMin();
        const float used = ImGui::GetItemRectSize().x;
        if (used < width) {
            ImGui::SameLine(0.0f, 0.0f);
            // Fills the rest of the column: 80 px of text in a width of 120 leaves 40.
            ImGui::Dummy(ImVec2(width - used, ImGui::GetFrameHeight()));
        }
        Record(GuiItemKind::Label, text, min, ImGui::GetItemRectMax());
    } else {
        ImGui::PushTextWrapPos(0.0f);
        ImGui::TextUnformatted(text.data(), text.data() + text.size());
        ImGui::PopTextWrapPos();
        Record(GuiItemKind::Label, text);
    }
    if (font != nullptr) ImGui::PopFont();
}

void Hint(std::string_view text) {
    ImFont* font = FontAt(k_SmallFont);
    if (font != nullptr) ImGui::PushFont(font);
    ImGui::PushStyleColor(ImGuiCol_Text, k_HintColor);
    ImGui::PushTextWrapPos(0.0f);
    ImGui::TextUnformatted(text.data(), text.data() + text.size());
    ImGui::PopTextWrapPos();
    ImGui::PopStyleColor();
    if (font != nullptr) ImGui::PopFont();
    Record(GuiItemKind::Label, text);
}

// Gathers neighbouring signs of the same weight and colour into runs and draws each run as one
// piece of text. `plain` collects the same signs without their styling for the record.
void RichLabel(std::string_view markup) {
    const std::vector<RichChar> signs = ParseRichText(markup, ImGui::GetFontSize(), true);
    std::string run;
    std::string plain;
    bool bold = false;
    Color color = Color::White();
    bool first = true;
    // The group makes all runs count as one item, so the recorded rectangle covers the whole
    // label.
    ImGui::BeginGroup();
    const auto flush = [&] {
        if (run.empty()) return;
        DrawRun(run, bold, color, first);
        first = false;
        run.clear();
    };
    for (const RichChar& sign : signs) {
        if (sign.code == U'\n') {
            flush();
            // A line that drew something ends by itself, since the next run does not ask for the
            // same row. Only an empty line needs NewLine: in "a\n\nb" the second break adds the
            // blank row.
            if (first) ImGui::NewLine();
            first = true;
            plain += '\n';
            continue;
        }
        // The style changes only between runs: the old run is drawn in its own style before the
        // new one is taken over.
        if (!run.empty() && (sign.bold != bold || !(sign.color == color))) flush();
        if (run.empty()) {
            bold = sign.bold;
            color = sign.color;
        }
        AppendUtf8(run, sign.code);
        AppendUtf8(plain, sign.code);
    }
    flush();
    ImGui::EndGroup();
    Record(GuiItemKind::Label, plain);
}

bool Button(std::string_view caption, float width, int id, std::string_view key) {
    // ImGui hashes the whole of "Delete##3", so the caption is part of the identity; after "###"
    // only the key counts, and the caption may change between press and release. Neither suffix is
    // shown.
    const std::string label = key.empty() ? fmt::format("{}##{}", caption, id) : fmt::format("{}###{}", caption, key);
    const bool pressed = ImGui::Button(label.c_str(), ImVec2(width, 0.0f));
    Record(GuiItemKind::Button, caption);
    return pressed && s_DisabledDepth == 0;
}

bool TextField(std::string_view id, std::string& text, float width, bool password) {
    ImGui::SetNextItemWidth(width);
    const std::string label = fmt::format("##{}", id);
    const ImGuiInputTextFlags flags = password ? ImGuiInputTextFlags_Password : ImGuiInputTextFlags_None;
    const bool changed = ImGui::InputText(label.c_str(), &text, flags);
    // Recorded after the edit, so the entry has this pass's contents. For a password it holds one
    // asterisk per byte, never the text.
    Record(GuiItemKind::Field, password ? std::string(text.size(), '*') : text);
    return changed;
}

void BeginDisabled(bool disabled) {
    ImGui::BeginDisabled(disabled);
    // Sections that disable nothing are pushed too, so each End undoes its own Begin. With true
    // outside and false inside, the depth stays 1 until the outer one ends.
    s_DisabledStack.push_back(disabled);
    if (disabled) ++s_DisabledDepth;
}

void EndDisabled() {
    // An End without a Begin is ignored, which keeps ImGui's own stack from being popped too far.
    if (s_DisabledStack.empty()) return;
    if (s_DisabledStack.back()) --s_DisabledDepth;
    s_DisabledStack.pop_back();
    ImGui::EndDisabled();
}

void SameRow() { ImGui::SameLine(); }

void Space(float pixels) { ImGui::Dummy(ImVec2(0.0f, pixels)); }

void Separator() { ImGui::Separator(); }

// The frame height gives the empty place the height of a button or field, so the row lines up with
// its neighbours.
void Gap(float width) { ImGui::Dummy(ImVec2(width, ImGui::GetFrameHeight())); }

}  // namespace gui
}  // namespace eng

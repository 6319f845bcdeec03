/*
 * Edits a player name one key at a time. OnCreate ties the buttons to handlers that change m_Text
 * and m_Shift, and Refresh then brings the key labels, the enabled buttons, the note and the caret
 * in line with them. Open starts a new edit, done raises Submitted with the trimmed name, and
 * cancel raises Cancelled. OnFrame only blinks the caret.
 */
#include "game/ui/NameKeyboard.h"

#include <fmt/format.h>

#include "engine/scene/GameObject.h"
#include "engine/system/Time.h"
#include "game/ui/TouchButton.h"
#include "game/ui/UiColors.h"
#include "game/ui/WorldText.h"

namespace qm {
namespace {

bool LowerLetter(char c) { return c >= 'a' && c <= 'z'; }
char ToUpper(char c) { return LowerLetter(c) ? static_cast<char>(c - 'a' + 'A') : c; }

std::string Trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    // For "  Al " the first letter is at 2 and the last at 3, so the length is 3 - 2 + 1 = 2.
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace

bool NameKeyboard::Allowed(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || LowerLetter(c) || c == ' ' || c == '\'' || c == '-' ||
           c == '_';
}

bool NameKeyboard::Valid(std::string_view name) {
    // Sizes are in bytes, which equal characters for a valid name, as Allowed accepts ASCII only.
    if (name.size() < static_cast<size_t>(MinLength) || name.size() > static_cast<size_t>(MaxLength)) return false;
    for (char c : name) {
        if (!Allowed(c)) return false;
    }
    return true;
}

std::string NameKeyboard::Text() const { return Trimmed(m_Text); }

void NameKeyboard::OnCreate() {
    for (const Key& key : keys) {
        TouchButton* button = key.button.Get();
        // A key without a value stays unwired, since front() must not be called on an empty
        // string. Refresh skips the same keys.
        if (!button || key.value.empty()) continue;
        const char typed = key.value.front();
        m_Wiring.push_back(button->Pressed.Subscribe([this, typed] { Type(typed); }));
    }
    if (TouchButton* b = space.Get()) m_Wiring.push_back(b->Pressed.Subscribe([this] { Type(' '); }));
    if (TouchButton* b = shift.Get()) {
        m_Wiring.push_back(b->Pressed.Subscribe([this] {
            m_Shift = !m_Shift;
            Refresh();
        }));
    }
    if (TouchButton* b = backspace.Get()) {
        m_Wiring.push_back(b->Pressed.Subscribe([this] {
            if (!m_Text.empty()) m_Text.pop_back();
            m_Shift = false;
            Refresh();
        }));
    }
    if (TouchButton* b = done.Get()) {
        m_Wiring.push_back(b->Pressed.Subscribe([this] {
            const std::string name = Text();
            // Checked here as well as in Refresh, so an invalid name is not raised however the
            // press came about.
            if (Valid(name)) Submitted.Raise(name);
        }));
    }
    if (TouchButton* b = cancel.Get()) m_Wiring.push_back(b->Pressed.Subscribe([this] { Cancelled.Raise(); }));
}

void NameKeyboard::Open(std::string_view start) {
    m_Text.clear();
    // Characters that are not allowed are dropped and do not count towards the limit, so a long or
    // odd start text is cut down rather than refused.
    for (char c : start) {
        if (m_Text.size() >= static_cast<size_t>(MaxLength)) break;
        if (Allowed(c)) m_Text.push_back(c);
    }
    m_Shift = false;
    if (!Object().ActiveSelf()) Object().SetActive(true);
    Refresh();
}

void NameKeyboard::Type(char c) {
    // The limit here is on the raw text, spaces at its ends included, while done judges the
    // trimmed name.
    if (m_Text.size() >= static_cast<size_t>(MaxLength)) return;
    if (c == ' ' && WordStart()) return;
    if (LowerLetter(c) && Upper()) c = ToUpper(c);
    m_Text.push_back(c);
    // Shift is good for one character; a refused one returns earlier and leaves it on.
    m_Shift = false;
    Refresh();
}

void NameKeyboard::Refresh() {
    // An edit shows the caret at once and restarts its blink, so it does not vanish in the middle
    // of typing.
    m_Caret = true;
    m_NextBlink = eng::Time::UnscaledNow() + k_BlinkInterval;
    ShowText();
    const bool room = m_Text.size() < static_cast<size_t>(MaxLength);
    for (const Key& key : keys) {
        TouchButton* button = key.button.Get();
        if (!button || key.value.empty()) continue;
        const char first = key.value.front();
        // Capitals follow the rule Type uses, so a letter key shows the case it would enter.
        button->SetLabel(Upper() && LowerLetter(first) ? std::string(1, ToUpper(first)) : key.value);
        button->SetInteractable(room);
    }
    if (TouchButton* b = shift.Get()) b->SetSelected(m_Shift);
    if (TouchButton* b = space.Get()) b->SetInteractable(room && !WordStart());
    if (TouchButton* b = backspace.Get()) b->SetInteractable(!m_Text.empty());
    const std::string trimmed = Text();
    if (TouchButton* b = done.Get()) b->SetInteractable(Valid(trimmed));
    if (WorldText* line = note.Get()) {
        // Counted on the trimmed name, the one done would submit. The note changes colour only
        // once something is typed and still too short.
        const int n = static_cast<int>(trimmed.size());
        if (n <= MinLength - 1) {
            line->SetText(fmt::format("At least {} characters.", MinLength),
                          n == 0 ? UiColors::InkSoft : UiColors::Rubric);
        } else if (n < MaxLength) {
            line->SetText(fmt::format("{} more will fit.", MaxLength - n), UiColors::InkSoft);
        } else {
            line->SetText("That is as long as a name can be.", UiColors::InkSoft);
        }
    }
}

void NameKeyboard::ShowText() {
    WorldText* line = display.Get();
    if (!line) return;
    // The hidden caret is drawn transparent so that the text does not shift as it blinks.
    line->SetText(m_Text + (m_Caret ? "<color=#991F14>|</color>" : "<color=#00000000>|</color>"), UiColors::Ink);
}

void NameKeyboard::OnFrame() {
    const double now = eng::Time::UnscaledNow();
    if (now < m_NextBlink) return;
    m_NextBlink = now + k_BlinkInterval;
    m_Caret = !m_Caret;
    ShowText();
}

}  // namespace qm

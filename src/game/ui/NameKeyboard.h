#pragma once
// The in-world keyboard a fighter name is typed on, here and on the profile board. Each word
// starts with a capital by itself (shift inverts the case of the next letter), leading and double
// spaces are dropped, and only letters, digits, space, apostrophe, hyphen and underscore go in.

#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Event.h"
#include "engine/scene/Ref.h"

namespace qm {

class TouchButton;
class WorldText;

class NameKeyboard final : public eng::Component {
public:
    static constexpr int MinLength = 3;
    static constexpr int MaxLength = 24;
    static constexpr float k_BlinkInterval = 0.5f;  // s, unscaled, between two flips of the caret

    struct Key {
        eng::Ref<TouchButton> button;
        std::string value;  // its first character is what the key types, and its caption
    };

    std::vector<Key> keys;
    eng::Ref<TouchButton> shift;
    eng::Ref<TouchButton> space;
    eng::Ref<TouchButton> backspace;
    eng::Ref<TouchButton> done;
    eng::Ref<TouchButton> cancel;
    eng::Ref<WorldText> display;
    eng::Ref<WorldText> note;

    eng::Event<const std::string&> Submitted;
    eng::Event<> Cancelled;

    static bool Allowed(char c);
    static bool Valid(std::string_view name);

    // Shows the keyboard starting from the allowed characters of `start`.
    void Open(std::string_view start);
    // The typed text without leading and trailing spaces.
    std::string Text() const;
    const std::string& Raw() const { return m_Text; }
    bool WordStart() const { return m_Text.empty() || m_Text.back() == ' '; }
    // The next letter will be a capital.
    bool Upper() const { return WordStart() != m_Shift; }
    bool ShiftOn() const { return m_Shift; }

    void Type(char c);
    void Refresh();
    void ShowText();

protected:
    void OnCreate() override;
    void OnEnable() override { Refresh(); }
    void OnFrame() override;

private:
    bool m_Shift = false;
    bool m_Caret = true;
    double m_NextBlink = 0.0;  // s, unscaled
    std::string m_Text;
    std::vector<eng::Subscription> m_Wiring;
};

}  // namespace qm

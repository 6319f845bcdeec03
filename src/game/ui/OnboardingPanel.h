#pragma once
// The first-run board of the lobby: it tells how the account service stands, then lets a new
// player pick a fighter name (made from two word lists and a number, or typed on the keyboard), a
// body shown on the preview figure and a snap-turn angle, and creates the account. Which of the
// lobby's boards hangs (this one or the others) is the lobby's decision, by the account's state.

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Event.h"
#include "engine/scene/Ref.h"

namespace eng {
class GameObject;
}

namespace qm {

class CharacterPreview;
class NameKeyboard;
class TouchButton;
class WorldText;

class OnboardingPanel final : public eng::Component {
public:
    static constexpr float k_RefreshInterval = 0.15f;  // s, unscaled
    static constexpr int k_WordCount = 16;
    static constexpr int k_MinNumber = 10;
    static constexpr int k_MaxNumber = 99;

    static const std::array<std::string_view, k_WordCount> Adjectives;
    static const std::array<std::string_view, k_WordCount> Nouns;
    static const std::array<float, 3> s_Turns;  // degrees; the first is the default

    eng::Ref<eng::GameObject> welcomePage;
    eng::Ref<eng::GameObject> setupPage;
    eng::Ref<WorldText> status;
    eng::Ref<WorldText> nameText;
    eng::Ref<WorldText> turnText;
    eng::Ref<WorldText> bodyText;
    eng::Ref<TouchButton> continueButton;
    eng::Ref<TouchButton> retryButton;
    eng::Ref<TouchButton> prevAdjective;
    eng::Ref<TouchButton> nextAdjective;
    eng::Ref<TouchButton> prevNoun;
    eng::Ref<TouchButton> nextNoun;
    eng::Ref<TouchButton> randomName;
    eng::Ref<TouchButton> typeName;
    eng::Ref<TouchButton> turnButton;
    eng::Ref<TouchButton> createButton;
    eng::Ref<TouchButton> bodyButton;
    eng::Ref<NameKeyboard> keyboard;
    eng::Ref<CharacterPreview> preview;

    std::string FighterName() const;
    std::string TurnStyle() const;
    std::string BodyChoice() const;
    float TurnAngle() const { return s_Turns[static_cast<size_t>(m_Turn)]; }
    // Forgets a typed name and draws a new adjective, noun and number.
    void Randomize();
    void Refresh();

protected:
    void OnCreate() override;
    void OnFrame() override;

private:
    void Wire(eng::Ref<TouchButton>& button, std::function<void()> handler);
    void UpdatePages();

    int m_Adj = 0;
    int m_Noun = 0;
    int m_Num = k_MinNumber;
    int m_Turn = 0;
    int m_Body = 0;  // 0 the man, 1 the woman
    bool m_OnSetup = false;
    bool m_Typing = false;
    std::optional<std::string> m_Own;
    double m_Next = 0.0;  // s, unscaled: the first frame refreshes
    std::vector<eng::Subscription> m_Wiring;
};

}  // namespace qm

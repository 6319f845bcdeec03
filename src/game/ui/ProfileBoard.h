#pragma once
// The lobby's profile board: the fighter's name, coins, kills and deaths, a short account id, the
// body on its preview figure, renaming on the name keyboard and a refresh. Everything shown comes
// from the account service, polled five times a second.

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

class ProfileBoard final : public eng::Component {
public:
    static constexpr float k_RefreshInterval = 0.2f;  // s, unscaled
    static constexpr size_t k_ShortId = 8;            // characters of the account id shown

    eng::Ref<WorldText> title;
    eng::Ref<WorldText> coins;
    eng::Ref<WorldText> kills;
    eng::Ref<WorldText> deaths;
    eng::Ref<WorldText> details;
    eng::Ref<WorldText> message;
    eng::Ref<TouchButton> refreshButton;
    eng::Ref<TouchButton> bodyButton;
    eng::Ref<TouchButton> renameButton;
    eng::Ref<CharacterPreview> preview;
    eng::Ref<NameKeyboard> keyboard;
    eng::Ref<eng::GameObject> record;  // the profile's figures, hidden while typing

    // Hides the figures and shows the keyboard while typing, and the reverse.
    void Typing(bool on);
    static std::string Short(std::string_view id);
    void Refresh();

protected:
    void OnCreate() override;
    void OnEnable() override { Typing(false); }
    void OnFrame() override;

private:
    double m_Next = 0.0;  // s, unscaled
    std::vector<eng::Subscription> m_Wiring;
};

}  // namespace qm

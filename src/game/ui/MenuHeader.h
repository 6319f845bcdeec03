#pragma once
// The header line of a board: the player's name and coins once signed in, else the sign-in state.

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

namespace qm {

class WorldText;

class MenuHeader final : public eng::Component {
public:
    static constexpr float k_RefreshInterval = 0.25f;  // s, unscaled

    eng::Ref<WorldText> text;

    void Refresh();

protected:
    void OnFrame() override;

private:
    double m_Next = 0.0;  // s, unscaled: the first frame refreshes
};

}  // namespace qm

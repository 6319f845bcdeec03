#pragma once
// A strip of tab buttons over a set of pages: pressing the button at index i shows page i alone and
// marks that button selected. A strip without pages does nothing at all.

#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Event.h"
#include "engine/scene/Ref.h"

namespace eng {
class GameObject;
}

namespace qm {

class TouchButton;

class UiTabs final : public eng::Component {
public:
    std::vector<eng::Ref<TouchButton>> buttons;
    std::vector<eng::Ref<eng::GameObject>> pages;
    int selected = 0;

    // Clamps to the pages there are; buttons beyond the last page are left alone.
    void Select(int i);

protected:
    void OnCreate() override;
    void OnEnable() override { Select(selected); }

private:
    std::vector<eng::Subscription> m_Wiring;
};

}  // namespace qm

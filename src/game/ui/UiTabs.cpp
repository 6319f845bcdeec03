#include "game/ui/UiTabs.h"

#include <algorithm>

#include "engine/scene/GameObject.h"
#include "game/ui/TouchButton.h"

namespace qm {

void UiTabs::OnCreate() {
    for (size_t i = 0; i < buttons.size(); ++i) {
        TouchButton* button = buttons[i].Get();
        if (!button) continue;
        const int index = static_cast<int>(i);
        m_Wiring.push_back(button->Pressed.Subscribe([this, index] { Select(index); }));
    }
}

void UiTabs::Select(int i) {
    // Without pages there is nothing to show, and clamping to an empty range would pick page -1.
    if (pages.empty()) return;
    selected = std::clamp(i, 0, static_cast<int>(pages.size()) - 1);
    for (size_t j = 0; j < pages.size(); ++j) {
        const bool on = static_cast<int>(j) == selected;
        if (eng::GameObject* page = pages[j].Get()) page->SetActive(on);
        if (j < buttons.size()) {
            if (TouchButton* button = buttons[j].Get()) button->SetSelected(on);
        }
    }
}

}  // namespace qm

#pragma once
// The boards' building blocks as an artist would place them: a parchment panel, a finger-pressed
// button with its sinking face and caption, a slider with track, fill, knob and value, and a tab
// strip over its pages. Widgets face local -z, toward a player standing in front of the board.

#include <memory>
#include <string_view>
#include <vector>

#include "engine/math/Vector.h"
#include "game/ui/TouchButton.h"

namespace eng {
class GameObject;
class Material;
}  // namespace eng

namespace qm {

class UiPanel;
class UiSlider;
class UiTabs;
class WorldText;

inline constexpr float k_UiLayerStep = 0.002f;  // m each layer of a widget stands in front of the last

// Drawing orders of a widget's layers: glass-like blending cannot sort flat layers this close
// together by distance, so each layer draws over the one behind it by order.
inline constexpr int k_BoardOrder = 0;
inline constexpr int k_PlateOrder = 1;
inline constexpr int k_FillOrder = 2;
inline constexpr int k_TextOrder = 3;
inline constexpr int k_KnobOrder = 4;

// The panel material: one for all panels, each panel's look going through its property block.
std::shared_ptr<eng::Material> UiPanelMaterial();

UiPanel& MakePanel(eng::GameObject& parent, std::string_view name, eng::Vec2 size, eng::Vec3 at,
                   int order = k_BoardOrder);
WorldText& MakeLabel(eng::GameObject& parent, std::string_view text, eng::Vec3 at, float lineHeight, eng::Color color);
TouchButton& MakeButton(eng::GameObject& parent, std::string_view caption, eng::Vec3 at, ButtonLook look,
                        eng::Vec2 size = {0.2f, 0.06f});
UiSlider& MakeSlider(eng::GameObject& parent, eng::Vec3 at, float width, float value);
// One tab button per caption, side by side from `at`, each showing the page of the same index.
UiTabs& MakeTabs(eng::GameObject& parent, const std::vector<std::string_view>& captions,
                 const std::vector<eng::GameObject*>& pages, eng::Vec3 at, eng::Vec2 tabSize);

}  // namespace qm

#pragma once
// Where the player's fingertips are. The interface has no pointer ray: a button or slider reacts to
// the nearer fingertip of the local rig, measured in the widget's own space so that its scale counts.

#include "engine/math/Vector.h"
#include "game/core/Enums.h"

namespace eng {
class Transform;
}

namespace qm {

struct PokeTip {
    eng::Vec3 local{0.0f};  // in the element's local space
    Hand hand = Hand::None;
};

struct UiPoke {
    // The fingertip sits a little below and ahead of the tracked grip point (m, controller space).
    static constexpr eng::Vec3 k_TipOffset{0.0f, -0.02f, 0.05f};

    // The fingertip point of a controller, in world space.
    static eng::Vec3 Tip(const eng::Transform& controller);
    // The local rig's fingertip nearest to `element`; nothing without a rig or controllers. The left
    // hand wins a tie.
    static bool NearestTip(const eng::Transform& element, eng::Vec3& local, Hand& hand);
};

}  // namespace qm

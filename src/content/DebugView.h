#pragma once
// The combat debug view as placed in a scene: the debug lines with their vertex-coloured material,
// and the view with the floating label its hits are tagged with. Everything sits on the debug layer.

namespace eng {
class GameObject;
}  // namespace eng

namespace qm {

inline constexpr const char* k_DebugLabelTemplate = "DebugHitLabel";

// Registers the hit label template and builds the lines and the view; returns the view's object.
eng::GameObject& BuildDebugView();

}  // namespace qm

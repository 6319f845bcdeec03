#pragma once
// The local player's rig as a template: the play space with its walking capsule, snap turn and
// continuous move; the head camera (the main camera and the listener) with the blackout and the
// vitals effects; two controllers, each with a grab interactor on the interactor layer, an attach
// point, a haptic player and a ghost hand; the sixteen actions; and the physical hands.

namespace qm {

inline constexpr const char* k_RigTemplate = "LocalPlayerRig";

// Registers the template under k_RigTemplate.
void RegisterRigTemplate();

}  // namespace qm

#include "game/core/Layers.h"

#include <algorithm>
#include <initializer_list>

namespace qm {

const std::array<Layers::Named, 12> Layers::Custom = {{
    {Weapon, "Weapon"},
    {Interactor, "Interactor"},
    {PlayerCapsule, "PlayerCapsule"},
    {RemoteBody, "RemoteBody"},
    {LocalHidden, "LocalHidden"},
    {DebugViz, "DebugViz"},
    {Gib, "Gib"},
    {Overlay, "Overlay"},
    {Tablet, "Tablet"},
    {Fingertip, "Fingertip"},
    {Prop, "Prop"},
    {Hand, "Hand"},
}};

namespace {

constexpr int Masks(std::initializer_list<int> layers) {
    int mask = 0;
    for (int layer : layers) mask |= Layers::Mask(layer);
    return mask;
}

// What each game layer collides with, indexed from the first game layer. The table is kept
// symmetric by hand; a test checks it.
constexpr std::array<int, 12> k_CollidesWith = {
    Masks({Layers::Default, Layers::Weapon, Layers::Gib, Layers::Prop}),  // Weapon
    0,                                                                    // Interactor
    Masks({Layers::Default, Layers::RemoteBody, Layers::Prop}),           // PlayerCapsule
    // Remote bodies are driven by the network, so the world must not push them about.
    Masks({Layers::PlayerCapsule, Layers::Prop}),                                       // RemoteBody
    0,                                                                                  // LocalHidden
    0,                                                                                  // DebugViz
    Masks({Layers::Default, Layers::Weapon, Layers::Gib, Layers::Prop, Layers::Hand}),  // Gib
    0,                                                                                  // Overlay
    Masks({Layers::Fingertip}),                                                         // Tablet
    Masks({Layers::UI, Layers::Tablet}),                                                // Fingertip
    Masks({Layers::Default, Layers::Weapon, Layers::PlayerCapsule, Layers::RemoteBody, Layers::Gib, Layers::Prop,
           Layers::Hand}),                                              // Prop
    Masks({Layers::Default, Layers::Gib, Layers::Prop, Layers::Hand}),  // Hand
};

}  // namespace

bool Layers::ShouldCollide(int a, int b) {
    const int lo = std::min(a, b);
    const int hi = std::max(a, b);
    if (!IsCustom(lo) && !IsCustom(hi)) return true;
    const int custom = IsCustom(lo) ? lo : hi;
    const int other = custom == lo ? hi : lo;
    // A layer outside 0..31 has no bit of its own and collides with no game layer.
    if (other < 0 || other > 31) return false;
    return (k_CollidesWith[custom - FirstCustom] & Mask(other)) != 0;
}

}  // namespace qm

#pragma once
// The physics layers of the game and which of them collide. Layers 6 to 17 are the game's own;
// the engine's layers (0 to 5, 18 to 31) keep the engine's settings among themselves.

#include <array>
#include <string_view>

namespace qm {

struct Layers {
    static constexpr int Default = 0;        // the world: ground, walls
    static constexpr int UI = 5;             // interface panels
    static constexpr int Weapon = 6;         // held weapons and shields
    static constexpr int Interactor = 7;     // grab detectors, carried gore, the pointer's beam
    static constexpr int PlayerCapsule = 8;  // the local player's movement capsule
    static constexpr int RemoteBody = 9;     // bodies of other players
    static constexpr int LocalHidden = 10;   // kept out of the local player's own view
    static constexpr int DebugViz = 11;      // debug drawing
    static constexpr int Gib = 12;           // gibs, severed parts and corpses
    static constexpr int Overlay = 13;       // what a blacked-out camera still shows
    static constexpr int Tablet = 14;        // the capture tablet
    static constexpr int Fingertip = 15;     // the fingertip pointer that presses buttons
    static constexpr int Prop = 16;          // loose props of a room and their broken pieces
    static constexpr int Hand = 17;          // physical hands

    static constexpr int FirstCustom = Weapon;
    static constexpr int LastCustom = Hand;

    struct Named {
        int layer = 0;
        std::string_view name;
    };
    // The names of the game's layers in the project's layer settings, in ascending order.
    static const std::array<Named, 12> Custom;

    // The layer's bit in a layer mask.
    static constexpr int Mask(int layer) { return static_cast<int>(1u << (layer & 31)); }
    static constexpr bool IsCustom(int layer) { return layer >= FirstCustom && layer <= LastCustom; }
    // Symmetric. A pair of two engine layers always answers true: the engine decides those.
    static bool ShouldCollide(int a, int b);
    // Writes the rule into the engine's layer matrix for every pair that holds a game layer; pairs
    // of two engine layers are left as the engine has them. (Built with the game, not the rules.)
    static void ApplyCollisionMatrix();
};

}  // namespace qm

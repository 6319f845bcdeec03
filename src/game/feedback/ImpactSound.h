#pragma once
// The kinds of short impact sound, in their wire and table order, with the resource folder that
// holds each kind's recordings.

#include <array>
#include <cstdint>
#include <string_view>

namespace qm {

enum class ImpactSound : uint8_t {
    Clash = 0,
    Flesh = 1,
    Blunt = 2,
    Block = 3,
    Parry = 4,
    Environment = 5,
    Wood = 6,
    Squelch = 7,
    Slice = 8,
    Swing = 9,
    Draw = 10,
    Sheath = 11,
    Stab = 12,
    Bone = 13,
    Gush = 14,
    Gurgle = 15,
    Guts = 16,
    Bandage = 17,
    Thud = 18,
    Crack = 19,
    Drop = 20,
    Fall = 21,
    Grab = 22,
};

inline constexpr int k_ImpactSoundCount = 23;

// The folder names in kind order.
inline constexpr std::array<std::string_view, k_ImpactSoundCount> k_ImpactSoundFolders = {
    "clash", "flesh", "blunt", "block",  "parry", "env",     "wood", "squelch", "slice", "swing", "draw", "sheath",
    "stab",  "bone",  "gush",  "gurgle", "guts",  "bandage", "thud", "crack",   "drop",  "fall",  "grab"};

constexpr int ToIndex(ImpactSound kind) { return static_cast<int>(kind); }

}  // namespace qm

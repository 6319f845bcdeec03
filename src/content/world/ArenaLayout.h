#pragma once
// Where everything in the arena stands: its bounds, walls, cover, braziers and spawn points, as
// plain numbers that the builder lays out and the tests check.

#include <array>
#include <string_view>
#include <vector>

#include "engine/math/Vector.h"

namespace qm {

struct ArenaLayout {
    // The arena lies wholly inside this box (world space); its floor is at y = 0.
    static constexpr eng::Vec3 k_BoundsCenter{0.0f, 2.0f, 0.0f};
    static constexpr eng::Vec3 k_BoundsSize{33.0f, 8.0f, 33.0f};
    static constexpr float k_FloorY = 0.0f;
    static constexpr float k_MaxStandHeight = 1.5f;  // m; no surface to stand on lies higher
    static constexpr float k_InnerHalf = 15.4f;      // m from the centre to the inner face of the walls
    static constexpr float k_WallThickness = 0.9f;   // m
    static constexpr float k_WallHeight = 3.6f;      // m to the foot of the sloping coping
    static constexpr float k_CopingRise = 0.55f;     // m from the coping's foot to its ridge
    static constexpr int k_PlayerSpawns = 8;
    static constexpr int k_DummySpawns = 2;

    enum class CoverKind { LowWall, Barricade, Crates, Barrels, Plinth };

    // A piece of cover standing on the floor: its footprint centre, full size and yaw (degrees).
    struct Cover {
        CoverKind kind = CoverKind::LowWall;
        eng::Vec3 center{0.0f};
        eng::Vec3 size{1.0f};
        float yaw = 0.0f;
    };

    struct Spawn {
        eng::Vec3 position{0.0f};
        float yaw = 0.0f;  // degrees, facing the middle of the arena
        int index = 0;
        bool dummy = false;
    };

    static const std::vector<Cover>& CoverPieces();
    // The places of the braziers' bowls on the floor.
    static const std::array<eng::Vec3, 4>& Braziers();
    // Player spawns first, then the dummies'.
    static const std::vector<Spawn>& Spawns();

    // A loose prop set out in the open, a few steps inside a player spawn.
    struct LooseProp {
        std::string_view prop;  // template
        eng::Vec3 position;
        float yaw = 0.0f;  // degrees
    };
    static constexpr float k_LoosePropRadius = 8.6f;  // m from the middle
    static constexpr float k_LoosePropTurn = 10.0f;   // degrees round from the spawn it belongs to
    static const std::vector<LooseProp>& LooseProps();
};

}  // namespace qm

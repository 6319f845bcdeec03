#include "content/world/ArenaLayout.h"

#include <cmath>
#include <numbers>

#include "content/items/ContentTemplates.h"
#include "content/items/PropShapes.h"
#include "content/world/WorldKit.h"

namespace qm {

using eng::Vec3;

namespace {
constexpr float k_SpawnRadius = 11.0f;      // m from the middle: clear of the cover ring
constexpr float k_DummySpawnRadius = 4.5f;  // m; the dummies stand near the middle, in the open
}  // namespace

const std::vector<ArenaLayout::Cover>& ArenaLayout::CoverPieces() {
    // A plinth in the middle, four low walls on the diagonals, barricades across the axes and a few
    // stacks of stores against the walls: every line of sight is broken somewhere, none for long.
    static const std::vector<Cover> pieces = {
        {CoverKind::Plinth, Vec3(0.0f, 0.0f, 0.0f), Vec3(2.6f, 0.3f, 2.6f), 0.0f},
        {CoverKind::LowWall, Vec3(6.5f, 0.0f, 6.5f), Vec3(3.2f, 1.1f, 0.6f), 45.0f},
        {CoverKind::LowWall, Vec3(-6.5f, 0.0f, 6.5f), Vec3(3.2f, 1.1f, 0.6f), 135.0f},
        {CoverKind::LowWall, Vec3(-6.5f, 0.0f, -6.5f), Vec3(3.2f, 1.1f, 0.6f), 45.0f},
        {CoverKind::LowWall, Vec3(6.5f, 0.0f, -6.5f), Vec3(3.2f, 1.1f, 0.6f), 135.0f},
        {CoverKind::Barricade, Vec3(8.0f, 0.0f, 0.0f), Vec3(2.4f, 1.2f, 0.8f), 90.0f},
        {CoverKind::Barricade, Vec3(-8.0f, 0.0f, 0.0f), Vec3(2.4f, 1.2f, 0.8f), 90.0f},
        {CoverKind::Barricade, Vec3(0.0f, 0.0f, 8.0f), Vec3(2.4f, 1.2f, 0.8f), 0.0f},
        {CoverKind::Barricade, Vec3(0.0f, 0.0f, -8.0f), Vec3(2.4f, 1.2f, 0.8f), 0.0f},
        {CoverKind::Crates, Vec3(13.6f, 0.0f, 5.0f), Vec3(1.3f, 1.3f, 1.9f), 0.0f},
        {CoverKind::Crates, Vec3(-13.6f, 0.0f, -5.0f), Vec3(1.3f, 1.3f, 1.9f), 0.0f},
        {CoverKind::Barrels, Vec3(5.0f, 0.0f, -13.6f), Vec3(1.9f, 0.9f, 1.3f), 0.0f},
        {CoverKind::Barrels, Vec3(-5.0f, 0.0f, 13.6f), Vec3(1.9f, 0.9f, 1.3f), 0.0f},
    };
    return pieces;
}

const std::array<Vec3, 4>& ArenaLayout::Braziers() {
    static const std::array<Vec3, 4> places = {Vec3(12.6f, 0.0f, 12.6f), Vec3(-12.6f, 0.0f, 12.6f),
                                               Vec3(-12.6f, 0.0f, -12.6f), Vec3(12.6f, 0.0f, -12.6f)};
    return places;
}

const std::vector<ArenaLayout::Spawn>& ArenaLayout::Spawns() {
    static const std::vector<Spawn> spawns = [] {
        std::vector<Spawn> list;
        // Players on a ring between the cover pieces, each facing the middle; opposite slots
        // (0 and 4, 1 and 5...) face each other across the plinth.
        for (int i = 0; i < k_PlayerSpawns; ++i) {
            const float th = (22.5f + 45.0f * static_cast<float>(i)) * std::numbers::pi_v<float> / 180.0f;
            const Vec3 p(std::sin(th) * k_SpawnRadius, k_FloorY, std::cos(th) * k_SpawnRadius);
            list.push_back({p, YawToward(p, Vec3(0.0f)), i, false});
        }
        for (int i = 0; i < k_DummySpawns; ++i) {
            const float th = (i == 0 ? 22.5f : 202.5f) * std::numbers::pi_v<float> / 180.0f;
            const Vec3 p(std::sin(th) * k_DummySpawnRadius, k_FloorY, std::cos(th) * k_DummySpawnRadius);
            list.push_back({p, YawToward(p, Vec3(0.0f)), i, true});
        }
        return list;
    }();
    return spawns;
}

const std::vector<ArenaLayout::LooseProp>& ArenaLayout::LooseProps() {
    static const std::vector<LooseProp> props = [] {
        std::vector<LooseProp> list;
        // A crate a few steps from each of the two spawns that face each other first (0 and 4), a
        // little aside so that it stands clear of the way across.
        for (int i : {0, 4}) {
            const float degrees = 22.5f + 45.0f * static_cast<float>(i) + k_LoosePropTurn;
            const float th = degrees * std::numbers::pi_v<float> / 180.0f;
            const Vec3 p(std::sin(th) * k_LoosePropRadius, k_FloorY + k_CrateSize.y * 0.5f,
                         std::cos(th) * k_LoosePropRadius);
            list.push_back({templates::k_Crate, p, degrees});
        }
        return list;
    }();
    return props;
}

}  // namespace qm

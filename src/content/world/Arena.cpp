/*
 * Builds the arena twice over under one root, once as a painted picture and once as solids for the
 * physics, both from the ArenaLayout tables. The drawing helpers add their shapes to one shared
 * ShapeBuilder, which BuildArena turns into a single "Scenery" object marked ClientOnly, while
 * Solids makes a separate set of boxes and hulls under "Colliders". Offsets inside a piece are
 * written out on both sides, so one changed in the picture has to be changed in the solids too.
 * Fires, spawn markers and the list of loose props follow from the same tables.
 */
#include "content/world/Arena.h"

#include <fmt/format.h>
#include <cmath>

#include "content/art/Paint.h"
#include "content/items/PropBodies.h"
#include "content/items/PropShapes.h"
#include "content/world/ArenaLayout.h"
#include "content/world/WorldColliders.h"
#include "content/world/WorldKit.h"
#include "engine/scene/GameObject.h"
#include "game/phys/PropSpawner.h"
#include "game/session/ClientOnly.h"
#include "game/session/SpawnPoint.h"

namespace qm {

using eng::Vec3;
using Layout = ArenaLayout;

namespace {

constexpr float k_FloorDepth = 0.3f;             // m of the paving slab under y = 0
// Three spacings come to 15.39 m, so the outermost piers land in the corners of the yard, where
// the inner faces meet at 15.4 m. If k_InnerHalf changes, this has to follow it.
constexpr float k_PilasterSpacing = 5.13f;       // m between the piers along a wall
constexpr float k_PilasterSize = 0.7f;           // m square
constexpr float k_GateWidth = 3.2f;              // m
constexpr float k_GateHeight = 2.8f;             // m
constexpr float k_BrazierLightRange = 7.0f;      // m
constexpr float k_BrazierLightIntensity = 1.6f;  // warm, a pool of firelight round each brazier

// The yaw is in degrees about the vertical; pitch and roll stay zero.
Placement At(Vec3 position, float yaw = 0.0f) { return {position, eng::Euler(0.0f, yaw, 0.0f)}; }

void Floor(ShapeBuilder& b) {
    // Tile and grain stay set in the builder until the next call, so each helper here that draws
    // its own boxes sets both first. Without that it would take over whatever the helper before it
    // left behind.
    b.SetTile(2.4f);
    b.SetGrain(false);
    // The slab runs 0.1 m past the inner faces, so its edge is hidden under the walls.
    const float half = Layout::k_InnerHalf + 0.1f;
    // The centre lies half the depth down: at -0.15 m with a depth of 0.3 m the upper face comes
    // out exactly at k_FloorY.
    b.Box(Sub(Paint::Flagstone), At(Vec3(0.0f, Layout::k_FloorY - k_FloorDepth * 0.5f, 0.0f)),
          Vec3(half * 2.0f, k_FloorDepth, half * 2.0f));
}

// The four walls with their piers, each pier capped by a pyramid so that no top is flat.
void Walls(ShapeBuilder& b) {
    b.SetTile(2.0f);
    b.SetGrain(false);
    const float mid = Layout::k_InnerHalf + Layout::k_WallThickness * 0.5f;
    // Measured to the outer corners: (15.4 + 0.9) * 2 = 32.6 m, which fits the 33 m bounds.
    // Neighbouring walls overlap in the corners and so leave no notch there.
    const float length = (Layout::k_InnerHalf + Layout::k_WallThickness) * 2.0f;
    // Each wall is laid out as if it stood at +z and then swung about the centre by quarter turns.
    // Side 0 has no turn, which is why the gate, placed straight at +z, belongs to it.
    for (int side = 0; side < 4; ++side) {
        const float yaw = 90.0f * static_cast<float>(side);
        const eng::Quat turn = eng::Euler(0.0f, yaw, 0.0f);
        const Placement wall{turn * Vec3(0.0f, Layout::k_WallHeight * 0.5f, mid), turn};
        b.Ridge(Sub(Paint::Stone), wall, Vec3(length, Layout::k_WallHeight, Layout::k_WallThickness),
                Layout::k_CopingRise);
        // A plinth course along the foot of the wall.
        b.Box(Sub(Paint::Stone), {turn * Vec3(0.0f, 0.2f, Layout::k_InnerHalf - 0.08f), turn},
              Vec3(length - 0.4f, 0.4f, 0.16f));
        for (int i = -3; i <= 3; ++i) {
            const float x = static_cast<float>(i) * k_PilasterSpacing;
            if (side == 0 && i == 0) continue;  // the gate stands there
            const Vec3 foot = turn * Vec3(x, 0.0f, Layout::k_InnerHalf);
            // Centred on the inner face, so half of the pier's 0.7 m stands out into the yard and
            // half is sunk in the wall. The top is left off because the pyramid covers it.
            b.Box(Sub(Paint::Stone), {foot + Vec3(0.0f, Layout::k_WallHeight * 0.5f, 0.0f), turn},
                  Vec3(k_PilasterSize, Layout::k_WallHeight, k_PilasterSize), false);
            b.Pyramid(Sub(Paint::Stone), {foot + Vec3(0.0f, Layout::k_WallHeight, 0.0f), turn},
                      k_PilasterSize * 0.5f + 0.04f, 0.6f);
        }
    }
}

// A barred timber gate in the north wall, set just proud of the stone.
void Gate(ShapeBuilder& b) {
    // The door is 0.12 m thick, so with its centre 0.06 m inside the inner face its back just
    // meets the stone.
    const float z = Layout::k_InnerHalf - 0.06f;
    b.SetTile(1.4f);
    b.SetGrain(false);
    // Nothing here offers a ledge: the straps and the door have no tops, the lintel sheds to a ridge.
    b.Box(Sub(Paint::DarkTimber), At(Vec3(0.0f, k_GateHeight * 0.5f, z)), Vec3(k_GateWidth, k_GateHeight, 0.12f),
          false);
    for (float y : {0.55f, 1.45f, 2.35f}) {
        // The flag is true for the straps at 0.55 and 1.45 and false for the one at 2.35. The
        // middle strap's upper edge is at 1.495 m, just under k_MaxStandHeight.
        b.Box(Sub(Paint::Iron), At(Vec3(0.0f, y, z - 0.07f)), Vec3(k_GateWidth - 0.1f, 0.09f, 0.03f), y < 1.5f);
    }
    // Set 5 mm further out than the straps it crosses, so that their front faces never share a
    // plane and flicker.
    b.Box(Sub(Paint::Iron), At(Vec3(0.0f, k_GateHeight * 0.5f, z - 0.075f)), Vec3(0.05f, k_GateHeight - 0.1f, 0.03f),
          false);
    // Lintel and jambs of heavier stone.
    b.SetTile(2.0f);
    // The 1.2 m of extra width is two jambs of 0.6 m, so the lintel ends flush with their outer
    // edges at 2.2 m from the middle.
    b.Ridge(Sub(Paint::Stone), At(Vec3(0.0f, k_GateHeight + 0.25f, z - 0.1f)), Vec3(k_GateWidth + 1.2f, 0.5f, 0.3f),
            0.3f);
    for (float x : {-1.0f, 1.0f}) {
        b.Box(Sub(Paint::Stone), At(Vec3(x * (k_GateWidth * 0.5f + 0.3f), k_GateHeight * 0.5f, z - 0.1f)),
              Vec3(0.6f, k_GateHeight, 0.3f), false);
    }
}

// The body and its coping together come to exactly c.size.y, the height of the collision box. The
// 0.2 m held back is the coping's 0.12 m slab plus its 0.08 m ridge: for 1.1 m the body ends at
// 0.9, the slab at 1.02 and the ridge at 1.1.
void LowWall(ShapeBuilder& b, const Layout::Cover& c) {
    b.SetTile(2.0f);
    b.SetGrain(false);
    const float body = c.size.y - 0.2f;
    b.Box(Sub(Paint::Stone), At(c.center + Vec3(0.0f, body * 0.5f, 0.0f), c.yaw), Vec3(c.size.x, body, c.size.z));
    b.Ridge(Sub(Paint::Stone), At(c.center + Vec3(0.0f, body + 0.06f, 0.0f), c.yaw),
            Vec3(c.size.x + 0.1f, 0.12f, c.size.z + 0.1f), 0.08f);
}

// Two trestles of crossed posts with planks laid against them.
void Barricade(ShapeBuilder& b, const Layout::Cover& c) {
    // The parts below are given in the piece's own frame; Then carries them to its place and yaw.
    const Placement at = At(c.center, c.yaw);
    b.SetTile(1.2f);
    b.SetGrain(true);
    for (float x : {-0.95f, 0.95f}) {
        for (float lean : {-28.0f, 28.0f}) {
            // A leaning post has to be longer to reach the same height: 1.2 m / cos 28° is about
            // 1.36 m. Both posts of a pair share one centre, so they cross at half height.
            b.Box(Sub(Paint::DarkTimber), at.Then({Vec3(x, c.size.y * 0.5f, 0.0f), eng::Euler(lean, 0.0f, 0.0f)}),
                  Vec3(0.12f, c.size.y / std::cos(28.0f * 3.14159265f / 180.0f), 0.12f));
        }
    }
    for (int i = 0; i < 4; ++i) {
        const float y = 0.22f + 0.27f * static_cast<float>(i);
        // Each plank sits a little further towards -z than the one below, from about -0.08 m at
        // the lowest to -0.15 m at the highest. Planks of 0.22 m at steps of 0.27 m leave gaps
        // between them.
        b.Box(Sub(Paint::Timber),
              at.Then({Vec3(0.0f, y, -0.06f - 0.11f * (y / c.size.y)), eng::Euler(-18.0f, 0.0f, 0.0f)}),
              Vec3(c.size.x, 0.22f, 0.05f));
    }
    b.Box(Sub(Paint::DarkTimber), at.Then({Vec3(0.0f, c.size.y - 0.08f, 0.0f)}), Vec3(c.size.x + 0.2f, 0.12f, 0.12f));
}

// The stack has fixed dimensions and does not read c.size. Solids repeats these offsets and turns.
void Crates(ShapeBuilder& b, const Layout::Cover& c) {
    const Placement at = At(c.center, c.yaw);
    const Vec3 big(0.7f, 0.7f, 0.7f);
    CrateShape(b, at.Then({Vec3(0.0f, 0.35f, -0.45f)}), big);
    // Turned by 12°, this crate reaches about 0.415 m from its centre along z, so it still clears
    // its neighbour by some 8 cm.
    CrateShape(b, at.Then({Vec3(0.05f, 0.35f, 0.4f), eng::Euler(0.0f, 12.0f, 0.0f)}), big);
    // Raised by the big crates' 0.7 m plus half its own height, so that it rests on top of them.
    CrateShape(b, at.Then({Vec3(0.0f, 0.7f + k_CrateSize.y * 0.5f, -0.35f), eng::Euler(0.0f, -8.0f, 0.0f)}));
}

// Shapes are placed by their centres, hence half a height up from the floor for each. Like the
// crates, the group ignores c.size.
void Barrels(ShapeBuilder& b, const Layout::Cover& c) {
    const Placement at = At(c.center, c.yaw);
    BarrelShape(b, at.Then({Vec3(-0.5f, k_BarrelHeight * 0.5f, 0.0f)}));
    BarrelShape(b, at.Then({Vec3(0.25f, k_BarrelHeight * 0.5f, -0.2f)}));
    BucketShape(b, at.Then({Vec3(0.45f, k_BucketHeight * 0.5f, 0.45f)}));
}

// A round stepped plinth in the middle with a pointed stone marker on it.
void Plinth(ShapeBuilder& b, const Layout::Cover& c) {
    b.SetTile(1.6f);
    b.SetGrain(false);
    // The profile runs as radius and height from the outer foot to the axis. For a width of 2.6 m
    // it rises at 1.3 m to 0.15, steps in to 1.0 m, rises to 0.3 and closes at the centre.
    const LatheKey steps[] = {{c.size.x * 0.5f, 0.0f},
                              {c.size.x * 0.5f, 0.15f},
                              {c.size.x * 0.5f - 0.3f, 0.15f},
                              {c.size.x * 0.5f - 0.3f, c.size.y},
                              {0.0f, c.size.y}};
    b.Lathe(Sub(Paint::Flagstone), At(c.center), steps, 28, false);
    b.SetTile(2.0f);
    b.Box(Sub(Paint::Stone), At(c.center + Vec3(0.0f, c.size.y + 1.1f, 0.0f), 45.0f), Vec3(0.5f, 2.2f, 0.5f), false);
    b.Pyramid(Sub(Paint::Stone), At(c.center + Vec3(0.0f, c.size.y + 2.2f, 0.0f), 45.0f), 0.25f, 0.45f);
}

// The solid arena for the physics, shape for shape with the scenery: stone paving, walls, piers and
// low walls; timber gate, barricades and crates; the braziers' iron counts as stone.
void Solids(eng::Transform* at) {
    eng::GameObject& solids = eng::GameObject::Create("Colliders", at);
    eng::Transform* s = &solids.GetTransform();
    const float half = Layout::k_InnerHalf + 0.1f;
    AddSolidBox(s, "Floor", Vec3(0.0f, Layout::k_FloorY - k_FloorDepth * 0.5f, 0.0f),
                Vec3(half * 2.0f, k_FloorDepth, half * 2.0f), 0.0f, PhysMat::Stone);
    const float mid = Layout::k_InnerHalf + Layout::k_WallThickness * 0.5f;
    const float length = (Layout::k_InnerHalf + Layout::k_WallThickness) * 2.0f;
    // A box has no sloping coping, so the solid wall goes up to the ridge at full thickness: 3.6 +
    // 0.55 = 4.15 m.
    const float wallTop = Layout::k_WallHeight + Layout::k_CopingRise;
    for (int side = 0; side < 4; ++side) {
        const float yaw = 90.0f * static_cast<float>(side);
        const eng::Quat turn = eng::Euler(0.0f, yaw, 0.0f);
        AddSolidBox(s, fmt::format("Wall {}", side), turn * Vec3(0.0f, wallTop * 0.5f, mid),
                    Vec3(length, wallTop, Layout::k_WallThickness), yaw, PhysMat::Stone);
        AddSolidBox(s, fmt::format("Plinth {}", side), turn * Vec3(0.0f, 0.2f, Layout::k_InnerHalf - 0.08f),
                    Vec3(length - 0.4f, 0.4f, 0.16f), yaw, PhysMat::Stone);
        for (int i = -3; i <= 3; ++i) {
            if (side == 0 && i == 0) continue;
            const Vec3 foot = turn * Vec3(static_cast<float>(i) * k_PilasterSpacing, 0.0f, Layout::k_InnerHalf);
            AddSolidBox(s, fmt::format("Pier {} {}", side, i + 3), foot + Vec3(0.0f, Layout::k_WallHeight * 0.5f, 0.0f),
                        Vec3(k_PilasterSize, Layout::k_WallHeight, k_PilasterSize), yaw, PhysMat::Stone);
        }
    }
    AddSolidBox(s, "Gate", Vec3(0.0f, k_GateHeight * 0.5f, Layout::k_InnerHalf - 0.06f),
                Vec3(k_GateWidth, k_GateHeight, 0.12f), 0.0f, PhysMat::Wood);
    int n = 0;
    for (const Layout::Cover& c : Layout::CoverPieces()) {
        const std::string name = fmt::format("Cover {}", n++);
        const eng::Quat turn = eng::Euler(0.0f, c.yaw, 0.0f);
        // There is no default case, here or in BuildArena. A new CoverKind needs a case in both,
        // or it would be seen without being solid, or the reverse.
        switch (c.kind) {
            case Layout::CoverKind::LowWall:
                AddSolidBox(s, name, c.center + Vec3(0.0f, c.size.y * 0.5f, 0.0f), c.size, c.yaw, PhysMat::Stone);
                break;
            case Layout::CoverKind::Barricade:
                AddSolidBox(s, name, c.center + Vec3(0.0f, c.size.y * 0.5f, 0.0f), c.size, c.yaw, PhysMat::Wood);
                break;
            case Layout::CoverKind::Crates:
                // The two big crates side by side and the small one on top, as drawn.
                AddSolidBox(s, name + " A", c.center + turn * Vec3(0.0f, 0.35f, -0.45f), Vec3(0.7f), c.yaw,
                            PhysMat::Wood);
                // AddSolidBox takes a single yaw, so the crate's own turn is added to that of the
                // piece.
                AddSolidBox(s, name + " B", c.center + turn * Vec3(0.05f, 0.35f, 0.4f), Vec3(0.7f), c.yaw + 12.0f,
                            PhysMat::Wood);
                AddSolidBox(s, name + " C", c.center + turn * Vec3(0.0f, 0.7f + k_CrateSize.y * 0.5f, -0.35f),
                            k_CrateSize, c.yaw - 8.0f, PhysMat::Wood);
                break;
            case Layout::CoverKind::Barrels:
                // The offset is turned with the piece, but the hull is given no yaw of its own.
                AddSolidHull(s, name + " A", c.center + turn * Vec3(-0.5f, k_BarrelHeight * 0.5f, 0.0f), BarrelHull(),
                             PhysMat::Wood);
                AddSolidHull(s, name + " B", c.center + turn * Vec3(0.25f, k_BarrelHeight * 0.5f, -0.2f), BarrelHull(),
                             PhysMat::Wood);
                AddSolidHull(s, name + " C", c.center + turn * Vec3(0.45f, k_BucketHeight * 0.5f, 0.45f), BucketHull(),
                             PhysMat::Wood);
                break;
            case Layout::CoverKind::Plinth:
                // A hull is convex and cannot follow a step, so the plinth is made of two rings,
                // one inside the other. A single hull would fill the step with a slope. The 28
                // sides match the drawn lathe.
                AddSolidHull(s, name, c.center,
                             RingHull({eng::Vec2(c.size.x * 0.5f, 0.0f), eng::Vec2(c.size.x * 0.5f, 0.15f)}, 28),
                             PhysMat::Stone);
                AddSolidHull(
                    s, name + " Step", c.center,
                    RingHull({eng::Vec2(c.size.x * 0.5f - 0.3f, 0.0f), eng::Vec2(c.size.x * 0.5f - 0.3f, c.size.y)},
                             28),
                    PhysMat::Stone);
                AddSolidBox(s, name + " Marker", c.center + Vec3(0.0f, c.size.y + 1.1f, 0.0f), Vec3(0.5f, 2.2f, 0.5f),
                            45.0f, PhysMat::Stone);
                break;
        }
    }
    // Counting starts again, so braziers are numbered from 0 whatever the number of cover pieces.
    n = 0;
    for (const Vec3& place : Layout::Braziers()) {
        AddSolidHull(s, fmt::format("Brazier {}", n++), place, BrazierHull(), PhysMat::Stone);
    }
}

}  // namespace

eng::GameObject& BuildArena(eng::Transform* parent) {
    eng::GameObject& root = eng::GameObject::Create("Arena", parent);
    eng::Transform* at = &root.GetTransform();

    // All drawing has to be done before MakePainted is called below, since that is where the
    // collected shapes become an object.
    ShapeBuilder scenery = PaintedBuilder();
    Floor(scenery);
    Walls(scenery);
    Gate(scenery);
    for (const Layout::Cover& c : Layout::CoverPieces()) {
        switch (c.kind) {
            case Layout::CoverKind::LowWall:
                LowWall(scenery, c);
                break;
            case Layout::CoverKind::Barricade:
                Barricade(scenery, c);
                break;
            case Layout::CoverKind::Crates:
                Crates(scenery, c);
                break;
            case Layout::CoverKind::Barrels:
                Barrels(scenery, c);
                break;
            case Layout::CoverKind::Plinth:
                Plinth(scenery, c);
                break;
        }
    }
    for (const Vec3& place : Layout::Braziers()) BrazierShape(scenery, At(place));
    // Only players look at the walls: a dedicated server keeps the solids and switches the picture off.
    MakePainted("Scenery", at, scenery).AddComponent<ClientOnly>();
    Solids(at);

    eng::GameObject& braziers = eng::GameObject::Create("Braziers", at);
    int n = 0;
    for (const Vec3& place : Layout::Braziers()) {
        // The fire is lifted from the brazier's place on the floor to the height of its bowl.
        MakeBrazierFire(fmt::format("Brazier {}", n++), &braziers.GetTransform(),
                        place + Vec3(0.0f, k_BrazierBowlHeight, 0.0f), 1.0f, k_BrazierLightRange,
                        k_BrazierLightIntensity);
    }

    eng::GameObject& spawns = eng::GameObject::Create("SpawnPoints", at);
    for (const Layout::Spawn& s : Layout::Spawns()) {
        // Players and dummies are each numbered from 0, so the index alone is ambiguous; the name
        // and the SpawnPoint both carry the kind as well. Other code finds these markers by name.
        eng::GameObject& marker = MakeMarker(fmt::format("{} {}", s.dummy ? "DummySpawn" : "PlayerSpawn", s.index),
                                             &spawns.GetTransform(), s.position, s.yaw);
        SpawnPoint& point = marker.AddComponent<SpawnPoint>();
        point.index = s.index;
        point.dummy = s.dummy;
    }

    PropSpawner& loose = eng::GameObject::Create("LooseProps", at).AddComponent<PropSpawner>();
    for (const Layout::LooseProp& p : Layout::LooseProps()) {
        // Only an entry is recorded here, no prop is made. The position is the crate's centre,
        // already half its height above the floor.
        loose.entries.push_back(PropSpawner::Entry{std::string(p.prop), p.position, p.yaw});
    }
    return root;
}

}  // namespace qm

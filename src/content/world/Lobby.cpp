#include "content/world/Lobby.h"

#include <string>
#include <string_view>

#include "content/art/Paint.h"
#include "content/items/ContentTemplates.h"
#include "content/items/PropShapes.h"
#include "content/world/WorldColliders.h"
#include "content/world/WorldKit.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Template.h"
#include "game/session/ClientOnly.h"

namespace qm {

using eng::Vec3;
using L = LobbyLayout;

namespace {

constexpr float k_BeamSpacing = 2.1f;         // m between the roof beams
constexpr float k_BeamHeight = 3.15f;         // m to the beams' underside
constexpr float k_WallLightRange = 7.5f;      // m
constexpr float k_WallLightIntensity = 1.9f;  //
constexpr float k_CornerLightRange = 8.0f;    // m
constexpr float k_CornerLightIntensity = 2.2f;

Placement At(Vec3 position, float yaw = 0.0f) { return {position, eng::Euler(0.0f, yaw, 0.0f)}; }

void FloorAndWalls(ShapeBuilder& b) {
    const float outer = L::k_WallInner + L::k_WallThickness;
    b.SetTile(2.0f);
    b.SetGrain(false);
    b.Box(Sub(Paint::Timber), At(Vec3(0.0f, -0.1f, 0.0f)), Vec3(L::k_WallInner * 2.0f, 0.2f, L::k_WallInner * 2.0f));
    b.SetTile(2.0f);
    for (int side = 0; side < 4; ++side) {
        const eng::Quat turn = eng::Euler(0.0f, 90.0f * static_cast<float>(side), 0.0f);
        const float mid = L::k_WallInner + L::k_WallThickness * 0.5f;
        b.Ridge(Sub(Paint::Stone), {turn * Vec3(0.0f, L::k_WallHeight * 0.5f, mid), turn},
                Vec3(outer * 2.0f, L::k_WallHeight, L::k_WallThickness), 0.3f);
        // A skirting of dark timber, and a timber wall plate the beams rest on.
        b.SetTile(1.5f);
        b.SetGrain(true);
        b.Box(Sub(Paint::DarkTimber), {turn * Vec3(0.0f, 0.09f, L::k_WallInner - 0.02f), turn},
              Vec3(L::k_WallInner * 2.0f, 0.18f, 0.04f));
        b.Box(Sub(Paint::DarkTimber), {turn * Vec3(0.0f, k_BeamHeight - 0.1f, L::k_WallInner - 0.09f), turn},
              Vec3(L::k_WallInner * 2.0f, 0.2f, 0.18f));
        b.SetTile(2.0f);
        b.SetGrain(false);
    }
    b.SetGrain(true);
    // Posts in the corners.
    for (float x : {-1.0f, 1.0f}) {
        for (float z : {-1.0f, 1.0f}) {
            b.Box(Sub(Paint::DarkTimber),
                  At(Vec3(x * (L::k_WallInner - 0.12f), k_BeamHeight * 0.5f, z * (L::k_WallInner - 0.12f))),
                  Vec3(0.24f, k_BeamHeight, 0.24f));
        }
    }
}

void RoofBeams(ShapeBuilder& b) {
    b.SetTile(1.5f);
    b.SetGrain(true);
    for (int i = -2; i <= 2; ++i) {
        const float z = static_cast<float>(i) * k_BeamSpacing;
        b.Box(Sub(Paint::DarkTimber), At(Vec3(0.0f, k_BeamHeight + 0.11f, z)),
              Vec3(L::k_WallInner * 2.0f, 0.22f, 0.2f));
    }
    b.Box(Sub(Paint::DarkTimber), At(Vec3(0.0f, k_BeamHeight + 0.3f, 0.0f)), Vec3(0.18f, 0.16f, L::k_WallInner * 2.0f));
}

// A rack against the west wall: two uprights, pegs and a shelf, with the space above it free for
// the display weapons.
void WeaponRack(ShapeBuilder& b) {
    const float x = -L::k_WallInner + 0.2f;
    b.SetTile(1.2f);
    b.SetGrain(true);
    for (float z : {2.0f, 4.0f}) {
        b.Box(Sub(Paint::DarkTimber), At(Vec3(x, 0.95f, z)), Vec3(0.1f, 1.9f, 0.1f));
    }
    for (float y : {0.9f, 1.6f}) {
        b.Box(Sub(Paint::Timber), At(Vec3(x + 0.02f, y, 3.0f)), Vec3(0.14f, 0.08f, 2.3f));
        for (int i = 0; i < 5; ++i) {
            b.Cylinder(
                Sub(Paint::Iron),
                {Vec3(x + 0.09f, y + 0.02f, 2.2f + 0.4f * static_cast<float>(i)), eng::Euler(0.0f, 0.0f, -80.0f)},
                0.012f, 0.012f, 0.14f, 6);
        }
    }
    b.Box(Sub(Paint::Timber), At(Vec3(x + 0.15f, 0.35f, 3.0f)), Vec3(0.4f, 0.05f, 2.2f));
}

// The low round stand the training dummy is placed on, and a notice board on its easel for the
// lobby's boards to hang beside.
void Stands(ShapeBuilder& b) {
    b.SetTile(1.0f);
    const LatheKey stand[] = {{0.6f, 0.0f}, {0.6f, 0.05f}, {0.55f, 0.07f}, {0.0f, 0.07f}};
    b.Lathe(Sub(Paint::DarkTimber), At(L::k_Dummy), stand, 24, false);
    // A bench along the south wall, either side of its brazier.
    b.SetGrain(true);
    for (float x : {-2.6f, 2.6f}) {
        const Vec3 seat(x, 0.45f, -L::k_WallInner + 0.35f);
        b.Box(Sub(Paint::Timber), At(seat), Vec3(2.2f, 0.06f, 0.4f));
        for (float leg : {-0.95f, 0.95f}) {
            b.Box(Sub(Paint::DarkTimber), At(Vec3(x + leg, 0.21f, seat.z)), Vec3(0.08f, 0.42f, 0.34f));
        }
    }
}

// The solid hall for the physics: the plank floor, beams, posts, rack, benches and stand of timber,
// the walls of stone, the corner brazier's iron counted as stone.
void Solids(eng::Transform* at) {
    eng::GameObject& solids = eng::GameObject::Create("Colliders", at);
    eng::Transform* s = &solids.GetTransform();
    const float outer = L::k_WallInner + L::k_WallThickness;
    AddSolidBox(s, "Floor", Vec3(0.0f, -0.1f, 0.0f), Vec3(L::k_WallInner * 2.0f, 0.2f, L::k_WallInner * 2.0f), 0.0f,
                PhysMat::Wood);
    for (int side = 0; side < 4; ++side) {
        const float yaw = 90.0f * static_cast<float>(side);
        const eng::Quat turn = eng::Euler(0.0f, yaw, 0.0f);
        const float mid = L::k_WallInner + L::k_WallThickness * 0.5f;
        AddSolidBox(s, "Wall " + std::to_string(side), turn * Vec3(0.0f, L::k_WallHeight * 0.5f, mid),
                    Vec3(outer * 2.0f, L::k_WallHeight, L::k_WallThickness), yaw, PhysMat::Stone);
    }
    for (float x : {-1.0f, 1.0f}) {
        for (float z : {-1.0f, 1.0f}) {
            AddSolidBox(s, "Post",
                        Vec3(x * (L::k_WallInner - 0.12f), k_BeamHeight * 0.5f, z * (L::k_WallInner - 0.12f)),
                        Vec3(0.24f, k_BeamHeight, 0.24f), 0.0f, PhysMat::Wood);
        }
    }
    for (int i = -2; i <= 2; ++i) {
        AddSolidBox(s, "Beam", Vec3(0.0f, k_BeamHeight + 0.11f, static_cast<float>(i) * k_BeamSpacing),
                    Vec3(L::k_WallInner * 2.0f, 0.22f, 0.2f), 0.0f, PhysMat::Wood);
    }
    const float rackX = -L::k_WallInner + 0.2f;
    for (float z : {2.0f, 4.0f}) {
        AddSolidBox(s, "RackUpright", Vec3(rackX, 0.95f, z), Vec3(0.1f, 1.9f, 0.1f), 0.0f, PhysMat::Wood);
    }
    for (float y : {0.9f, 1.6f}) {
        AddSolidBox(s, "RackRail", Vec3(rackX + 0.02f, y, 3.0f), Vec3(0.14f, 0.08f, 2.3f), 0.0f, PhysMat::Wood);
    }
    AddSolidBox(s, "RackShelf", Vec3(rackX + 0.15f, 0.35f, 3.0f), Vec3(0.4f, 0.05f, 2.2f), 0.0f, PhysMat::Wood);
    AddSolidHull(s, "DummyStand", L::k_Dummy, RingHull({eng::Vec2(0.6f, 0.0f), eng::Vec2(0.6f, 0.07f)}, 24),
                 PhysMat::Wood);
    for (float x : {-2.6f, 2.6f}) {
        const float z = -L::k_WallInner + 0.35f;
        AddSolidBox(s, "BenchSeat", Vec3(x, 0.45f, z), Vec3(2.2f, 0.06f, 0.4f), 0.0f, PhysMat::Wood);
        for (float leg : {-0.95f, 0.95f}) {
            AddSolidBox(s, "BenchLeg", Vec3(x + leg, 0.21f, z), Vec3(0.08f, 0.42f, 0.34f), 0.0f, PhysMat::Wood);
        }
    }
    AddSolidHull(s, "Brazier", Vec3(-4.2f, 0.0f, 4.2f), BrazierHull(), PhysMat::Stone);
}

// Loose stores in the south-east corner for the hands to play with: a crate, a barrel, a bucket
// and two planks on the floor by them.
void Props(eng::Transform* at) {
    RegisterContentTemplates();
    const auto place = [at](std::string_view name, Vec3 local, const eng::Quat& turn) {
        eng::Templates::Instantiate(name, at->TransformPoint(local), at->Rotation() * turn, at);
    };
    place(templates::k_Barrel, Vec3(4.4f, k_BarrelHeight * 0.5f, -4.4f), eng::Quat::Identity());
    place(templates::k_Crate, Vec3(4.3f, k_CrateSize.y * 0.5f, -2.8f), eng::Euler(0.0f, 10.0f, 0.0f));
    place(templates::k_Bucket, Vec3(4.55f, k_BucketHeight * 0.5f, -3.65f), eng::Quat::Identity());
    for (int i = 0; i < 2; ++i) {
        // Lying flat along z, side by side.
        place(templates::k_Plank, Vec3(3.0f + 0.25f * static_cast<float>(i), k_PlankSize.z * 0.5f, -3.2f),
              eng::Euler(90.0f, 0.0f, 0.0f));
    }
}

}  // namespace

eng::GameObject& BuildLobby(eng::Transform* parent) {
    eng::GameObject& root = eng::GameObject::Create("LobbyRoom", parent);
    root.GetTransform().SetLocalPosition(L::k_Position);
    eng::Transform* at = &root.GetTransform();

    ShapeBuilder scenery = PaintedBuilder();
    FloorAndWalls(scenery);
    RoofBeams(scenery);
    WeaponRack(scenery);
    Stands(scenery);
    // Braziers: one standing in the north-west corner behind the dummy, two on the walls.
    BrazierShape(scenery, At(Vec3(-4.2f, 0.0f, 4.2f)));
    WallBrazierShape(scenery, At(Vec3(L::k_WallInner - 0.32f, 1.9f, 1.5f), 270.0f));
    WallBrazierShape(scenery, At(Vec3(0.0f, 1.9f, -L::k_WallInner + 0.32f), 0.0f));
    // Only players look at the walls: a dedicated server keeps the solids and switches the picture off.
    MakePainted("Scenery", at, scenery).AddComponent<ClientOnly>();
    Solids(at);
    Props(at);

    MakeBrazierFire("CornerFire", at, Vec3(-4.2f, k_BrazierBowlHeight, 4.2f), 0.8f, k_CornerLightRange,
                    k_CornerLightIntensity);
    MakeBrazierFire("EastFire", at, Vec3(L::k_WallInner - 0.45f, 1.95f, 1.5f), 0.5f, k_WallLightRange,
                    k_WallLightIntensity);
    MakeBrazierFire("SouthFire", at, Vec3(0.0f, 1.95f, -L::k_WallInner + 0.45f), 0.5f, k_WallLightRange,
                    k_WallLightIntensity);

    MakeMarker("Start", at, L::k_Start, L::k_StartYaw);
    MakeMarker("Onboarding", at, Vec3(0.0f, 1.45f, 1.6f), 180.0f);
    MakeMarker("LobbyBoards", at, Vec3(0.9f, 1.45f, 1.5f), 200.0f);
    MakeMarker("DisplayWeapons", at, Vec3(-L::k_WallInner + 0.3f, 1.25f, 3.0f), 90.0f);
    MakeMarker("TrainingDummy", at, L::k_Dummy, YawToward(L::k_Dummy, L::k_Start));
    return root;
}

}  // namespace qm

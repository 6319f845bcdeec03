/*
 * Checks the built arena and lobby by their geometry alone, without drawing a picture. For each
 * test the fixture clears the process state, loads a scene holding both rooms and hands over their
 * root objects. The tests then find children by name and measure vertices, bounds, positions and
 * facings against the constants of ArenaLayout and LobbyLayout. The child names, such as
 * "SpawnPoints" or "Brazier 0", are therefore part of what is checked, and renaming one in a
 * builder fails a test here.
 */
#include <gtest/gtest.h>

#include "game/feedback/BrazierFire.h"

#include <fmt/format.h>
#include <cmath>
#include <string>

#include "content/world/Arena.h"
#include "content/world/ArenaLayout.h"
#include "content/world/Lobby.h"
#include "engine/math/Scalar.h"
#include "engine/render/Light.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/system/ProcessState.h"

namespace qm {
namespace {

using eng::Vec3;

class ArenaTest : public ::testing::Test {
protected:
    void SetUp() override {
        // State is cleared before the load as well as after the test, so that a test does not
        // depend on which one ran before it in the same process.
        eng::ResetProcessState();
        eng::Scene::Load([this] {
            m_Arena = &BuildArena();
            m_Lobby = &BuildLobby();
        });
    }
    void TearDown() override { eng::ResetProcessState(); }

    // The object at a path of child names below a root.
    static eng::Transform* Find(eng::GameObject& root, std::initializer_list<std::string> path) {
        eng::Transform* at = &root.GetTransform();
        for (const std::string& name : path) {
            // Once a name is not found the pointer stays null through the remaining names, so a
            // broken path yields null instead of a crash. An empty path yields the root itself.
            at = at ? at->FindChild(name) : nullptr;
        }
        return at;
    }

    eng::GameObject* m_Arena = nullptr;
    eng::GameObject* m_Lobby = nullptr;
};

TEST_F(ArenaTest, ScenerySitsInsideItsBoxAndOffersNoHighFooting) {
    const eng::Bounds box{ArenaLayout::k_BoundsCenter, ArenaLayout::k_BoundsSize * 0.5f};
    const auto renderers = m_Arena->GetComponentsInChildren<eng::MeshRenderer>();
    // With no renderers the loop below would check nothing.
    ASSERT_FALSE(renderers.empty());
    int floorFaces = 0;
    for (eng::MeshRenderer* renderer : renderers) {
        const eng::Mesh* mesh = renderer->DrawMesh();
        ASSERT_NE(mesh, nullptr);
        const eng::Transform& t = renderer->GetTransform();
        for (const Vec3& v : mesh->Vertices()) {
            const Vec3 w = t.TransformPoint(v);
            ASSERT_TRUE(box.Contains(w)) << w.x << " " << w.y << " " << w.z;
        }
        // A face that one could stand on (within 45 degrees of level) lies at most 1.5 m up.
        for (int s = 0; s < mesh->SubMeshCount(); ++s) {
            const auto& idx = mesh->GetSubMesh(s).indices;
            for (size_t i = 0; i < idx.size(); i += 3) {
                const Vec3 a = t.TransformPoint(mesh->Vertices()[idx[i]]);
                const Vec3 b = t.TransformPoint(mesh->Vertices()[idx[i + 1]]);
                const Vec3 c = t.TransformPoint(mesh->Vertices()[idx[i + 2]]);
                // The winding gives the normal its side: corners (0,0,0), (0,0,1), (1,0,0) give
                // (0,1,0), a top. Undersides come out with a negative y and are passed over on the
                // next line.
                const Vec3 n = eng::Normalized(eng::Cross(b - a, c - a));
                if (n.y <= std::sqrt(0.5f)) continue;
                // The highest corner counts, so a sloping face passes only if the whole of it lies
                // under the limit.
                const float top = std::max({a.y, b.y, c.y});
                EXPECT_LE(top, ArenaLayout::k_MaxStandHeight + 1e-4f) << "a level face at " << top << " m";
                // Only faces whose first corner is more than 10 m out along x are counted, so
                // level ground near the middle alone does not satisfy the check after the loop.
                if (top <= ArenaLayout::k_FloorY + 1e-4f && std::fabs(a.x) > 10.0f) ++floorFaces;
            }
        }
    }
    EXPECT_GT(floorFaces, 0) << "the paving's top should be at the floor";
}

TEST_F(ArenaTest, SpawnPointsStandOnTheOpenFloorFacingTheMiddle) {
    struct Kind {
        const char* name;
        int count;
    };
    std::vector<Vec3> taken;
    for (const Kind& kind : {Kind{"PlayerSpawn", 8}, Kind{"DummySpawn", 2}}) {
        for (int i = 0; i < kind.count; ++i) {
            eng::Transform* spawn = Find(*m_Arena, {"SpawnPoints", fmt::format("{} {}", kind.name, i)});
            ASSERT_NE(spawn, nullptr) << kind.name << " " << i;
            const Vec3 p = spawn->Position();
            SCOPED_TRACE(testing::Message() << kind.name << " " << i);
            EXPECT_NEAR(p.y, ArenaLayout::k_FloorY, 1e-5f);
            // The larger of |x| and |z| measures against a square room: a spawn at (3, -9) counts
            // as 9 m out, and must keep 2 m from the walls' inner faces.
            EXPECT_LT(std::max(std::fabs(p.x), std::fabs(p.z)), ArenaLayout::k_InnerHalf - 2.0f);
            // Clear of every piece of cover by at least a body's width.
            for (const ArenaLayout::Cover& c : ArenaLayout::CoverPieces()) {
                // Half the footprint's diagonal is the radius of a circle that holds the piece
                // however it is turned. A footprint of 2 by 1.5 m gives 1.25 m, and with the
                // body's 0.6 m a reach of 1.85 m.
                const float reach = 0.5f * std::hypot(c.size.x, c.size.z) + 0.6f;
                EXPECT_GT(std::hypot(p.x - c.center.x, p.z - c.center.z), reach)
                    << "cover at " << c.center.x << ", " << c.center.z;
            }
            // The list spans both kinds, so a dummy keeps its distance from the players' points
            // too. The point joins the list only afterwards, or it would be compared with itself.
            for (const Vec3& other : taken) EXPECT_GT(eng::Distance(p, other), 3.0f);
            taken.push_back(p);
            // Looking at the middle: the forward axis points at the origin in the horizontal plane.
            const Vec3 forward = spawn->Forward();
            const Vec3 toMiddle = eng::Normalized(Vec3(-p.x, 0.0f, -p.z));
            // A dot product of 0.999 allows about 2.6 degrees of error.
            EXPECT_GT(eng::Dot(forward, toMiddle), 0.999f);
            EXPECT_NEAR(forward.y, 0.0f, 1e-5f);
        }
    }
    EXPECT_EQ(Find(*m_Arena, {"SpawnPoints", "PlayerSpawn 8"}), nullptr);
}

TEST_F(ArenaTest, BraziersBurnAboveTheirBowls) {
    for (int i = 0; i < 4; ++i) {
        eng::Transform* brazier = Find(*m_Arena, {"Braziers", fmt::format("Brazier {}", i)});
        ASSERT_NE(brazier, nullptr) << i;
        const BrazierFire* fire = brazier->Object().GetComponent<BrazierFire>();
        ASSERT_NE(fire, nullptr) << i;
        EXPECT_NE(fire->flameMaterial, nullptr);
        EXPECT_GT(fire->lightRange, 3.0f);
        EXPECT_GT(fire->lightIntensity, 0.0f);
        EXPECT_GT(brazier->Position().y, 0.8f);
    }
}

TEST_F(ArenaTest, LobbyStandsApartWithItsMarkersInsideItsWalls) {
    const Vec3 origin = m_Lobby->GetTransform().Position();
    const Vec3 arenaHalf = ArenaLayout::k_BoundsSize * 0.5f;
    const float wall = LobbyLayout::k_WallInner;
    for (eng::MeshRenderer* renderer : m_Lobby->GetComponentsInChildren<eng::MeshRenderer>()) {
        const eng::Bounds b = renderer->WorldBounds();
        // The boxes overlap only if they do so along both x and z. With centres 30 m apart and
        // half sizes of 10 and 15 m, 30 < 25 is false and the rooms are apart. Height is ignored,
        // so a lobby stacked above the arena would fail.
        const bool overlaps = std::fabs(b.center.x - ArenaLayout::k_BoundsCenter.x) < b.extents.x + arenaHalf.x &&
                              std::fabs(b.center.z - ArenaLayout::k_BoundsCenter.z) < b.extents.z + arenaHalf.z;
        EXPECT_FALSE(overlaps);
        // The walls' inner faces stand at the room's half size: nothing of the room reaches past
        // its outer faces.
        EXPECT_LE(b.extents.x, wall + LobbyLayout::k_WallThickness + 1e-3f);
    }
    for (const char* name : {"Start", "Onboarding", "LobbyBoards", "DisplayWeapons", "TrainingDummy"}) {
        eng::Transform* marker = m_Lobby->GetTransform().FindChild(name);
        ASSERT_NE(marker, nullptr) << name;
        // Subtracting the origin gives room coordinates only while the lobby's root is neither
        // turned nor scaled.
        const Vec3 local = marker->Position() - origin;
        EXPECT_LT(std::max(std::fabs(local.x), std::fabs(local.z)), wall - 0.2f) << name;
    }
    // The dummy stands where the screenshot tool's default view looks, facing the start.
    eng::Transform* dummy = m_Lobby->GetTransform().FindChild("TrainingDummy");
    // ContentRenderTest aims its lobby shot at this same spot, 0.8 m higher, so moving the dummy
    // concerns both tests.
    EXPECT_NEAR(eng::Distance(dummy->Position() - origin, Vec3(-3.0f, 0.0f, 1.6f)), 0.0f, 1e-5f);
    const Vec3 toStart = eng::Normalized(LobbyLayout::k_Start - LobbyLayout::k_Dummy);
    EXPECT_GT(eng::Dot(dummy->Forward(), toStart), 0.999f);
}

}  // namespace
}  // namespace qm

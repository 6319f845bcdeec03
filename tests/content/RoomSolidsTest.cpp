// The rooms' solid parts and the lobby's loose stores in a real physics world, and the props'
// bodies against their drawn models.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

#include "content/items/ContentTemplates.h"
#include "content/world/Arena.h"
#include "content/world/Lobby.h"
#include "engine/physics/Colliders.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Application.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Template.h"
#include "engine/system/ProcessState.h"
#include "engine/system/Time.h"
#include "game/core/Layers.h"
#include "game/phys/PhysMats.h"
#include "game/phys/PhysProp.h"

namespace qm {
namespace {

using eng::Vec3;

// Serves both as the fixed step given to Time and as the frame length given to StepFrame, so one
// stepped frame covers one fixed step and 90 of them make one second.
constexpr float k_Frame = 1.0f / 90.0f;  // s

// Builds the arena and the lobby into a running application with a physics world. There is no
// SetUp: each test calls Start itself, because only the test knows whether it wants a client or a
// dedicated server. TearDown runs even when an ASSERT ends a test early, so the next test doesn't
// inherit the application.
class RoomSolidsTest : public ::testing::Test {
protected:
    // The order matters. The reset comes before anything is configured, the arguments are in place
    // before StartUp so that the application starts in the chosen role, and the physics world
    // exists before the rooms are built.
    void Start(bool server) {
        eng::ResetProcessState();
        if (server) eng::SetProcessArguments({"quillmarch", "-server"});
        eng::Time::SetFixedStep(k_Frame);
        eng::Application::StartUp();
        eng::PhysicsWorld::Require();
        Layers::ApplyCollisionMatrix();
        // Tests dereference both rooms as soon as Start returns, so they count on Load having run
        // this callback by then.
        eng::Scene::Load([this] {
            m_Arena = &BuildArena();
            m_Lobby = &BuildLobby();
        });
    }
    void TearDown() override {
        eng::Application::ShutDown();
        eng::ResetProcessState();
    }

    // A helper that returns a value can't use ASSERT, so a miss is recorded as a failure and the
    // caller goes on with a default hit.
    static eng::RaycastHit Down(Vec3 from) {
        const auto hit = eng::Physics::Raycast(from, Vec3(0.0f, -1.0f, 0.0f), 20.0f);
        EXPECT_TRUE(hit.has_value());
        return hit.value_or(eng::RaycastHit{});
    }

    // Counts by object name, so two objects called "Plank" give one entry with the value 2, and a
    // kind that is absent has no entry at all.
    std::map<std::string, int> LobbyProps() const {
        std::map<std::string, int> found;
        for (PhysProp* prop : m_Lobby->GetComponentsInChildren<PhysProp>()) ++found[prop->Object().Name()];
        return found;
    }

    // Both are null until Start has run. They point at objects the scene holds, and the fixture
    // never deletes them.
    eng::GameObject* m_Arena = nullptr;
    eng::GameObject* m_Lobby = nullptr;
};

TEST_F(RoomSolidsTest, TheRoomsAreSolidWoodAndStoneOnTheWorldLayer) {
    Start(false);
    for (eng::GameObject* room : {m_Arena, m_Lobby}) {
        const std::vector<eng::Collider*> colliders =
            room->GetTransform().FindChild("Colliders")->Object().GetComponentsInChildren<eng::Collider>();
        // The count also keeps the loop below from passing without having checked a single
        // collider.
        EXPECT_GT(colliders.size(), 20u) << room->Name();
        EXPECT_TRUE(room->GetTransform().FindChild("Scenery")->Object().ActiveInHierarchy()) << room->Name();
        for (const eng::Collider* collider : colliders) {
            EXPECT_EQ(collider->Object().Layer(), Layers::Default) << collider->Object().Name();
            ASSERT_TRUE(collider->SharedMaterial()) << collider->Object().Name();
            const std::string& name = collider->SharedMaterial()->name;
            const PhysMat made = PhysMats::Of(collider);
            // The surface looked up from the collider and the name of its material must agree.
            // Anything that isn't Wood has to be named as stone, so a third kind of surface would
            // fail here.
            EXPECT_NE(name.find(made == PhysMat::Wood ? "Wood" : "Stone"), std::string::npos) << name;
        }
    }
    struct Probe {
        Vec3 from;
        Vec3 direction;
        float distance;  // m to the surface
        PhysMat surface;
    };
    const Vec3 lobby = LobbyLayout::k_Position;
    // Arena probes use world coordinates: the gate is met at z = 10 + 5.28 = 15.28 and the pier at
    // x = 10 + 5.05 = 15.05. Lobby probes are offsets from its position, so they follow the lobby
    // if it is moved.
    const Probe probes[] = {
        {Vec3(3.0f, 2.0f, 3.0f), Vec3(0.0f, -1.0f, 0.0f), 2.0f, PhysMat::Stone},          // arena paving
        {Vec3(0.0f, 1.0f, 10.0f), Vec3(0.0f, 0.0f, 1.0f), 5.28f, PhysMat::Wood},          // the gate
        {Vec3(10.0f, 1.0f, 0.0f), Vec3(1.0f, 0.0f, 0.0f), 5.05f, PhysMat::Stone},         // a pier
        {lobby + Vec3(0.0f, 2.0f, 0.0f), Vec3(0.0f, -1.0f, 0.0f), 2.0f, PhysMat::Wood},   // lobby planks
        {lobby + Vec3(0.0f, 1.5f, 0.0f), Vec3(1.0f, 0.0f, 0.0f), 5.05f, PhysMat::Stone},  // lobby wall
    };
    for (const Probe& p : probes) {
        // The 20 m reach is well past the longest expected distance, so a displaced surface
        // usually shows up as a wrong distance instead of a miss.
        const auto hit = eng::Physics::Raycast(p.from, p.direction, 20.0f);
        ASSERT_TRUE(hit.has_value()) << p.from.x << " " << p.from.z;
        EXPECT_NEAR(hit->distance, p.distance, 0.01f) << p.from.x << " " << p.from.z;
        EXPECT_EQ(PhysMats::Of(hit->collider), p.surface) << hit->collider->Object().Name();
    }
}

TEST_F(RoomSolidsTest, TheLobbysStoresRestOnItsFloor) {
    Start(false);
    const std::map<std::string, int> props = LobbyProps();
    // Comparing whole maps catches an extra kind of prop as well as a missing one.
    EXPECT_EQ(props, (std::map<std::string, int>{{"Barrel", 1}, {"Bucket", 1}, {"Crate", 1}, {"Plank", 2}}));
    std::vector<std::pair<PhysProp*, Vec3>> start;
    for (PhysProp* prop : m_Lobby->GetComponentsInChildren<PhysProp>()) {
        // Positions are taken before the first frame is stepped, so settling during the run counts
        // as movement.
        start.emplace_back(prop, prop->GetTransform().Position());
    }
    // One simulated second. At ordinary gravity a prop left hanging would fall the permitted 2 cm
    // within about six frames.
    for (int i = 0; i < 90; ++i) eng::Application::StepFrame(k_Frame);
    for (const auto& [prop, at] : start) {
        EXPECT_LT(eng::Distance(prop->GetTransform().Position(), at), 0.02f) << prop->Object().Name();
        EXPECT_FALSE(prop->Broken());
    }
}

TEST_F(RoomSolidsTest, PropCollidersSitFlushOnTheirModels) {
    Start(false);
    for (std::string_view name : {templates::k_Crate, templates::k_Plank, templates::k_Barrel, templates::k_Bucket}) {
        eng::GameObject* prop = eng::Templates::Peek(name);
        ASSERT_NE(prop, nullptr) << name;
        const PhysProp* behaviour = prop->GetComponent<PhysProp>();
        ASSERT_NE(behaviour, nullptr) << name;
        EXPECT_EQ(prop->Layer(), Layers::Prop);
        ASSERT_NE(prop->GetComponent<eng::Rigidbody>(), nullptr);
        // The mesh's bounds and the collider's extents are compared as they stand, with no
        // transform applied, so the model must share the prop's own axes, origin and scale.
        const eng::Bounds model = prop->GetComponentInChildren<eng::MeshFilter>(true)->GetMesh()->GetBounds();
        // The limits start inside out so that the first hull point replaces both. A hull without
        // points would keep them and fail the comparison.
        Vec3 lo(1e9f), hi(-1e9f);
        if (const auto* box = prop->GetComponent<eng::BoxCollider>()) {
            lo = box->Center() - box->Size() * 0.5f;
            hi = box->Center() + box->Size() * 0.5f;
        } else {
            const auto* hull = prop->GetComponent<eng::ConvexCollider>();
            ASSERT_NE(hull, nullptr) << name;
            for (const Vec3& p : hull->Points()) {
                for (int axis = 0; axis < 3; ++axis) {
                    lo[axis] = std::min(lo[axis], p[axis]);
                    hi[axis] = std::max(hi[axis], p[axis]);
                }
            }
        }
        // Hoops and corner plates stand a little proud; the bucket's thin bail reaches out to the
        // sides and rises above, and is left to pass through things.
        for (int axis = 0; axis < 3; ++axis) {
            if (axis == 0 && name == templates::k_Bucket) continue;
            EXPECT_NEAR(lo[axis], model.Min()[axis], 0.012f) << name << " axis " << axis;
            // The bucket is thus checked at its bottom and at both ends of z, three checks where
            // the other props get six.
            if (axis != 1 || name != templates::k_Bucket) {
                EXPECT_NEAR(hi[axis], model.Max()[axis], 0.012f) << name << " axis " << axis;
            }
        }
    }
    const float crate = eng::Templates::Peek(templates::k_Crate)->GetComponent<PhysProp>()->mass;
    EXPECT_GE(crate, 6.0f);
    EXPECT_LE(crate, 14.0f);
}

TEST_F(RoomSolidsTest, ADedicatedServerHasTheSolidsButNoPropBehaviourNorScenery) {
    Start(true);
    EXPECT_NE(m_Lobby->GetTransform().FindChild("Colliders"), nullptr);
    EXPECT_NE(m_Arena->GetTransform().FindChild("Colliders"), nullptr);
    for (eng::GameObject* room : {m_Arena, m_Lobby}) {
        // The scenery object still exists on a server and is merely inactive, unlike in the client
        // test, where it must be active.
        EXPECT_FALSE(room->GetTransform().FindChild("Scenery")->Object().ActiveInHierarchy())
            << room->Name() << ": nobody looks at a server's walls";
    }
    const eng::RaycastHit floor = Down(LobbyLayout::k_Position + Vec3(0.0f, 2.0f, 0.0f));
    EXPECT_NEAR(floor.distance, 2.0f, 0.01f);
    const std::vector<PhysProp*> props = m_Lobby->GetComponentsInChildren<PhysProp>();
    // The same five props a client gets: a barrel, a bucket, a crate and two planks. The search
    // has to find disabled components too, since the loop expects each one to be disabled.
    EXPECT_EQ(props.size(), 5u);
    for (const PhysProp* prop : props) {
        EXPECT_FALSE(prop->Enabled());
        EXPECT_NE(prop->GetComponent<eng::Rigidbody>(), nullptr) << "the server's physics still moves it";
    }
}

}  // namespace
}  // namespace qm

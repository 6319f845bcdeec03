/*
 * SetUp brings up a default config, the running application and physics, then lays the floor and
 * gore hub on top; a test derived from it then spawns its subject and calls Step to let the scene
 * play out before it takes a picture.
 */
#pragma once
// A daylit stone floor on the world layer with the game's own gore hub and physics, for pictures
// of blood, wounds and bodies as the game draws them. Header-only.

#include "content/art/ContentMaterials.h"
#include "content/art/ShapeBuilder.h"
#include "content/gore/GoreHub.h"
#include "content/world/Sky.h"
#include "engine/physics/Colliders.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/RenderFixture.h"
#include "engine/scene/Application.h"
#include "engine/scene/GameObject.h"
#include "engine/system/Time.h"
#include "game/config/GameConfig.h"
#include "game/core/Layers.h"
#include "game/gore/GoreFX.h"

namespace qm::test {

class GoreStage : public eng::test::RenderTest {
protected:
    // Also the fixed physics step set in SetUp, so each stepped frame carries one physics step.
    static constexpr float k_Frame = 1.0f / 90.0f;  // s

    void SetUp() override {
        RenderTest::SetUp();
        GameConfig::SetInstance(GameConfig::CreateDefault());
        GoreFX::LocalGoreEnabled = true;
        eng::Time::SetFixedStep(k_Frame);
        eng::Application::StartUp();
        eng::PhysicsWorld::Require();
        Layers::ApplyCollisionMatrix();
        BuildDaylight();
        eng::GameObject& floor = eng::GameObject::Create("Floor");
        // Half the 0.2 m thickness below zero: -0.1 + 0.1 puts the walking surface at y = 0, for
        // the collider and the drawn slab alike.
        floor.GetTransform().SetPosition({0.0f, -0.1f, 0.0f});
        floor.AddComponent<eng::BoxCollider>().SetSize({12.0f, 0.2f, 12.0f});
        ShapeBuilder slab(1);
        slab.Box(0, Placement{}, {12.0f, 0.2f, 12.0f});
        floor.AddComponent<eng::MeshFilter>(slab.ToMesh("Floor"));
        floor.AddComponent<eng::MeshRenderer>(ContentMaterials::Get().stone);
        BuildGoreHub();
    }
    void TearDown() override {
        // Reverse order of SetUp: the application goes down while the base fixture still stands.
        eng::Application::ShutDown();
        RenderTest::TearDown();
    }
    static void Step(int frames) {
        for (int i = 0; i < frames; ++i) eng::Application::StepFrame(k_Frame);
    }
};

}  // namespace qm::test

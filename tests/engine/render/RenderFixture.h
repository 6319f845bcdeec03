#pragma once
// A surfaceless graphics context for each pixel test, small render targets, and the few meshes the
// tests draw. Pictures are read only where a test looks at them.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/math/Scalar.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"
#include "engine/scene/GameObject.h"
#include "engine/system/ProcessState.h"

namespace eng::test {

class RenderTest : public ::testing::Test {
public:
    void SetUp() override {
        ResetProcessState();
        WindowSettings settings;
        settings.allowWindow = false;
        settings.width = 32;
        settings.height = 32;
        m_System = std::make_unique<RenderSystem>(settings);
        ASSERT_TRUE(m_System->Ready());
        RenderSettings::Current().msaaSamples = 1;
    }
    void TearDown() override {
        ResetProcessState();
        m_System.reset();
    }

    // A camera at `position` looking along +z into a target of size x size, clearing to black,
    // without tone mapping so that unlit colours come back as given.
    Camera& MakeCamera(Vec3 position = {0.0f, 0.0f, -5.0f}, int size = 32) {
        GameObject& object = GameObject::Create("Camera");
        object.GetTransform().SetPosition(position);
        Camera& camera = object.AddComponent<Camera>();
        camera.SetTarget(RenderTarget::Create(size, size));
        camera.SetClear(ClearMode::SolidColor);
        camera.SetBackgroundColor(Color::Black());
        camera.SetPostProcessing(false);
        camera.SetEnabled(false);  // draws only when a test asks
        return camera;
    }

    // An object drawing `mesh` with `material` at `position`.
    static MeshRenderer& MakeObject(const std::string& name, std::shared_ptr<Mesh> mesh,
                                    std::shared_ptr<Material> material, Vec3 position = Vec3(0.0f)) {
        GameObject& object = GameObject::Create(name);
        object.GetTransform().SetPosition(position);
        object.AddComponent<MeshFilter>(std::move(mesh));
        return object.AddComponent<MeshRenderer>(std::move(material));
    }

    static std::shared_ptr<Material> Unlit(Color color) {
        auto material = Material::Create("Unlit");
        material->SetColor("_BaseColor", color);
        return material;
    }

    // A square of side `size` in the xy plane facing -z (towards a camera behind it on -z).
    static std::shared_ptr<Mesh> Quad(float size = 1.0f, bool flipped = false);
    // A cube of side `size` centred on the origin, faces outward.
    static std::shared_ptr<Mesh> Cube(float size = 1.0f);

    static Image Draw(Camera& camera) {
        EXPECT_TRUE(camera.Render());
        return camera.ReadPixels();
    }

    std::unique_ptr<RenderSystem> m_System;
};

}  // namespace eng::test

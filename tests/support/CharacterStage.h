/*
 * Sets up a renderer without a window and a small scene, then turns camera views into images. The
 * constructor resets the process state, starts the render system and only then creates the sun and
 * the camera. Callers check Ready first, aim with Look and take the picture with Shoot. The scene
 * lives in process-wide state, so the destructor resets that as well.
 */
#pragma once
// A small lit stage for pictures of the characters: a floor, a sun, sky light and one camera that
// renders into a picture. Pictures are kept in QM_TEST_PICTURES when it is set.

#include <memory>
#include <string>

#include "engine/math/Rotation.h"
#include "engine/math/Vector.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/scene/Application.h"
#include "engine/scene/GameObject.h"
#include "engine/system/ProcessState.h"

namespace qm::test {

class CharacterStage {
public:
    CharacterStage(int width, int height) : m_Width(width), m_Height(height) {
        eng::ResetProcessState();
        eng::WindowSettings window;
        window.allowWindow = false;
        window.width = width;
        window.height = height;
        m_System = std::make_unique<eng::RenderSystem>(window);
        // Without a working renderer the constructor stops here: Ready stays false and m_Eye and
        // m_Camera stay null, so Look, Shoot and Camera must not be called.
        if (!m_System->Ready()) return;
        eng::RenderSettings& look = eng::RenderSettings::Current();
        look.msaaSamples = 1;
        look.ambientSky = {0.42f, 0.44f, 0.5f, 1.0f};
        look.ambientGround = {0.22f, 0.2f, 0.18f, 1.0f};
        eng::Application::StartUp();
        eng::GameObject& sun = eng::GameObject::Create("Sun");
        sun.GetTransform().SetRotation(eng::Euler(40.0f, 160.0f, 0.0f));
        eng::Light& light = sun.AddComponent<eng::Light>(eng::LightType::Directional);
        light.SetColor({1.0f, 0.96f, 0.9f, 1.0f});
        eng::GameObject& eye = eng::GameObject::Create("Camera");
        m_Eye = &eye.GetTransform();
        m_Camera = &eye.AddComponent<eng::Camera>();
        m_Camera->SetTarget(eng::RenderTarget::Create(width, height));
        m_Camera->SetClear(eng::ClearMode::SolidColor);
        m_Camera->SetBackgroundColor({0.3f, 0.33f, 0.38f, 1.0f});
        // The camera is left disabled because Shoot calls Render itself, after the frame step.
        m_Camera->SetEnabled(false);
        m_Ready = true;
    }
    ~CharacterStage() {
        // The reset comes before the render system goes, so the scene is not left to outlive its
        // renderer.
        eng::ResetProcessState();
        m_System.reset();
    }

    bool Ready() const { return m_Ready; }
    eng::Camera& Camera() { return *m_Camera; }

    // Looks from `from` at `at`, with a field of view in degrees.
    void Look(eng::Vec3 from, eng::Vec3 at, float fov) {
        // The two points must differ, because their difference is the viewing direction.
        m_Eye->SetPosition(from);
        m_Eye->SetRotation(eng::LookRotation(at - from, eng::k_Up));
        m_Camera->SetFieldOfView(fov);
        // Anything nearer than 0.02 or farther than 20 units from the camera is cut from the
        // picture.
        m_Camera->SetClipPlanes(0.02f, 20.0f);
    }

    // Each call moves the application on by one frame of 1/90 s, so two shots in a row show
    // moments one frame apart. The image is returned whether or not it is also written to disk.
    eng::Image Shoot(const std::string& name) {
        eng::Application::StepFrame(1.0 / 90.0);
        m_Camera->Render();
        eng::Image image = m_Camera->ReadPixels();
        // An empty variable counts as unset. With the folder "out" and the name "front", the
        // picture goes to out/front.png.
        if (const char* folder = std::getenv("QM_TEST_PICTURES"); folder && *folder) {
            std::filesystem::create_directories(folder);
            image.WritePng(std::filesystem::path(folder) / (name + ".png"));
        }
        return image;
    }

private:
    int m_Width;
    int m_Height;
    std::unique_ptr<eng::RenderSystem> m_System;
    eng::Transform* m_Eye = nullptr;
    eng::Camera* m_Camera = nullptr;
    bool m_Ready = false;
};

}  // namespace qm::test

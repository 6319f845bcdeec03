#pragma once
// A head camera as the rig's template authors it (the blackout, the vitals overlay and their
// texts), on an object with the listener, driven by the frame loop on a simulated clock. With
// `draws`, a surfaceless graphics context and a small render target, so pictures can be read.

#include <gtest/gtest.h>

#include "content/HeadEffects.h"
#include "engine/audio/AudioListener.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Texture.h"
#include "engine/scene/Application.h"
#include "engine/scene/GameObject.h"
#include "engine/system/ProcessState.h"
#include "engine/system/Time.h"
#include "game/player/DeathBlackout.h"
#include "game/player/VitalsFx.h"

namespace qm::test {

inline constexpr double k_HeadFrame = 0.05;  // s of simulated time per frame
inline constexpr int k_HeadPixels = 32;      // px on a side of the head camera's target

class HeadTest : public ::testing::Test {
protected:
    void StartHead(bool draws) {
        eng::ResetProcessState();
        if (draws) {
            eng::WindowSettings window;
            window.allowWindow = false;
            window.width = k_HeadPixels;
            window.height = k_HeadPixels;
            ASSERT_NE(eng::RenderSystem::Install(window), nullptr);
            eng::RenderSettings::Current().msaaSamples = 1;
        }
        eng::Application::StartUp();
        eng::GameObject& head = eng::GameObject::Create("Head");
        m_Camera = &head.AddComponent<eng::Camera>();
        m_Camera->SetClipPlanes(0.02f, 50.0f);
        m_Camera->SetClear(eng::ClearMode::Sky);
        m_Camera->SetPostProcessing(true);
        m_Camera->SetEnabled(false);  // draws only when a test asks
        if (draws) m_Camera->SetTarget(eng::RenderTarget::Create(k_HeadPixels, k_HeadPixels));
        head.AddComponent<eng::AudioListener>();
        BuildHeadEffects(head);
        m_Blackout = head.GetComponent<DeathBlackout>();
        m_Vitals = head.GetComponent<VitalsFx>();
        Step();
    }
    void TearDown() override {
        if (eng::Application::Running()) eng::Application::ShutDown();
        eng::ResetProcessState();
    }

    static void Step(int frames = 1, double dt = k_HeadFrame) {
        for (int i = 0; i < frames; ++i) eng::Application::StepFrame(dt);
    }
    // Frames until `seconds` of unscaled time have passed since `from`.
    static void StepUntil(double from, double seconds) {
        while (eng::Time::UnscaledNow() - from < seconds - 1e-6) Step();
    }

    eng::Image Draw() {
        EXPECT_TRUE(m_Camera->Render());
        return m_Camera->ReadPixels();
    }

    eng::Camera* m_Camera = nullptr;
    DeathBlackout* m_Blackout = nullptr;
    VitalsFx* m_Vitals = nullptr;
};

}  // namespace qm::test

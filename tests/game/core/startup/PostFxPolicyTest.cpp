/*
 * Builds a scene with two directional lights and a camera that carries the policy, then checks
 * what the policy changes. On a desktop the picture stays as it was set. The mobile settings are
 * then applied by a direct call, so they can be tested on a machine that would not choose them by
 * itself.
 */
#include "game/core/startup/PostFxPolicy.h"

#include <gtest/gtest.h>

#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/system/ProcessState.h"

namespace qm {
namespace {

class PostFxPolicyTest : public ::testing::Test {
protected:
    void SetUp() override { eng::ResetProcessState(); }
    void TearDown() override { eng::ResetProcessState(); }

    // A sun, a dimmer second directional light and a camera carrying the policy.
    void Build() {
        // The pointers are filled in by the callback, so tests may use them only after Build.
        eng::Scene::Load([this] {
            m_Sun = &eng::GameObject::Create("Sun").AddComponent<eng::Light>(eng::LightType::Directional);
            m_Sun->SetIntensity(2.0f);
            m_Fill = &eng::GameObject::Create("Fill").AddComponent<eng::Light>(eng::LightType::Directional);
            m_Fill->SetIntensity(0.5f);
            eng::GameObject& head = eng::GameObject::Create("Head");
            m_Camera = &head.AddComponent<eng::Camera>();
            // Switched on first, so finding it off later shows that the policy did it.
            m_Camera->SetPostProcessing(true);
            m_Policy = &head.AddComponent<PostFxPolicy>();
        });
    }

    eng::Light* m_Sun = nullptr;
    eng::Light* m_Fill = nullptr;
    eng::Camera* m_Camera = nullptr;
    PostFxPolicy* m_Policy = nullptr;
};

TEST_F(PostFxPolicyTest, ADesktopKeepsItsPicture) {
    ASSERT_FALSE(PostFxPolicy::MobilePlatform());
    Build();
    EXPECT_TRUE(m_Camera->PostProcessing());
    EXPECT_FLOAT_EQ(m_Sun->Intensity(), 2.0f);
}

TEST_F(PostFxPolicyTest, AHeadsetLosesPostProcessingAndDimsTheSunOnly) {
    Build();
    m_Policy->ApplyMobilePolicy();
    EXPECT_FALSE(m_Camera->PostProcessing());
    // The sun goes from 2.0 to 1.44, while the fill light keeps its 0.5.
    EXPECT_FLOAT_EQ(m_Sun->Intensity(), 2.0f * 0.72f);
    EXPECT_FLOAT_EQ(m_Fill->Intensity(), 0.5f);
}

}  // namespace
}  // namespace qm

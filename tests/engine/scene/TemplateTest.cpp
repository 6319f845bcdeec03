/*
 * Builds a small sword from a registered builder, a root carrying a Hilt and a child carrying a
 * Blade, and checks the two ways of getting at it. Peeking must give one inactive object that is
 * kept outside the scene and gets no callbacks. Instantiating must run the builder afresh, and the
 * callbacks may come only once the builder has finished. The builder writes into the fixture's
 * journal and build counter, which the cases then read back.
 */
#include "engine/scene/Template.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "SceneFixture.h"
#include "engine/scene/Application.h"
#include "engine/system/Log.h"

namespace eng::test {
namespace {

using ::testing::ElementsAre;

struct Blade : Component {
    float length = 0.9f;  // m
};

// On creation it looks for the blade on its child: that only works once the whole object is built.
class Hilt : public Recorder {
public:
    using Recorder::Recorder;
    bool sawBlade = false;

protected:
    void OnCreate() override {
        Recorder::OnCreate();
        sawBlade = Object().GetComponentInChildren<Blade>() != nullptr;
    }
};

class TemplateTest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        // The builder captures the fixture, so it must not be run once the test object is gone.
        Templates::Register("sword", [this](GameObject& root) {
            ++m_Builds;
            root.AddComponent<Hilt>(m_Journal, "hilt");
            // The blade comes after the hilt on purpose: had OnCreate run inside
            // AddComponent<Hilt>, there would be no blade to find and sawBlade would stay false.
            GameObject& blade = GameObject::Create("blade", &root.GetTransform());
            blade.GetTransform().SetLocalPosition({0, 0, 0.5f});
            // Differs from the default of 0.9, so a reading of 1.1 shows that the builder's value
            // was kept.
            blade.AddComponent<Blade>().length = 1.1f;
        });
    }

    Journal m_Journal;
    int m_Builds = 0;
};

TEST_F(TemplateTest, PeekingReadsComponentsWithoutPlacingOrRunningAnything) {
    GameObject* held = Templates::Peek("sword");
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(Templates::Peek("sword"), held) << "built once and kept";
    EXPECT_EQ(m_Builds, 1);
    EXPECT_FALSE(held->ActiveInHierarchy());
    const auto blades = held->GetComponentsInChildren<Blade>(true);
    ASSERT_EQ(blades.size(), 1u);
    EXPECT_FLOAT_EQ(blades[0]->length, 1.1f);
    EXPECT_TRUE(Scene::Roots().empty()) << "nothing is placed in the scene";
    EXPECT_TRUE(Scene::FindAll<Blade>(true).empty());

    // Start-up and one frame give a template that was wrongly live the chance to write to the
    // journal.
    Application::StartUp();
    Application::StepFrame(0.02);
    EXPECT_TRUE(m_Journal.empty()) << "a held template never runs";

    EXPECT_EQ(Templates::Peek("shield"), nullptr);
    EXPECT_FALSE(Template{"shield"});
    EXPECT_TRUE(Template{"sword"});
}

TEST_F(TemplateTest, InstantiatingBuildsTheWholeObjectBeforeItsCallbacks) {
    Application::StartUp();
    GameObject& holster = GameObject::Create("holster");
    holster.GetTransform().SetPosition({5, 0, 0});
    GameObject* sword = Template{"sword"}.Instantiate({1, 2, 3}, Euler(0, 90, 0), &holster.GetTransform());
    ASSERT_NE(sword, nullptr);
    EXPECT_TRUE(sword->ActiveInHierarchy());
    // The match is exact: no frame has been stepped yet, so no start may be listed.
    EXPECT_THAT(m_Journal, ElementsAre("hilt:create", "hilt:enable"));
    EXPECT_TRUE(sword->GetComponent<Hilt>()->sawBlade);
    EXPECT_EQ(&sword->GetTransform().Parent()->Object(), &holster);
    // The pose given is a world pose: under a holster at x = 5 the sword still stands at x = 1.
    const Vec3 position = sword->GetTransform().Position();
    EXPECT_NEAR(position.x, 1, 1e-5f);
    EXPECT_NEAR(position.z, 3, 1e-5f);
    // The quarter turn about y takes +z to +x, so the blade's local z of 0.5 becomes 1 + 0.5 = 1.5
    // in world x.
    const Vec3 tip = sword->GetTransform().FindChild("blade")->Position();
    EXPECT_NEAR(tip.x, 1.5f, 1e-5f) << "the child follows the pose given";

    GameObject* second = Templates::Instantiate("sword", {}, Quat::Identity());
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, sword);
    EXPECT_EQ(m_Builds, 2);
    EXPECT_EQ(Scene::FindAll<Blade>().size(), 2u);
}

TEST_F(TemplateTest, UnknownOrEmptyTemplatesAreReported) {
    LogCapture log;
    EXPECT_EQ(Templates::Instantiate("axe", {}, Quat::Identity()), nullptr);
    EXPECT_TRUE(log.Contains("No template named 'axe'"));
    Templates::Register("nothing", TemplateBuilder());
    EXPECT_FALSE(Templates::Has("nothing"));
    // This builder adds no Hilt, so the missing Hilt below tells which of the two builders ran.
    Templates::Register("sword", [](GameObject& root) { root.AddComponent<Blade>(); });
    EXPECT_TRUE(log.Contains("registered again"));
    EXPECT_EQ(Templates::Peek("sword")->GetComponent<Hilt>(), nullptr) << "the new builder replaced the old";
}

}  // namespace
}  // namespace eng::test

// The capture pointer on the real rig with a scripted device, against a small tablet of two
// buttons: which button a ray finds, the trigger's press and release with its hysteresis, hands that
// may not point, the lobby figure's finger that points when there is one, and the text commands that
// aim the right beam by name.

#include "game/capture/CapturePointer.h"

#include <gtest/gtest.h>

#include "../player/RigFixture.h"
#include "content/AvatarBody.h"
#include "engine/math/Rotation.h"
#include "engine/physics/Colliders.h"
#include "engine/render/LineRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "game/capture/CaptureKit.h"
#include "game/player/AvatarView.h"
#include "game/ui/UiPoke.h"

namespace qm {
namespace {

constexpr eng::Vec3 k_ButtonSize{0.05f, 0.02f, 0.01f};
constexpr float k_ButtonsAt = 1.0f;  // m ahead of the player
constexpr float k_Height = 1.5f;     // m

class CapturePointerTest : public test::RigTest {
protected:
    void SetUp() override {
        RigTest::SetUp();
        CaptureController::SetInUse(false);
        m_Tablet = &eng::GameObject::Create("Tablet");
        m_Tablet->AddComponent<CaptureController>();
        m_A = &AddButton("Record", {-0.06f, k_Height, k_ButtonsAt});
        m_B = &AddButton("Photo", {0.06f, k_Height, k_ButtonsAt});
        eng::GameObject& holder = eng::GameObject::Create("Capture Camera");
        m_Pointer = &CapturePointer::Create(holder.GetTransform(), *m_Tablet, Rig(), "Hand");
    }
    void TearDown() override {
        CaptureServices::Shutdown();
        RigTest::TearDown();
    }

    // A button facing away from the player (its +Z along the world's +Z), as the tablet's are.
    eng::BoxCollider& AddButton(const char* name, eng::Vec3 at) {
        eng::GameObject& object = eng::GameObject::Create(name, &m_Tablet->GetTransform());
        object.GetTransform().SetPosition(at);
        eng::BoxCollider& box = object.AddComponent<eng::BoxCollider>();
        box.SetSize(k_ButtonSize);
        box.SetTrigger(true);
        object.AddComponent<CaptureButton>().action = CaptureAction::SwitchLens;
        return box;
    }

    // The right controller placed so that its fingertip sits at `tip`, pointing along +Z.
    void AimRight(eng::Vec3 tip) {
        Device().SetPose(eng::TrackedNode::RightHand, tip - UiPoke::k_TipOffset, eng::Quat::Identity());
    }
    void Trigger(float value) { Device().SetControl(eng::InputControl::RightTrigger, value); }
    static bool Held(const eng::BoxCollider& button) { return button.GetComponent<CaptureButton>()->Held(); }

    eng::GameObject* m_Tablet = nullptr;
    eng::BoxCollider* m_A = nullptr;
    eng::BoxCollider* m_B = nullptr;
    CapturePointer* m_Pointer = nullptr;
};

TEST_F(CapturePointerTest, ARayHitsNearButtonsGlancesPastCloseOnesAndIgnoresTheRest) {
    m_B->Object().SetActive(false);  // one button alone, so each miss is measured against it
    const float edge = -0.06f + 0.5f * k_ButtonSize.x;
    struct Case {
        float miss;  // m beyond the button's right edge
        bool hit;
        bool glance;
    };
    const Case cases[] = {{0.0f, true, false}, {0.01f, true, false}, {0.05f, false, true}, {0.25f, false, false}};
    for (const Case& c : cases) {
        const eng::Vec3 origin{edge + c.miss, k_Height, 0.5f};
        const CapturePointer::Found found = m_Pointer->FindButton(origin, {0.0f, 0.0f, 1.0f}, nullptr);
        EXPECT_EQ(found.button, c.hit ? m_A : nullptr) << c.miss;
        EXPECT_EQ(found.glance, c.glance) << c.miss;
        if (c.hit || c.glance) {
            // The beam ends just in front of the button's face, on the player's side.
            EXPECT_NEAR(found.point.z, k_ButtonsAt - 0.5f * k_ButtonSize.z - 0.003f, 1e-4f) << c.miss;
        }
    }
    // Turned to face the player, the same button is never found, even straight on.
    m_A->GetTransform().SetRotation(eng::AngleAxis(180.0f, eng::k_Up));
    EXPECT_EQ(m_Pointer->FindButton({-0.06f, k_Height, 0.5f}, {0.0f, 0.0f, 1.0f}, nullptr).button, nullptr);
    // Behind the ray's origin or beyond its reach nothing counts.
    m_A->GetTransform().SetRotation(eng::Quat::Identity());
    EXPECT_EQ(m_Pointer->FindButton({-0.06f, k_Height, 1.2f}, {0.0f, 0.0f, 1.0f}, nullptr).button, nullptr);
    EXPECT_EQ(m_Pointer->FindButton({-0.06f, k_Height, -2.5f}, {0.0f, 0.0f, 1.0f}, nullptr).button, nullptr);
}

TEST_F(CapturePointerTest, TiesGoToTheEarlierButtonAndTheStickyOneNeedsBeatingBySixMillimetres) {
    // Two buttons 1 cm apart, edge to edge: a ray between them misses each by a few millimetres.
    m_A->GetTransform().SetPosition({-0.03f, k_Height, k_ButtonsAt});
    m_B->GetTransform().SetPosition({0.03f, k_Height, k_ButtonsAt});
    Step();  // the physics takes the buttons' new places
    struct Case {
        float x;  // m, where the ray passes
        const eng::Collider* sticky;
        const eng::Collider* found;
    };
    const Case cases[] = {
        {0.0f, nullptr, m_A},  // 5 mm from each: the earlier in the list
        {0.0f, m_B, m_B},      // the sticky one keeps it
        {-0.002f, m_B, m_B},   // A is 4 mm nearer: not enough
        {-0.0045f, m_B, m_A},  // A is 9 mm nearer: it takes the beam
        {0.002f, m_A, m_A},
    };
    for (const Case& c : cases) {
        const CapturePointer::Found found = m_Pointer->FindButton({c.x, k_Height, 0.5f}, {0.0f, 0.0f, 1.0f}, c.sticky);
        EXPECT_EQ(found.button, c.found) << c.x;
    }
}

TEST_F(CapturePointerTest, TheTriggerPressesOnceWithHysteresisAndNeverPressesOnASweep) {
    AimRight({-0.06f, k_Height, 0.6f});
    Trigger(0.0f);
    Device().ClearPulses();
    Step();
    EXPECT_EQ(m_Pointer->BeamOf(Hand::Right).over.Get(), m_A);
    EXPECT_EQ(Device().Pulses().size(), 1u) << "a hover pulse";

    struct Frame {
        float trigger;
        bool held;
    };
    const Frame frames[] = {{0.6f, true}, {0.4f, true}, {0.36f, true}, {0.3f, false}, {0.5f, false}, {0.6f, true}};
    for (const Frame& frame : frames) {
        Trigger(frame.trigger);
        Step();
        EXPECT_EQ(Held(*m_A), frame.held) << frame.trigger;
        EXPECT_EQ(CaptureController::InUse(), frame.held) << frame.trigger;
    }
    // Let go, then sweep to the other button with the trigger held all the way.
    Trigger(0.0f);
    Step();
    AimRight({0.3f, k_Height, 0.6f});
    Step();
    Trigger(0.9f);
    Step();
    AimRight({0.06f, k_Height, 0.6f});
    Device().ClearPulses();
    Step(3);
    EXPECT_EQ(m_Pointer->BeamOf(Hand::Right).over.Get(), m_B);
    EXPECT_FALSE(Held(*m_B));
    EXPECT_FALSE(m_Pointer->AnyPressed());
    EXPECT_EQ(Device().Pulses().size(), 1u) << "only the hover pulse";
}

TEST_F(CapturePointerTest, ABusyHandOrAFingerCloseEnoughToTouchShowsNoBeamAndCannotPress) {
    AimRight({-0.06f, k_Height, 0.6f});
    Rig().SetHandUsable(Hand::Right, false);
    Trigger(1.0f);
    Step(2);
    const CapturePointer::Beam& beam = m_Pointer->BeamOf(Hand::Right);
    EXPECT_EQ(beam.over.Get(), nullptr);
    EXPECT_FALSE(Held(*m_A));
    EXPECT_LT(beam.touch->GetTransform().Position().y, CapturePointer::k_ParkedBelow) << "the probe is parked";
    EXPECT_FALSE(beam.line->Enabled());

    Rig().SetHandUsable(Hand::Right, true);
    Trigger(0.0f);
    // 4 cm in front of the face: the finger is close enough to touch, so the beam gives way.
    AimRight({-0.06f, k_Height, k_ButtonsAt - 0.5f * k_ButtonSize.z - 0.04f});
    Step();
    Trigger(1.0f);
    Step();
    EXPECT_EQ(beam.over.Get(), nullptr);
    EXPECT_FALSE(Held(*m_A));
    EXPECT_FALSE(beam.line->Enabled());
    EXPECT_GT(beam.touch->GetTransform().Position().y, CapturePointer::k_ParkedBelow) << "the probe rides the finger";
}

TEST_F(CapturePointerTest, InTheLobbyTheFiguresIndexFingerPointsAndTouchesInsteadOfTheController) {
    const AvatarView* made = nullptr;
    {
        // Built as the scene builds it, so the figure's body is in place when the figure wakes.
        const eng::Scene::Batch batch;
        made = BuildLobbyFigure(eng::GameObject::Create("Lobby")).GetComponent<AvatarView>();
    }
    const AvatarView& figure = *made;
    AimRight({-0.06f, k_Height, 0.6f});
    Step(3);
    eng::Vec3 tip, knuckle, along;
    ASSERT_TRUE(figure.IndexFinger(Hand::Right, tip, knuckle, along));
    const CapturePointer::Beam& beam = m_Pointer->BeamOf(Hand::Right);
    const eng::Vec3 standIn = UiPoke::Tip(Rig().rightController->GetTransform());
    // The posed finger is not where the controller's fingertip point would put it...
    ASSERT_GT(eng::Distance(tip, standIn), 0.005f);
    // ...and the touch probe rides the finger, the beam pointing along it.
    EXPECT_LT(eng::Distance(beam.touch->GetTransform().Position(), tip), 1e-4f);
    EXPECT_GT(eng::Dot(beam.dir, along), 0.999f);
    EXPECT_NE(m_Pointer->DebugCommand("state").find("Right: finger found True"), std::string::npos);
}

TEST_F(CapturePointerTest, DebugCommandsListAimPressAndReleaseByName) {
    m_B->Object().SetActive(false);
    EXPECT_EQ(m_Pointer->DebugCommand("list"), "2 buttons:\n  Record\n  (hidden) Photo");
    EXPECT_EQ(m_Pointer->DebugCommand("press:pho"), "no button named 'pho'") << "a hidden button is not aimed at";
    m_B->Object().SetActive(true);
    AimRight({0.4f, 1.0f, 0.2f});  // the real hand points nowhere near

    EXPECT_EQ(m_Pointer->DebugCommand("press:PHO"), "press Photo (in use: False)");
    Step();
    EXPECT_TRUE(Held(*m_B));
    EXPECT_EQ(m_Pointer->BeamOf(Hand::Right).pressed.Get(), m_B);
    EXPECT_EQ(m_Pointer->DebugCommand("release"), "released");
    Step();
    EXPECT_FALSE(Held(*m_B));
    EXPECT_EQ(m_Pointer->BeamOf(Hand::Right).over.Get(), m_B) << "the beam stays aimed";
    EXPECT_EQ(m_Pointer->DebugCommand("aim"), "aim Record (in use: False)") << "no part aims at the first button";
    EXPECT_EQ(m_Pointer->DebugCommand("off"), "off");
    Step();
    EXPECT_EQ(m_Pointer->BeamOf(Hand::Right).over.Get(), nullptr);
}

TEST_F(CapturePointerTest, APressedButtonThatGoesAwayFreesTheOneAtATimeFlag) {
    AimRight({-0.06f, k_Height, 0.6f});
    Trigger(1.0f);
    Step(2);
    ASSERT_TRUE(Held(*m_A));
    ASSERT_TRUE(CaptureController::InUse());
    m_A->Object().SetActive(false);
    Step();
    EXPECT_FALSE(m_Pointer->AnyPressed());
    EXPECT_FALSE(CaptureController::InUse());
    // A stale flag, with nothing held or touching, does not block the next press.
    m_A->Object().SetActive(true);
    Trigger(0.0f);
    Step();
    CaptureController::SetInUse(true);
    Trigger(1.0f);
    Step();
    EXPECT_TRUE(Held(*m_A));
}

}  // namespace
}  // namespace qm

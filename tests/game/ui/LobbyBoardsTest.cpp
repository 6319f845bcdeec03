// The lobby's settings board with a fed microphone and the real rig, a display weapon in a real
// physics world, and names drawn as they stand.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "../player/RigFixture.h"
#include "content/ui/UiKit.h"
#include "engine/audio/Microphone.h"
#include "engine/interaction/GrabInteractable.h"
#include "engine/interaction/GrabInteractor.h"
#include "engine/interaction/Locomotion.h"
#include "engine/physics/Colliders.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/RichText.h"
#include "engine/scene/Scene.h"
#include "engine/system/SettingsStore.h"
#include "game/ui/DisplayWeapon.h"
#include "game/ui/SettingsPanel.h"
#include "game/ui/TouchButton.h"
#include "game/ui/UiColors.h"
#include "game/ui/UiPanel.h"
#include "game/ui/WorldText.h"
#include "game/voice/VoiceSettings.h"
#include "support/AccountServiceProcess.h"

namespace qm {
namespace {

// Drives the settings board and the display weapon through the real rig, settings store and
// physics. The board's tests build a panel with stand-alone buttons and a bar, press them or feed
// sound samples, step the scene, and read the outcome from the panel, the rig and the voice
// settings. The weapon's tests raise grab events by hand and let simulated time decide whether it
// goes home. The remaining tests check pure rules without a fixture.
constexpr const char* k_Mic = "Board test microphone";

// Gives each test its own empty settings folder, so a turn or microphone switch stored by one test
// cannot change the starting values another relies on.
class SettingsBoardTest : public test::RigTest {
protected:
    void SetUp() override {
        ::setenv("XDG_CONFIG_HOME", m_Settings.Path().c_str(), 1);
        // The folder variable is already set at this point, so whatever looks up the settings
        // folder during the rig's set-up finds the temporary one.
        RigTest::SetUp();
        eng::Microphone::AddFedDevice(k_Mic);
    }
    void TearDown() override {
        // The rig goes down first, while the variable still points at the temporary folder.
        RigTest::TearDown();
        ::unsetenv("XDG_CONFIG_HOME");
    }

    // Builds the panel and hands it its parts inside one scene load. Callers expect it to be
    // recording already when this returns, provided the microphone is switched on.
    SettingsPanel& Board() {
        SettingsPanel* made = nullptr;
        eng::Scene::Load([&] {
            eng::GameObject& object = eng::GameObject::Create("Settings");
            m_Mic = &MakeButton(object, "", eng::Vec3(0.0f), ButtonLook::Tag);
            m_Turn = &MakeButton(object, "", eng::Vec3(0.0f), ButtonLook::Tag);
            m_Bar = &MakePanel(object, "Bar", {0.004f, 0.014f}, eng::Vec3(0.0f));
            SettingsPanel& panel = object.AddComponent<SettingsPanel>();
            panel.micButton = m_Mic;
            panel.turnButton = m_Turn;
            panel.micLevel = m_Bar;
            made = &panel;
        });
        return *made;
    }
    // Gives -1 when the rig has no snap turn, an angle no test expects, so a missing part fails
    // the comparison. The cast also passes over empty references.
    float RigTurn() {
        for (const auto& ref : Rig().locomotion) {
            if (auto* snap = dynamic_cast<eng::SnapTurn*>(ref.Get())) return snap->TurnAmount();
        }
        return -1.0f;
    }
    // A failed assertion leaves only this helper; the calling test is marked as failed but runs
    // on.
    static void Feed(float value, int samples) {
        const std::vector<float> block(static_cast<size_t>(samples), value);
        ASSERT_TRUE(eng::Microphone::Feed(k_Mic, block));
    }

    eng::test::TemporaryFolder m_Settings;
    TouchButton* m_Mic = nullptr;
    TouchButton* m_Turn = nullptr;
    UiPanel* m_Bar = nullptr;
};

TEST_F(SettingsBoardTest, SwitchingTheMicrophoneOffEndsTheBoardsOwnRecording) {
    ASSERT_TRUE(VoiceSettings::MicEnabled());
    SettingsPanel& board = Board();
    ASSERT_TRUE(board.Recording());
    // Panel and device are both checked before the press, so the false readings after it show a
    // real change in each.
    ASSERT_TRUE(eng::Microphone::IsRecording(k_Mic));
    m_Mic->Press();
    EXPECT_FALSE(VoiceSettings::MicEnabled());
    EXPECT_FALSE(board.Recording());
    EXPECT_FALSE(eng::Microphone::IsRecording(k_Mic));
}

TEST_F(SettingsBoardTest, TheMeterRisesAtOnceAndFallsOverAboutOneAndAQuarterSeconds) {
    SettingsPanel& board = Board();
    ASSERT_TRUE(board.Recording());
    Feed(0.1f, 2000);  // an RMS of 0.1: the meter's top
    Step();
    EXPECT_NEAR(board.Level(), 0.1f, 1e-4f);
    EXPECT_NEAR(m_Bar->size.x, board.meterWidth, 1e-4f);
    // Silence from now on: the bar sinks by 0.08 a second.
    float halfway = -1.0f;
    // The fall from 0.1 at 0.08 a second takes 1.25 s, and 130 frames of 0.01 s cover 1.3 s.
    for (int frame = 1; frame <= 130; ++frame) {
        Feed(0.0f, 480);
        Step(1, 0.01f);
        if (frame == 62) halfway = board.Level();
    }
    // After 62 frames the level should be 0.1 - 0.0496 = 0.0504. One frame lowers it by 0.0008, so
    // the tolerance allows about two frames of slack.
    EXPECT_NEAR(halfway, 0.1f - 0.08f * 0.62f, 0.002f);
    EXPECT_LE(SettingsPanel::MeterPosition(board.Level()), 0.0f);
    // An empty meter keeps a sliver of bar and does not shrink to zero width.
    EXPECT_NEAR(m_Bar->size.x, SettingsPanel::k_MinBarWidth, 1e-5f);
}

TEST_F(SettingsBoardTest, EnablingTheBoardKeepsTheFirstRunTurnUnlessOneIsStored) {
    Rig().SetTurnAngle(90.0f);  // as the first-run board sets it
    SettingsPanel& board = Board();
    EXPECT_FLOAT_EQ(RigTurn(), 90.0f);
    // Stepping from the rig's 90 would give 30, so reaching 60 shows that the panel goes by the
    // stored value.
    m_Turn->Press();  // nothing stored counts as 45: the next is 60
    EXPECT_FLOAT_EQ(RigTurn(), 60.0f);
    // The rig is turned behind the panel's back; enabling the panel again must put the stored 60
    // in place of this 30.
    Rig().SetTurnAngle(30.0f);
    board.SetEnabled(false);
    board.SetEnabled(true);
    EXPECT_FLOAT_EQ(RigTurn(), 60.0f);
    ASSERT_TRUE(eng::SettingsStore(eng::StoredSettings().File()).Has(SettingsPanel::KTurn));  // saved at once
}

TEST(SettingsBoardRules, TurnStepsSensitivityWordsAndMeterPlaces) {
    struct Turn {
        float from, to;
    };
    // The steps run 30, 45, 60, 90 and wrap round. An angle outside them, such as 50, goes to 30.
    for (const Turn& t : {Turn{45, 60}, Turn{60, 90}, Turn{90, 30}, Turn{30, 45}, Turn{50, 30}}) {
        EXPECT_FLOAT_EQ(SettingsPanel::NextTurn(t.from), t.to) << t.from;
    }
    EXPECT_EQ(SettingsPanel::SensitivityText(0.005f), "Very sensitive");
    EXPECT_EQ(SettingsPanel::SensitivityText(0.012f), "Normal");
    EXPECT_EQ(SettingsPanel::SensitivityText(0.02f), "Loud voice only");
    EXPECT_EQ(SettingsPanel::SensitivityText(0.05f), "Shouting only");
    // The places fit a logarithmic scale from 0.001 to 0.1, where ten times the level moves the
    // bar by half its length. Zero has no logarithm, so it needs its own check.
    EXPECT_FLOAT_EQ(SettingsPanel::MeterPosition(0.001f), 0.0f);
    EXPECT_NEAR(SettingsPanel::MeterPosition(0.01f), 0.5f, 1e-6f);
    EXPECT_FLOAT_EQ(SettingsPanel::MeterPosition(0.1f), 1.0f);
    EXPECT_FLOAT_EQ(SettingsPanel::MeterPosition(0.0f), 0.0f);
}

class DisplayWeaponTest : public test::RigTest {
protected:
    static constexpr eng::Vec3 k_Home{5.0f, 1.0f, 5.0f};

    void SetUp() override {
        RigTest::SetUp();
        Wall({5.0f, -0.05f, 5.0f}, {3.0f, 0.1f, 3.0f});  // the floor it drops onto
        eng::Scene::Load([this] {
            eng::GameObject& object = eng::GameObject::Create("Weapon");
            object.GetTransform().SetPosition(k_Home);
            object.AddComponent<eng::BoxCollider>().SetSize({0.05f, 0.9f, 0.05f});
            m_Body = &object.AddComponent<eng::Rigidbody>();
            // Kinematic, the weapon hangs at its place without falling until it has been grabbed
            // and let go.
            m_Body->SetKinematic(true);
            m_Grab = &object.AddComponent<eng::GrabInteractable>();
            m_Weapon = &object.AddComponent<DisplayWeapon>();
            m_Weapon->returnAfter = 1.0f;
            m_Hand = &eng::GameObject::Create("Hand").AddComponent<eng::GrabInteractor>();
        });
    }
    // Taken off the stand and let go a little to the side.
    void DropBeside() {
        // The events are raised directly, so the hand never carries the body; it is moved between
        // the two. The 0.6 m aside means it is away from home even before it falls.
        m_Grab->selectEntered.Raise(*m_Hand);
        m_Body->SetPose(k_Home + eng::Vec3(0.6f, 0.0f, 0.0f), eng::Quat::Identity());
        m_Grab->selectExited.Raise(*m_Hand);
    }
    // The tight tolerance accepts only a weapon put back in place, not one lying near its stand.
    bool AtHome() const { return eng::Distance(m_Weapon->GetTransform().Position(), k_Home) < 1e-4f; }

    eng::Rigidbody* m_Body = nullptr;
    eng::GrabInteractable* m_Grab = nullptr;
    DisplayWeapon* m_Weapon = nullptr;
    eng::GrabInteractor* m_Hand = nullptr;
};

TEST_F(DisplayWeaponTest, ADroppedWeaponFallsAndComesBackAfterLyingIdle) {
    DropBeside();
    Step(45);  // half a second
    EXPECT_FALSE(m_Body->IsKinematic());
    EXPECT_FALSE(AtHome());
    EXPECT_LT(m_Weapon->GetTransform().Position().y, k_Home.y - 0.2f);
    // In all 105 steps have passed since the release, about 1.17 s at 90 steps a second, against a
    // returnAfter of 1 s.
    Step(60);  // past the second it may lie idle
    EXPECT_TRUE(AtHome());
    EXPECT_TRUE(m_Body->IsKinematic());
    EXPECT_FALSE(m_Weapon->Idle());
}

TEST_F(DisplayWeaponTest, PickedUpAgainItStaysWithThePlayer) {
    DropBeside();
    Step(45);
    m_Grab->selectEntered.Raise(*m_Hand);
    // This reaches 1.5 s after the release, so the weapon would be home by now if the second grab
    // had not ended the wait.
    Step(90);
    EXPECT_FALSE(AtHome());
    EXPECT_FALSE(m_Weapon->Idle());
}

TEST_F(DisplayWeaponTest, OneFallenOffTheLobbyComesBackAtOnce) {
    // So long a wait rules out the idle return, leaving the fall as the only reason to come back.
    m_Weapon->returnAfter = 1000.0f;
    DropBeside();
    Step();
    // This puts it at a height of 1.0 - 6.5 = -5.5 m, well under the floor.
    m_Body->SetPose(k_Home - eng::Vec3(0.0f, 6.5f, 0.0f), eng::Quat::Identity());
    Step(2);
    EXPECT_TRUE(AtHome());
}

TEST(WorldTextLiteral, ANameIsDrawnSignForSignWhateverItHolds) {
    // The names hold complete tags, an unclosed one and loose brackets, since each could be
    // swallowed or misread in its own way.
    const char* names[] = {"Plain Name", "<b>Bold</b>", "<color=#FF0000>red", "a < b > c", "<<>>", "x<", "<size=300%>"};
    for (const char* name : names) {
        const std::vector<eng::RichChar> drawn = eng::ParseRichText(WorldText::Literal(name), 1.0f);
        std::string back;
        bool plain = true;
        for (const eng::RichChar& c : drawn) {
            back.push_back(static_cast<char>(c.code));
            // Matching letters are not enough: a tag that took effect would show as bold, another
            // size or another colour.
            plain = plain && !c.bold && c.size == 1.0f && UiColors::Same(c.color, eng::Color::White());
        }
        EXPECT_EQ(back, name);
        EXPECT_TRUE(plain) << name;
    }
}

}  // namespace
}  // namespace qm

// The lobby's room keeper with the real rig and a scripted headset: the start at scene start and
// on return, bringing a head that left the room back, the delayed move after tracking re-centres,
// the room's box, the boards, and a session running before its player has come.

#include <gtest/gtest.h>

#include <string>

#include "RigFixture.h"
#include "engine/math/Rotation.h"
#include "engine/replication/NetSession.h"
#include "engine/system/Log.h"
#include "game/accounts/AccountService.h"
#include "game/player/DeathBlackout.h"
#include "game/player/LobbyRoom.h"

namespace qm::test {
namespace {

// Builds a lobby room at z -40 with a turned start, lets the room keeper run beside the rig, then
// moves the tracked head and checks where the player ends up. Tests speak in the room's
// coordinates, and helpers convert these to world and play space. An automatic move is recognised
// by its log line, so counting those lines tells whether and when it happened. Delays are measured
// in unscaled time, to within a frame or two.
const eng::Vec3 k_LobbyAt{0.0f, 0.0f, -40.0f};
const eng::Vec3 k_StartLocal{0.0f, 0.0f, -0.6f};
constexpr float k_StartYaw = 30.0f;  // degrees

class LobbyRoomTest : public RigTest {
protected:
    void SetUp() override {
        RigTest::SetUp();
        eng::GameObject& root = eng::GameObject::Create("LobbyRoom");
        root.GetTransform().SetPosition(k_LobbyAt);
        m_Start = &eng::GameObject::Create("Start", &root.GetTransform());
        m_Start->GetTransform().SetLocalPosition(k_StartLocal);
        m_Start->GetTransform().SetLocalRotation(eng::Euler(0.0f, k_StartYaw, 0.0f));
        m_Onboarding = &eng::GameObject::Create("Onboarding", &root.GetTransform());
        m_Boards = &eng::GameObject::Create("LobbyBoards", &root.GetTransform());
        // The boards start switched off, so finding them active later shows that the room itself
        // turned them on.
        m_Boards->SetActive(false);
        m_Room = &root.AddComponent<LobbyRoom>();
        // The references are set before the first step, which is when the room first runs with the
        // rig.
        m_Room->start = m_Start;
        m_Room->onboarding = m_Onboarding;
        m_Room->lobbyBoards = m_Boards;
        Step();
    }

    eng::Vec3 Head() const { return m_Rig->GetHead().position; }
    // Plain subtraction is enough because the room's root is neither turned nor scaled.
    eng::Vec3 HeadLocal() const { return Head() - k_LobbyAt; }
    eng::Vec3 StartWorld() const { return k_LobbyAt + k_StartLocal; }
    // Height is left out: the head is at eye level above the start, so just the ground position
    // can match.
    bool HeadOnStart() const {
        const eng::Vec3 d = Head() - StartWorld();
        return std::abs(d.x) < 1e-3f && std::abs(d.z) < 1e-3f;
    }
    // Puts the tracked head at a point of the room, through the play space as it now stands.
    void HeadAt(eng::Vec3 local) {
        // The conversion uses the rig's place at the time of the call. After the rig has been
        // moved, the same device pose means another point of the room, so a test must call this
        // again.
        const eng::Vec3 inSpace = RigTransform().InverseTransformPoint(k_LobbyAt + local);
        Device().SetPose(eng::TrackedNode::Head, inSpace, eng::Quat::Identity());
    }
    // Frames of the rig's length for `seconds`.
    static void Wait(double seconds) {
        const double from = eng::Time::UnscaledNow();
        while (eng::Time::UnscaledNow() - from < seconds - 1e-6) Step();
    }
    // The text ends at the opening bracket, so moves are counted whatever reason follows.
    int Moves() const { return m_Log.Count("[Quillmarch] lobby: back on the start ("); }

    LobbyRoom* m_Room = nullptr;
    eng::GameObject* m_Start = nullptr;
    eng::GameObject* m_Onboarding = nullptr;
    eng::GameObject* m_Boards = nullptr;
    // This initialiser runs when the fixture is constructed, before SetUp, which is why the tests
    // that use the rig fetch it again.
    LocalPlayerRig* m_Rig = LocalPlayerRig::Instance();
    eng::LogCapture m_Log;
};

TEST_F(LobbyRoomTest, TheSceneStartsWithThePlayerOnTheStartFacingItsWay) {
    ASSERT_EQ(LobbyRoom::Instance(), m_Room);
    m_Rig = LocalPlayerRig::Instance();
    EXPECT_TRUE(HeadOnStart());
    EXPECT_NEAR(RigTransform().Position().y, StartWorld().y, 1e-4f);
    // Flattened to the ground, so the check compares headings alone; a dot product of 1 means the
    // same direction.
    eng::Vec3 forward = m_Rig->GetHead().rotation * eng::k_Forward;
    forward.y = 0.0f;
    EXPECT_NEAR(eng::Dot(eng::Normalized(forward), eng::Euler(0.0f, k_StartYaw, 0.0f) * eng::k_Forward), 1.0f, 1e-4f);
    EXPECT_EQ(Moves(), 0) << "the start is no realignment";
}

TEST_F(LobbyRoomTest, ReturningSwitchesControlsOnLiftsTheBlackoutAndStandsOnTheStart) {
    m_Rig = LocalPlayerRig::Instance();
    DeathBlackout* blackout = m_Rig->blackout.Get();
    ASSERT_NE(blackout, nullptr) << "the rig finds the blackout on its head";
    blackout->Show("Cut down", -1.0);
    Step(60);
    ASSERT_TRUE(blackout->FullyBlack());
    m_Rig->SetControlsEnabled(false);
    // Well off the start but inside the walls, so the head being outside cannot be what brings the
    // player back.
    m_Rig->TeleportTo(k_LobbyAt + eng::Vec3(3.0f, 0.0f, 3.0f), 0.0f);
    // The checks follow without a step: controls, blackout and position must all be set within the
    // call.
    m_Room->ReturnPlayer();
    EXPECT_TRUE(m_Rig->ControlsEnabled());
    EXPECT_FALSE(blackout->IsBlack());
    EXPECT_TRUE(HeadOnStart());
}

TEST_F(LobbyRoomTest, AHeadThroughTheWallIsBroughtBackAfterAMoment) {
    m_Rig = LocalPlayerRig::Instance();
    // The head is allowed a little more than the room's box, which ends at 5 m to the side: 5.04
    // may stay, 5.06 may not.
    HeadAt({5.04f, 1.6f, 0.0f});
    Step();
    Wait(1.0);
    EXPECT_EQ(Moves(), 0) << "just inside the walls";
    EXPECT_NEAR(HeadLocal().x, 5.04f, 1e-3f);

    HeadAt({5.06f, 1.6f, 0.0f});
    Step();
    // The allowance is 0.3 s, so 0.28 ends short of it and a further 0.04 passes it.
    Wait(0.28);
    EXPECT_EQ(Moves(), 0) << "a moment outside is allowed";
    Wait(0.04);
    EXPECT_EQ(Moves(), 1);
    // The message gives one decimal, so 5.06 reads as 5.1.
    EXPECT_TRUE(m_Log.Contains("[Quillmarch] lobby: back on the start (head left the room (5.1, 1.6, 0.0))"));
    Step();
    EXPECT_TRUE(HeadOnStart());
}

TEST_F(LobbyRoomTest, LeavingAgainSoonAfterAMoveWaitsASecond) {
    m_Rig = LocalPlayerRig::Instance();
    HeadAt({0.0f, 1.6f, 6.0f});
    for (int i = 0; i < 60 && Moves() == 0; ++i) Step();
    ASSERT_EQ(Moves(), 1);
    const double moved = eng::Time::UnscaledNow();
    // Straight out again: past its 0.3 s outside, but within a second of the last move.
    HeadAt({0.0f, 1.6f, 6.0f});
    Step();
    Wait(0.5);
    EXPECT_EQ(Moves(), 1);
    while (Moves() == 1 && eng::Time::UnscaledNow() - moved < 2.0) Step();
    EXPECT_EQ(Moves(), 2);
    // The second move is timed from the first, not from leaving: 0.3 s outside would have been
    // enough long before, yet it comes after 1 s.
    EXPECT_NEAR(eng::Time::UnscaledNow() - moved, 1.0, 2.0 * k_RigFrame);
}

TEST_F(LobbyRoomTest, ARecentredHeadsetIsPutOnTheStartShortlyAfter) {
    m_Rig = LocalPlayerRig::Instance();
    // Inside the room but off the start, so the move below must come from the re-centring and not
    // from a head outside.
    HeadAt({2.0f, 1.6f, 2.0f});
    Step();
    Device().MoveOrigin();
    Step();
    const double realigned = eng::Time::UnscaledNow();
    EXPECT_EQ(Moves(), 0);
    while (Moves() == 0 && eng::Time::UnscaledNow() - realigned < 1.0) Step();
    EXPECT_TRUE(
        m_Log.Contains("[Quillmarch] lobby: back on the start (headset tracking started or the play space moved)"));
    // The move waits about 0.15 s after the origin changes; two frames of slack cover the
    // stepping.
    EXPECT_NEAR(eng::Time::UnscaledNow() - realigned, 0.15, 2.0 * k_RigFrame);
    Step();
    EXPECT_TRUE(HeadOnStart());
}

TEST_F(LobbyRoomTest, TheRoomsBoxReachesWellAboveTheWalls) {
    struct Case {
        eng::Vec3 local;
        bool inside;
    };
    // Sideways the limit itself counts as inside, as 5.0 and -5.0 show. In height both ends are
    // excluded: -1.0 and 5.0 are outside, -0.9 and 4.9 inside.
    for (const Case& c :
         {Case{{0.0f, 4.9f, 0.0f}, true}, Case{{0.0f, 5.0f, 0.0f}, false}, Case{{0.0f, -1.0f, 0.0f}, false},
          Case{{0.0f, -0.9f, 0.0f}, true}, Case{{5.0f, 1.0f, -5.0f}, true}, Case{{5.01f, 1.0f, 0.0f}, false},
          Case{{0.0f, 1.0f, -5.01f}, false}}) {
        EXPECT_EQ(m_Room->Contains(k_LobbyAt + c.local), c.inside)
            << c.local.x << ", " << c.local.y << ", " << c.local.z;
    }
}

TEST_F(LobbyRoomTest, WithoutAnAccountTheLobbysBoardsHang) {
    EXPECT_EQ(AccountService::Instance(), nullptr);
    EXPECT_TRUE(m_Boards->ActiveSelf());
    EXPECT_FALSE(m_Onboarding->ActiveSelf());
}

TEST_F(LobbyRoomTest, ARunningSessionWithoutThePlayersOwnBodyStillKeepsTheHeadIn) {
    // A room whose player has not been spawned here yet; with the player there, the head may leave
    // the walls (the room test of the bare hands shows that).
    m_Rig = LocalPlayerRig::Instance();
    eng::NetSession session;
    // Port 0 asks the system for any free port, so runs side by side do not collide.
    ASSERT_TRUE(session.StartServer("127.0.0.1", 0));
    // A running server alone does not end the lobby, so the usual rule for a head outside applies
    // and moves it once.
    EXPECT_TRUE(LobbyRoom::InLobby());
    HeadAt({0.0f, 1.6f, 8.0f});
    Step();
    Wait(1.0);
    EXPECT_EQ(Moves(), 1);
    Step();
    EXPECT_TRUE(HeadOnStart());
    // Closed before the fixture tears the scene down.
    session.Shutdown();
}

}  // namespace
}  // namespace qm::test

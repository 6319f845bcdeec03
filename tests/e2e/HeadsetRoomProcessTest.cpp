// A headset player in a room: the room runs in the test's own process, the headset client as the
// real program joining it, with the scripted runtime as its headset. What the client does with its
// hands is seen as the room sees it: the player's pose and the sword's motion as they arrive.

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "content/FirstScene.h"
#include "engine/math/Rotation.h"
#include "engine/math/Scalar.h"
#include "engine/scene/Transform.h"
#include "game/core/startup/AppBootstrap.h"
#include "game/player/NetworkPlayer.h"
#include "game/server/ServerCombat.h"
#include "game/session/SessionFixture.h"
#include "game/weapons/NetworkSword.h"
#include "support/AccountServiceProcess.h"
#include "support/ChildProcess.h"
#include "support/HeadsetControl.h"
#include "support/RoomPorts.h"
#include "support/ScopedEnv.h"
#include "support/VirtualDisplay.h"

namespace qm::test {
namespace {

using eng::Vec3;
using eng::test::ChildProcess;
using eng::test::EyeImage;
using eng::test::HeadsetControl;
using eng::test::RuntimePose;
using eng::test::ScopedEnv;

constexpr double k_StartTimeout = 90;  // s; a sanitizer build starts and draws slowly
constexpr double k_StepTimeout = 30;   // s
constexpr float k_EyeHeight = 1.7f;    // m above the stage floor
constexpr float k_HalfTurn = 0.70710678f;

// A rotation of the runtime's frame about its x axis (right): positive turns -z (ahead) toward +y.
RuntimePose Pitched(float x, float y, float z, float degrees) {
    const float half = 0.5f * degrees * 0.017453292f;
    return {x, y, z, std::sin(half), 0.0f, 0.0f, std::cos(half)};
}

std::string Text(Vec3 v) { return fmt::format("({:.2f}, {:.2f}, {:.2f})", v.x, v.y, v.z); }

std::string WithoutLeakCheck() {
    std::string options = std::getenv("ASAN_OPTIONS") ? std::getenv("ASAN_OPTIONS") : "";
    if (!options.empty()) options += ":";
    return options + "detect_leaks=0";
}

std::vector<std::string> Complaints(const std::vector<std::string>& lines) {
    std::vector<std::string> found;
    for (const std::string& line : lines) {
        if (line.find("VUID") != std::string::npos || line.find("OpenXR-CoreValidation") != std::string::npos ||
            line.find("XR_ERROR") != std::string::npos) {
            found.push_back(line);
        }
    }
    return found;
}

// Where a near thing lies across an eye: the mean column of the pixels that changed between two
// pictures, and how many did.
struct Change {
    double column = 0.0;
    int pixels = 0;
};

Change ChangeBetween(const EyeImage& a, const EyeImage& b) {
    Change change;
    if (a.width != b.width || a.height != b.height || a.rgb.empty()) return change;
    double sum = 0.0;
    for (int y = 0; y < a.height; ++y) {
        for (int x = 0; x < a.width; ++x) {
            const unsigned char* p = a.At(x, y);
            const unsigned char* q = b.At(x, y);
            const int difference = std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]);
            if (difference < 60) continue;
            sum += x;
            ++change.pixels;
        }
    }
    if (change.pixels > 0) change.column = sum / change.pixels;
    return change;
}

// An eye's field as the runtime reported it: tangents of its edges and its place on the head.
struct EyeField {
    double left = -1.0, right = 1.0, offset = 0.0;
    double Tangent(double column, int width) const {
        return left + (column + 0.5) / static_cast<double>(width) * (right - left);
    }
};

EyeField EyeFieldOf(HeadsetControl& headset, int eye) {
    EyeField field;
    const std::optional<std::string> line = headset.WaitFor("eye " + std::to_string(eye), 0.0, {}, false);
    if (!line) return field;
    std::istringstream in(*line);
    std::string word;
    int index = 0;
    double left = 0, right = 0, up = 0, down = 0;
    in >> word >> index >> left >> right >> up >> down >> field.offset;
    field.left = std::tan(left);
    field.right = std::tan(right);
    return field;
}

class HeadsetRoomTest : public SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        ASSERT_TRUE(m_Display.Name().has_value()) << "the virtual X server did not start";
        m_Headset = std::make_unique<HeadsetControl>(m_Folder.Path() / "headset", QM_TEST_RUNTIME);
        ASSERT_TRUE(m_Headset->Listening());
    }

    void TearDown() override {
        m_Client.reset();
        SessionTest::TearDown();
    }

    // The room's frames go on while the test waits, and the client's output keeps flowing.
    std::function<void()> Pump() {
        return [this] {
            Step();
            if (m_Client) m_Client->WaitForLine("\x01", 1e-6);
        };
    }

    NetworkPlayer* Served() const {
        for (NetworkPlayer* player : NetworkPlayer::All()) {
            if (player->Session() == &Session() && !player->IsBot.Value() && player->HasDisplayPose()) return player;
        }
        return nullptr;
    }

    NetworkSword* Sword() const {
        NetworkPlayer* player = Served();
        if (!player) return nullptr;
        for (NetworkSword* item : {player->Primary(), player->Secondary()}) {
            if (item && !item->IsShield()) return item;
        }
        return nullptr;
    }

    // From the stage to the room: the play space was turned and moved when the player was placed.
    // The head stands upright and looks straight ahead in the stage, so the room's head rotation is
    // the play space's turn. The runtime's frame is ours with z mirrored.
    Vec3 ToRuntime(Vec3 world) const {
        const Vec3 play = eng::Inverse(m_Turn) * (world - m_Shift);
        return {play.x, play.y, -play.z};
    }
    Vec3 ToWorld(Vec3 runtime) const { return m_Turn * Vec3(runtime.x, runtime.y, -runtime.z) + m_Shift; }

    void TakeStageFrame() {
        const PoseSnapshot& pose = Served()->DisplayPose();
        m_Turn = pose.headRot;
        m_Shift = pose.headPos - m_Turn * Vec3(0.0f, k_EyeHeight, 0.0f);
    }

    // The sword's blade as the room sees it, and how far its grip is from the room's right hand.
    Vec3 Blade() const { return Sword()->GetTransform().Rotation() * Vec3(0.0f, 1.0f, 0.0f); }
    float GripToHand() const {
        return eng::Distance(Sword()->GetTransform().Position(), Served()->DisplayPose().HandPos(Hand::Right));
    }

    static float YawOf(const eng::Quat& q) {
        const Vec3 f = q * Vec3(0.0f, 0.0f, 1.0f);
        return std::atan2(f.x, f.z) * eng::k_RadToDeg;
    }
    // Degrees the head has turned to the right since `from`, within half a turn either way.
    float Turned(float from) const {
        float turn = YawOf(Served()->DisplayPose().headRot) - from;
        while (turn > 180.0f) turn -= 360.0f;
        while (turn <= -180.0f) turn += 360.0f;
        return turn;
    }

    // Moves the right hand to a pose over some frames, as a hand moves, then waits until the room
    // has seen the sword settle with it.
    bool MoveRight(const RuntimePose& to, int frames, const std::function<bool()>& settled = {}) {
        const glm::quat a(m_Right.qw, m_Right.qx, m_Right.qy, m_Right.qz);
        const glm::quat b(to.qw, to.qx, to.qy, to.qz);
        for (int i = 1; i <= frames; ++i) {
            const float t = static_cast<float>(i) / static_cast<float>(frames);
            const glm::quat q = glm::slerp(a, b, t);
            m_Headset->Pose("right", {m_Right.x + (to.x - m_Right.x) * t, m_Right.y + (to.y - m_Right.y) * t,
                                      m_Right.z + (to.z - m_Right.z) * t, q.x, q.y, q.z, q.w});
            if (!m_Headset->Frames(1, k_StepTimeout, Pump())) return false;
        }
        m_Right = to;
        return !settled || PumpUntil(settled, k_StepTimeout);
    }

    eng::test::TemporaryFolder m_Folder;
    eng::test::VirtualDisplay m_Display;
    std::unique_ptr<HeadsetControl> m_Headset;
    std::unique_ptr<ChildProcess> m_Client;
    RuntimePose m_Right{0.25f, 1.0f, -0.1f};
    eng::Quat m_Turn = eng::Quat::Identity();
    Vec3 m_Shift{0.0f};
};

TEST_F(HeadsetRoomTest, AHeadsetPlayerDrawsTheSwordSwingsItAndSeesItNearInBothEyes) {
#if defined(__SANITIZE_ADDRESS__)
    // A sanitized headset client in the full lobby draws both eyes at a few frames a second and does
    // not reach the room within the wait; the optimised build runs this swing.
    GTEST_SKIP() << "too slow in a sanitized build";
#endif
    const std::optional<uint16_t> port = eng::test::FreeRoomPorts(1, 100);
    ASSERT_TRUE(port);
    Start({"-server", "-headless", "-port", std::to_string(*port)}, GameConfig::CreateDefault().net, [] {
        AppBootstrap::Init();
        BuildFirstScene();
    });
    ASSERT_TRUE(PumpUntil([] { return Session().IsRunning() && Session().IsServer(); }, k_StepTimeout));
    {
        ScopedEnv x("DISPLAY", m_Display.Name());
        ScopedEnv wayland("WAYLAND_DISPLAY", std::nullopt);
        ScopedEnv leaks("ASAN_OPTIONS", WithoutLeakCheck());
        ScopedEnv config("XDG_CONFIG_HOME", (m_Folder.Path() / "client-config").string());
        m_Client = std::make_unique<ChildProcess>(
            QM_PROGRAM, std::vector<std::string>{"-nosplash", "-connect", "127.0.0.1:" + std::to_string(*port)});
    }
    HeadsetControl& headset = *m_Headset;
    ASSERT_TRUE(headset.Accept(k_StartTimeout, Pump()));
    headset.Pose("head", {0.0f, k_EyeHeight, 0.0f});
    headset.Pose("left", {-0.25f, 1.0f, -0.1f});
    headset.Pose("right", m_Right);
    ASSERT_TRUE(headset.WaitFor("state focused", k_StartTimeout, Pump(), false));

    // The player is placed in the room with its loadout holstered.
    ASSERT_TRUE(PumpUntil([this] { return Sword() != nullptr; }, k_StartTimeout))
        << "the player never arrived; the client said:\n"
        << ::testing::PrintToString(m_Client->Lines());
    ASSERT_TRUE(PumpUntil(
        [this] {
            return eng::Distance(Served()->DisplayPose().headPos, Served()->Life->spawnPos) < k_EyeHeight + 0.2f;
        },
        k_StepTimeout));
    ASSERT_TRUE(PumpUntil(
        [this] {
            return eng::Distance(Sword()->GetTransform().Position(), Served()->HolsterPose(Sword()).position) < 0.05f;
        },
        k_StepTimeout))
        << "the sword never reached its holster";
    TakeStageFrame();

    // The right hand reaches the holstered sword and closes on it.
    const Vec3 holstered = ToRuntime(Sword()->GetTransform().Position());
    ASSERT_TRUE(MoveRight({holstered.x, holstered.y, holstered.z}, 15));
    ASSERT_TRUE(headset.Frames(5, k_StepTimeout, Pump()));
    headset.Input("/user/hand/right/input/squeeze/value", 1.0f);
    ASSERT_TRUE(headset.Frames(5, k_StepTimeout, Pump()));

    // Held straight out, the controller's front ahead: a real sword in that fist points ahead of
    // the player, level with the hand and not across the body.
    const Vec3 ahead = m_Turn * Vec3(0.0f, 0.0f, 1.0f);
    const Vec3 right = m_Turn * Vec3(1.0f, 0.0f, 0.0f);
    ASSERT_TRUE(
        MoveRight({0.25f, 1.3f, -0.45f}, 20, [&] { return GripToHand() < 0.12f && eng::Dot(Blade(), ahead) > 0.8f; }))
        << "blade " << Text(Blade()) << " ahead " << Text(ahead) << " grip off the hand by " << GripToHand();
    EXPECT_LT(std::abs(eng::Dot(Blade(), right)), 0.3f);

    // The controller's front turned up: the blade stands up.
    ASSERT_TRUE(MoveRight(Pitched(0.3f, 1.45f, -0.45f, 90.0f), 15, [&] { return Blade().y > 0.97f; }))
        << "blade " << Text(Blade());

    // A swing from high on the right down across to the left, a third of a second long: the blade
    // follows the hand round and ends pointing where the fist does, ahead and down.
    // The room sees the blade sweep through level on the way, not jump from up to down.
    float levelest = -1.0f;
    m_EachFrame = [&] { levelest = std::max(levelest, eng::Dot(Blade(), ahead)); };
    const Vec3 downAhead = m_Turn * eng::Normalized(Vec3(0.0f, -0.5f, 0.87f));
    ASSERT_TRUE(MoveRight(Pitched(-0.2f, 1.1f, -0.45f, -30.0f), 20,
                          [&] { return eng::Dot(Blade(), downAhead) > 0.97f && GripToHand() < 0.15f; }))
        << "blade " << Text(Blade()) << " wanted " << Text(downAhead);
    m_EachFrame = nullptr;
    EXPECT_GT(levelest, 0.95f) << "the swing was not seen passing level";

    // Near the face, the blade upright between the eyes: each eye sees it on the other side, the
    // left eye to the right of where the right eye does.
    ASSERT_TRUE(MoveRight(Pitched(0.0f, 1.45f, -0.32f, 90.0f), 20, [&] { return Blade().y > 0.8f; }));
    ASSERT_TRUE(headset.Frames(10, k_StepTimeout, Pump()));
    const auto nearFace = headset.Capture(k_StepTimeout, Pump());
    ASSERT_TRUE(nearFace);
    ASSERT_TRUE(MoveRight(Pitched(0.45f, 0.9f, -0.1f, 0.0f), 20));
    ASSERT_TRUE(headset.Frames(10, k_StepTimeout, Pump()));
    const auto away = headset.Capture(k_StepTimeout, Pump());
    ASSERT_TRUE(away);
    const Change left = ChangeBetween(nearFace->first, away->first);
    const Change rightEye = ChangeBetween(nearFace->second, away->second);
    ASSERT_GT(left.pixels, 300);
    ASSERT_GT(rightEye.pixels, 300);
    // Each eye's picture spans its own field of view, wider to its own side, so a column is first
    // turned into the tangent of its angle from straight ahead. The blade, 0.3 m away, must then
    // lie to the right in the left eye by about the eyes' spacing over that distance; something far
    // away would lie at the same angle in both.
    const EyeField leftField = EyeFieldOf(headset, 0);
    const EyeField rightField = EyeFieldOf(headset, 1);
    const double disparity = leftField.Tangent(left.column, nearFace->first.width) -
                             rightField.Tangent(rightEye.column, nearFace->second.width);
    const double expected = (rightField.offset - leftField.offset) / 0.3;
    EXPECT_GT(disparity, 0.5 * expected) << "the near blade does not shift between the eyes the right way";
    EXPECT_LT(disparity, 2.0 * expected);

    // The right stick pushed right turns the player to the right in one step; the left stick pushed
    // ahead walks the player ahead.
    const float yawBefore = YawOf(Served()->DisplayPose().headRot);
    headset.Input("/user/hand/right/input/thumbstick/x", 1.0f);
    ASSERT_TRUE(PumpUntil([&] { return std::abs(Turned(yawBefore)) > 5.0f; }, k_StepTimeout)) << "no snap turn";
    headset.Input("/user/hand/right/input/thumbstick/x", 0.0f);
    ASSERT_TRUE(headset.Frames(10, k_StepTimeout, Pump()));
    float previous = 1000.0f;
    int steady = 0;
    ASSERT_TRUE(PumpUntil(
        [&] {
            const float now = Turned(yawBefore);
            steady = std::abs(now - previous) < 0.1f ? steady + 1 : 0;
            previous = now;
            return steady > 30;
        },
        k_StepTimeout));
    EXPECT_GE(Turned(yawBefore), 14.9f) << "a snap turn to the right";
    EXPECT_LE(Turned(yawBefore), 180.0f);
    const Vec3 standing = Served()->DisplayPose().headPos;
    const Vec3 facing = Served()->DisplayPose().headRot * Vec3(0.0f, 0.0f, 1.0f);
    headset.Input("/user/hand/left/input/thumbstick/y", 1.0f);
    ASSERT_TRUE(headset.Frames(25, k_StepTimeout, Pump()));
    headset.Input("/user/hand/left/input/thumbstick/y", 0.0f);
    ASSERT_TRUE(
        PumpUntil([&] { return eng::Dot(Served()->DisplayPose().headPos - standing, facing) > 0.2f; }, k_StepTimeout))
        << "walked " << Text(Served()->DisplayPose().headPos - standing) << " facing " << Text(facing);

    // Let go, the sword falls; A on the right controller calls it back to its holster.
    headset.Input("/user/hand/right/input/squeeze/value", 0.0f);
    ASSERT_TRUE(headset.Frames(15, k_StepTimeout, Pump()));
    headset.Input("/user/hand/right/input/a/click", 1.0f);
    ASSERT_TRUE(headset.Frames(5, k_StepTimeout, Pump()));
    headset.Input("/user/hand/right/input/a/click", 0.0f);
    ASSERT_TRUE(PumpUntil(
        [this] {
            return eng::Distance(Sword()->GetTransform().Position(), Served()->HolsterPose(Sword()).position) < 0.1f;
        },
        k_StepTimeout))
        << "the sword was not recalled";

    // The room knocks the player down: the game tells both hands, each through its own controller.
    const size_t pulses = headset.Count("haptic ");
    ASSERT_NE(ServerCombat::Instance(), nullptr);
    ASSERT_TRUE(ServerCombat::Instance()->KnockDown(*Served(), ahead, 40.0f));
    ASSERT_TRUE(headset.WaitFor("haptic /user/hand/right/output/haptic", k_StepTimeout, Pump()));
    ASSERT_TRUE(headset.Frames(5, k_StepTimeout, Pump()));
    EXPECT_EQ(headset.Count("haptic ") - pulses, 2u);
    // The knock-down's pulse: full strength for a quarter of a second, as the game asked.
    EXPECT_EQ(headset.Count("haptic /user/hand/right/output/haptic 1.000 0.250"), 1u);
    EXPECT_EQ(headset.Count("haptic /user/hand/left/output/haptic 1.000 0.250"), 1u);

    m_Client->Signal(SIGTERM);
    EXPECT_EQ(m_Client->WaitForExit(k_StartTimeout), 0);
    EXPECT_THAT(Complaints(m_Client->Lines()), ::testing::IsEmpty());
}

}  // namespace
}  // namespace qm::test

// The combat debug view in the first scene, one process hosting its room on loopback: the training
// dummy swings at the host's player while the view is on. The server's sweeps, the dummy's hit and
// organ volumes, the blades' trails and the hits reach the view; the host's own body is never
// outlined; and the screenshot tool's camera shows none of it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "../game/session/SessionFixture.h"
#include "content/FirstScene.h"
#include "engine/math/Rotation.h"
#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "game/core/Layers.h"
#include "game/core/startup/AppBootstrap.h"
#include "game/debugging/CombatDebugView.h"
#include "game/debugging/DebugLines.h"
#include "game/debugging/DebugShot.h"
#include "game/net/NetClock.h"
#include "game/player/NetworkPlayer.h"
#include "game/player/ScriptedPoseSource.h"
#include "game/ui/WorldText.h"
#include "support/PoseBuilder.h"
#include "support/RoomPorts.h"

namespace qm::test {
namespace {

constexpr double k_JoinTimeout = 10;   // s
constexpr double k_FightTimeout = 40;  // s of scripted swings
constexpr int k_PictureWidth = 960;    // px
constexpr int k_PictureHeight = 640;   // px

NetworkPlayer* Find(bool bot) {
    for (NetworkPlayer* player : NetworkPlayer::All()) {
        if (player->IsBot.Value() == bot && player->IsSpawned()) return player;
    }
    return nullptr;
}

std::vector<eng::Color32> LineColours() {
    const eng::Mesh& mesh = DebugLines::Instance()->LineMesh();
    return {mesh.Colors().begin(), mesh.Colors().end()};
}

bool Drawn(eng::Color c) {
    const std::vector<eng::Color32> colours = LineColours();
    return std::find(colours.begin(), colours.end(), eng::ToColor32(c)) != colours.end();
}

bool AnyTrail() {
    for (const eng::Color32 c : LineColours()) {
        // The fast end of the trail scale: full red, green falling with speed, almost no blue.
        if (c.r == 255 && c.a == 255 && c.g < 235 && c.b <= 4 && c.g > 0) return true;
    }
    return false;
}

class DebugViewSceneTest : public SessionTest {
protected:
    void StartHost(uint16_t port, const std::string& shotFolder) {
        Start({"-headless", "-port", std::to_string(port), "-shot", shotFolder + "/never.png", "-shotAt", "100000"},
              GameConfig::CreateDefault().net, [] {
                  AppBootstrap::Init();
                  BuildFirstScene();
                  DebugShot::Boot();
              });
        ASSERT_TRUE(Network().StartHost());
        ASSERT_TRUE(PumpUntil([] { return Session().IsRunning() && Session().IsHost(); }, k_JoinTimeout));
    }

    // The host's headset, as its pose step would send it: standing where its life began.
    void StreamPose() {
        NetworkPlayer* own = Find(false);
        if (!own || own->IsDead()) return;
        const double now = NetClock::Now();
        if (now - m_LastPose < 1.0 / GameConfig::Instance().net.tickRate) return;
        m_LastPose = now;
        own->SubmitPoseRpc(PoseBuilder()
                               .Standing(own->Life->spawnPos, own->Life->spawnYaw)
                               .HandLocal(Hand::Left, {-0.25f, 1.05f, 0.25f})
                               .HandLocal(Hand::Right, {0.25f, 1.05f, 0.25f})
                               .Time(now)
                               .LifeId(own->Life->lifeId)
                               .Flags(PoseFlags::HeadTracked | PoseFlags::LeftTracked | PoseFlags::RightTracked |
                                      PoseFlags::LeftTrusted | PoseFlags::RightTrusted)
                               .Build());
    }

    static eng::Image Shoot(eng::Camera& camera) {
        EXPECT_TRUE(camera.Render());
        return camera.ReadPixels();
    }

    double m_LastPose = -1.0;
};

TEST_F(DebugViewSceneTest, TheFightShowsInTheViewAndNeverInAScreenshot) {
    eng::test::TemporaryFolder folder;
    eng::WindowSettings window;
    window.allowWindow = false;
    window.width = k_PictureWidth;
    window.height = k_PictureHeight;
    auto render = std::make_unique<eng::RenderSystem>(window);
    ASSERT_TRUE(render->Ready());

    const std::optional<uint16_t> port = eng::test::FreeRoomPorts(1, 100);
    ASSERT_TRUE(port);
    StartHost(*port, folder.Path().string());
    eng::RenderSettings::Current().msaaSamples = 1;
    m_EachFrame = [this] { StreamPose(); };

    // The scene has its view and its lines, switched off until asked.
    CombatDebugView* view = CombatDebugView::Instance();
    ASSERT_NE(view, nullptr);
    ASSERT_NE(DebugLines::Instance(), nullptr);
    EXPECT_EQ(DebugLines::Instance()->DrawRenderer()->Object().Layer(), Layers::DebugViz);
    EXPECT_FALSE(CombatDebugView::Enabled());

    ASSERT_TRUE(PumpUntil([] { return Find(false) && Find(true); }, k_JoinTimeout));
    NetworkPlayer& own = *Find(false);
    NetworkPlayer& dummy = *Find(true);
    ASSERT_TRUE(PumpUntil([&] { return own.HasDisplayPose(); }, k_JoinTimeout));
    CombatDebugView::Toggle();

    ScriptedPoseSource* attacker = dummy.Object().GetComponent<ScriptedPoseSource>();
    ASSERT_NE(attacker, nullptr);
    attacker->approachTarget = true;
    attacker->SetMode(ScriptedPoseSource::Mode::Attack);

    // The dummy's swings: the server's sweeps (misses at least, then contacts), the blades' trails
    // and the hits that land, each with a label.
    bool sweptAir = false;
    bool sweptBody = false;
    bool trail = false;
    ASSERT_TRUE(PumpUntil(
        [&] {
            sweptAir = sweptAir || Drawn(CombatDebugView::k_SweepMiss);
            sweptBody = sweptBody || Drawn(CombatDebugView::k_SweepContact);
            trail = trail || AnyTrail();
            return sweptAir && sweptBody && trail && !view->Hits().empty() && !own.IsDead();
        },
        k_FightTimeout))
        << "air " << sweptAir << " body " << sweptBody << " trail " << trail << " hits " << view->Hits().size();
    attacker->SetMode(ScriptedPoseSource::Mode::Idle);

    const CombatDebugView::HitEntry& hit = view->Hits().back();
    ASSERT_NE(hit.label.Get(), nullptr);
    const WorldText& label = *hit.label.Get();
    EXPECT_TRUE(label.Object().ActiveInHierarchy());
    EXPECT_EQ(label.Object().Layer(), Layers::DebugViz);
    EXPECT_NE(label.Text().find(" m/s  E "), std::string::npos) << label.Text();
    EXPECT_EQ(hit.r.victimObjectId, own.NetId());

    // The dummy's organs are outlined, and every outline is the dummy's: the host's own body never is.
    const eng::Mesh& mesh = DebugLines::Instance()->LineMesh();
    const eng::Vec3 dummyAt = dummy.DisplayPose().headPos;
    const eng::Vec3 ownAt = own.DisplayPose().headPos;
    int organPoints = 0;
    for (size_t i = 0; i < mesh.Colors().size(); ++i) {
        if (mesh.Colors()[i] != eng::ToColor32(CombatDebugView::s_Organ)) continue;
        ++organPoints;
        const eng::Vec3 p = mesh.Vertices()[i];
        const auto flat = [](eng::Vec3 v) { return eng::Vec3(v.x, 0.0f, v.z); };
        EXPECT_LT(eng::Distance(flat(p), flat(dummyAt)), eng::Distance(flat(p), flat(ownAt))) << i;
    }
    EXPECT_GT(organPoints, 0);

    // From beside the two: the main view's layers show the debug drawing, the screenshot camera's do not.
    eng::Camera* shot = nullptr;
    for (eng::Camera* camera : eng::Scene::FindAll<eng::Camera>(true)) {
        if (camera->Object().Name() == "DebugShotCamera") shot = camera;
    }
    ASSERT_NE(shot, nullptr);
    const eng::Vec3 middle = (dummyAt + ownAt) * 0.5f;
    const eng::Vec3 across = eng::Normalized(eng::Cross(dummyAt - ownAt, eng::k_Up));
    const eng::Vec3 from = middle + across * 1.5f + eng::Vec3(0.0f, 0.15f, 0.0f);
    auto target = eng::RenderTarget::Create(k_PictureWidth, k_PictureHeight);
    shot->SetTarget(target);
    shot->GetTransform().SetPositionAndRotation(from, eng::LookRotation(middle - eng::Vec3(0, 0.35f, 0) - from));
    eng::GameObject& eyes = eng::GameObject::Create("Eyes");
    eng::Camera& seen = eyes.AddComponent<eng::Camera>();
    seen.SetEnabled(false);
    seen.SetTarget(target);
    seen.SetFieldOfView(shot->FieldOfView());
    seen.SetClipPlanes(0.05f, 200.0f);
    seen.SetPostProcessing(true);
    eyes.GetTransform().SetPositionAndRotation(shot->GetTransform().Position(), shot->GetTransform().Rotation());
    Step();

    const eng::Image withView = Shoot(seen);
    const eng::Image shotWithView = Shoot(*shot);
    if (const char* pictures = std::getenv("QM_TEST_PICTURES"); pictures && *pictures) {
        std::filesystem::create_directories(pictures);
        withView.WritePng(std::filesystem::path(pictures) / "debug-view-fight.png");
        shotWithView.WritePng(std::filesystem::path(pictures) / "debug-view-screenshot.png");
    }
    // Everything the view draws put away, in the same frame: the screenshot is unchanged, while
    // the main view loses the drawing.
    DebugLines::Instance()->DrawRenderer()->SetForceRenderingOff(true);
    for (const CombatDebugView::HitEntry& entry : view->Hits()) {
        if (WorldText* shown = entry.label.Get()) shown->Object().SetActive(false);
    }
    const eng::Image withoutView = Shoot(seen);
    const eng::Image shotWithoutView = Shoot(*shot);
    EXPECT_TRUE(shotWithView.pixels == shotWithoutView.pixels);
    EXPECT_FALSE(withView.pixels == withoutView.pixels);
}

}  // namespace
}  // namespace qm::test

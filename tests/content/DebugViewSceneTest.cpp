// The combat debug view of the first scene over loopback, one process: the scene as a room with a
// player who joins and stands as its headset would, and the training dummy swinging at it while the
// view is on. The room's sweeps, the dummy's hit and organ volumes, the blades' trails and the
// hits the player receives all reach the view, and the screenshot tool's camera shows none of it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "../game/session/SessionFixture.h"
#include "content/DebugView.h"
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
#include "game/combat/BodyVolumes.h"
#include "game/core/Layers.h"
#include "game/core/startup/AppBootstrap.h"
#include "game/debugging/CombatDebugView.h"
#include "game/debugging/DebugLines.h"
#include "game/debugging/DebugShot.h"
#include "game/debugging/DebugShotRunner.h"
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

// A session's copy of the human, or of the dummy.
NetworkPlayer* CopyOn(const eng::NetSession& session, bool bot) {
    for (NetworkPlayer* player : NetworkPlayer::All()) {
        if (player->Session() == &session && player->IsBot.Value() == bot) return player;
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

// The lines of one outline: three circles of 16 for a sphere, four circles of 12 and four sides for
// a capsule, twelve edges for a box.
int OutlineLines(const WorldShape& s) {
    switch (s.kind) {
        case ShapeKind::Sphere:
            return 3 * 16;
        case ShapeKind::Capsule:
            return 4 * 12 + 4;
        default:
            return 12;
    }
}

int OrganLines(const BodyVolumes& body) {
    int lines = 0;
    for (const WorldShape& organ : body.organs) lines += OutlineLines(organ);
    return lines;
}

class DebugViewSceneTest : public SessionTest {
protected:
    void StartRoom(uint16_t port, const std::string& shotFolder) {
        Start({"-server", "-headless", "-port", std::to_string(port), "-shotAt", "100000"},
              GameConfig::CreateDefault().net, [shotFolder] {
                  AppBootstrap::Init();
                  BuildFirstScene();
                  // A room builds no view of its own; in this one process it stands for the
                  // client's, and the screenshot tool's runner for the client's tool.
                  BuildDebugView();
                  eng::GameObject::Create("DebugShot").AddComponent<DebugShot::Runner>(shotFolder + "/never.png");
              });
        ASSERT_TRUE(PumpUntil([] { return Session().IsRunning() && Session().IsServer(); }, k_JoinTimeout));
    }

    eng::NetSession& Join(uint16_t port) {
        eng::NetSession& client = ExtraSession();
        client.SetConnectionPayload(Network().Payload(Network().Password()));
        EXPECT_TRUE(client.StartClient("127.0.0.1", port));
        return client;
    }

    // The player's headset, as its pose step would send it: standing where its life began.
    void StreamPose(const eng::NetSession& client) {
        NetworkPlayer* own = CopyOn(client, false);
        if (!own || own->IsDead() || !own->IsSpawned()) return;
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
    StartRoom(*port, folder.Path().string());
    eng::RenderSettings::Current().msaaSamples = 1;
    eng::NetSession& room = Session();

    // The view and its lines, switched off until asked.
    CombatDebugView* view = CombatDebugView::Instance();
    ASSERT_NE(view, nullptr);
    ASSERT_NE(DebugLines::Instance(), nullptr);
    EXPECT_EQ(DebugLines::Instance()->DrawRenderer()->Object().Layer(), Layers::DebugViz);
    EXPECT_FALSE(CombatDebugView::Enabled());

    eng::NetSession& client = Join(*port);
    m_EachFrame = [this, &client] { StreamPose(client); };
    ASSERT_TRUE(PumpUntil([&] { return CopyOn(client, false) && CopyOn(room, true); }, k_JoinTimeout));
    NetworkPlayer& own = *CopyOn(client, false);
    NetworkPlayer& served = *CopyOn(room, false);
    NetworkPlayer& dummy = *CopyOn(room, true);
    ASSERT_TRUE(PumpUntil([&] { return served.HasDisplayPose() && dummy.HasDisplayPose(); }, k_JoinTimeout));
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

    // The dummy's organs are outlined around it, and its hit volumes in their regions' colours.
    const eng::Mesh& mesh = DebugLines::Instance()->LineMesh();
    const eng::Vec3 dummyAt = dummy.DisplayPose().headPos;
    const eng::Vec3 ownAt = served.DisplayPose().headPos;
    int nearDummy = 0;
    for (size_t i = 0; i < mesh.Colors().size(); ++i) {
        if (mesh.Colors()[i] != eng::ToColor32(CombatDebugView::s_Organ)) continue;
        if (eng::Distance(mesh.Vertices()[i], dummyAt) < 1.0f) ++nearDummy;
    }
    EXPECT_GT(nearDummy, 0);
    // Every other body with volumes is outlined whole: the room's copies of both and the client's
    // copy of the dummy. (The client's own copy poses no volumes here, having no headset of its own.)
    ASSERT_EQ(NetworkPlayer::Local(), &own);
    int othersLines = 0;
    int bodies = 0;
    for (NetworkPlayer* player : NetworkPlayer::All()) {
        if (player == &own) continue;
        if (const BodyVolumes* body = player->GetDisplayVolumes()) {
            othersLines += OrganLines(*body);
            ++bodies;
        }
    }
    EXPECT_GE(bodies, 2);
    const std::vector<eng::Color32> drawn = LineColours();
    EXPECT_EQ(std::count(drawn.begin(), drawn.end(), eng::ToColor32(CombatDebugView::s_Organ)), 2 * othersLines);
    eng::Color head = CombatDebugView::s_RegionColors[0];
    head.a *= CombatDebugView::k_VolumeAlpha;
    EXPECT_TRUE(Drawn(head));

    // From beside the two: the main view's layers show the debug drawing, the screenshot camera's do not.
    eng::Camera* shot = nullptr;
    for (eng::Camera* camera : eng::Scene::FindAll<eng::Camera>(true)) {
        if (camera->Object().Name() == "DebugShotCamera") shot = camera;
    }
    ASSERT_NE(shot, nullptr);
    const eng::Vec3 middle = (dummyAt + ownAt) * 0.5f;
    const eng::Vec3 across = eng::Normalized(eng::Cross(dummyAt - ownAt, eng::k_Up));
    const eng::Vec3 from = middle + across * 1.2f + eng::Vec3(0.0f, 0.1f, 0.0f);
    auto target = eng::RenderTarget::Create(k_PictureWidth, k_PictureHeight);
    shot->SetTarget(target);
    shot->GetTransform().SetPositionAndRotation(from, eng::LookRotation(middle - eng::Vec3(0, 0.35f, 0) - from));
    eng::GameObject& eyes = eng::GameObject::Create("Eyes");
    // The labels turn to the player's eyes.
    eyes.SetTag("MainCamera");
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

// The combat debug view in a room on loopback, one process: the player's own hit and organ volumes
// are never outlined, while every other copy of a body is, a bot this client owns among them.

#include <gtest/gtest.h>

#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "game/debugging/CombatDebugView.h"
#include "game/debugging/DebugLines.h"
#include "support/TreatmentScene.h"

namespace qm::test {
namespace {

using CombatDebugRoomTest = TreatmentTest;

TEST_F(CombatDebugRoomTest, ThePlayersOwnVolumesAreNeverDrawnButABotItOwnsIs) {
    eng::GameObject& object = eng::GameObject::Create("DebugView");
    // As the scene places them: the view draws before the lines gather the frame.
    object.AddComponent<CombatDebugView>();
    object.AddComponent<DebugLines>().material = eng::Material::Create("Unlit");
    CombatDebugView::Toggle();
    PumpFor(0.1);
    ASSERT_TRUE(m_Own->IsLocalHuman());
    ASSERT_NE(m_Own->GetDisplayVolumes(), nullptr) << "the player's own copy has volumes to leave out";
    ASSERT_TRUE(m_BotView->IsOwner() && m_BotView->IsBot.Value());

    // Organ outlines, by the body they stand nearer to on the floor. The player's place holds the
    // server's copy alone; the bot's holds both its copies, the server's and this client's own.
    const auto flat = [](eng::Vec3 v) { return eng::Vec3(v.x, 0.0f, v.z); };
    const eng::Vec3 own = flat(m_Own->DisplayPose().pelvisPos);
    const eng::Vec3 bot = flat(m_BotView->DisplayPose().pelvisPos);
    const eng::Mesh& mesh = DebugLines::Instance()->LineMesh();
    int nearOwn = 0;
    int nearBot = 0;
    for (size_t i = 0; i < mesh.Colors().size(); ++i) {
        if (mesh.Colors()[i] != eng::ToColor32(CombatDebugView::s_Organ)) continue;
        const eng::Vec3 at = flat(mesh.Vertices()[i]);
        ++(eng::Distance(at, own) < eng::Distance(at, bot) ? nearOwn : nearBot);
    }
    EXPECT_GT(nearOwn, 0);
    EXPECT_EQ(nearBot, 2 * nearOwn);
}

}  // namespace
}  // namespace qm::test

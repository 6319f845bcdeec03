// The server's hit reports as the combat debug view sees them over real loopback sessions: a
// harmless touch reaches the clients only while the view is switched on.

#include <algorithm>

#include "ServerDuelFixture.h"
#include "game/debugging/CombatDebugView.h"
#include "game/debugging/DebugLines.h"

namespace qm::test {
namespace {

class ServerDebugReportTest : public ServerDuelTest {
protected:
    static bool Seen(const CombatDebugView& view, float damage) {
        return std::any_of(view.Hits().begin(), view.Hits().end(),
                           [damage](const CombatDebugView::HitEntry& e) { return e.r.damage == damage; });
    }
};

TEST_F(ServerDebugReportTest, AHarmlessTouchIsReportedOnlyWhileTheViewIsOn) {
    eng::GameObject& shown = eng::GameObject::Create("DebugView");
    CombatDebugView& view = shown.AddComponent<CombatDebugView>();
    shown.AddComponent<DebugLines>();

    eng::NetSession& server = Server();
    eng::NetSession& peerA = Client("a", server.Port());
    eng::NetSession& peerB = Client("b", server.Port());
    NetworkPlayer& a = SpawnHuman(server, peerA.LocalClientId(), {0, 0, 0});
    NetworkPlayer& b = SpawnHuman(server, peerB.LocalClientId(), {2, 0, 0});
    ASSERT_TRUE(PumpUntil([&] { return CopyOn(peerA, b.NetId()) != nullptr && CopyOn(peerB, a.NetId()) != nullptr; }));

    HitResult touch;
    touch.attackerId = a.CombatId();
    touch.victimId = b.CombatId();
    touch.swordId = 991;
    touch.impactType = ImpactType::Flat;
    touch.contact.region = RegionType::Arm;
    touch.damage = 0.005f;
    touch.organs = std::vector<OrganHit>{};
    HitResult wound = touch;
    wound.damage = 3.0f;

    // Off: the touch goes nowhere. The wound that follows is sent after it, so had the touch been
    // sent it would have arrived first, when the view was already on.
    ASSERT_FALSE(CombatDebugView::Enabled());
    m_Combat->ApplyHit(touch, ItemKind::Sword, WoundFlags::None, 0, 1.0f);
    CombatDebugView::Toggle();
    m_Combat->ApplyHit(wound, ItemKind::Sword, WoundFlags::None, 0, 1.0f);
    ASSERT_TRUE(PumpUntil([&] { return Seen(view, 3.0f); }));
    PumpFor(0.3);
    EXPECT_FALSE(Seen(view, 0.005f));

    // On: the same touch is reported, and names the victim and the region it touched.
    m_Combat->ApplyHit(touch, ItemKind::Sword, WoundFlags::None, 0, 1.0f);
    ASSERT_TRUE(PumpUntil([&] { return Seen(view, 0.005f); }));
    const auto entry = std::find_if(view.Hits().begin(), view.Hits().end(),
                                    [](const CombatDebugView::HitEntry& e) { return e.r.damage == 0.005f; });
    EXPECT_EQ(entry->r.victimObjectId, b.NetId());
    EXPECT_EQ(entry->r.region, static_cast<uint8_t>(RegionType::Arm));
    EXPECT_FALSE(entry->r.blocked);
}

}  // namespace
}  // namespace qm::test

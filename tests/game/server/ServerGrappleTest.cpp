// Grapples through a real room: the rig's hand closes on the bot's wrist, the server confirms, and
// the hold lasts until the hands part, the hand opens, its time is up or either fighter falls.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/system/Log.h"
#include "game/weapons/NetworkSword.h"
#include "support/TreatmentScene.h"

namespace qm::test {
namespace {

constexpr double k_GrabTimeout = 3.0;   // s of game time for an answer to arrive
constexpr float k_PartDistance = 0.7f;  // m the hand moves away to tear free

class GrappleTest : public TreatmentTest {
protected:
    // The right hand on the bot's left wrist as this peer shows it.
    void ReachForWrist() { MoveHand(Hand::Right, m_BotView->DisplayPose().HandPos(Hand::Left)); }

    bool Held() const {
        return m_Own->GrabbingWith(Hand::Right) && m_Combat->Grapples().size() == 1 && m_BotView->Holds().size() == 1;
    }
    bool Free() const {
        return !m_Own->GrabbingWith(Hand::Right) && m_Combat->Grapples().empty() && m_BotView->Holds().empty();
    }
};

TEST_F(GrappleTest, AWristGrabTakesAFirmGripAndHoldsThroughALooserOne) {
    ReachForWrist();
    // Half a grip does not close an open hand.
    Grip(Hand::Right, 0.5f);
    PumpFor(0.4);
    EXPECT_TRUE(m_Own->GrabOf(Hand::Right).target.IsEmpty());
    EXPECT_TRUE(m_Combat->Grapples().empty());

    Grip(Hand::Right, 0.8f);
    ASSERT_TRUE(PumpUntil([&] { return Held(); }, k_GrabTimeout));
    const ServerCombat::Grapple& g = m_Combat->Grapples().front();
    EXPECT_EQ(g.grabber.Get(), m_Human);
    EXPECT_EQ(g.target.Get(), m_Bot);
    EXPECT_EQ(g.targetHand, Hand::Left);
    EXPECT_EQ(g.weapon.Get(), nullptr);
    EXPECT_EQ(m_BotView->Holds().front().hand, Hand::Left) << "the bot knows which of its hands is held";

    // Loosened to half, the hand stays closed, the pose keeps saying so, and the hold stays.
    Grip(Hand::Right, 0.5f);
    PumpFor(1.0);
    EXPECT_TRUE(Held());
}

TEST_F(GrappleTest, AGrabRightAfterARefusedOneIsIgnoredAsIs) {
    ReachForWrist();
    eng::LogCapture log;
    const auto grab = [&](Hand targetHand) {
        m_Own->GrappleRpc(WireHand{Hand::Right}, m_Bot->NetId(), 0, WireHand{targetHand});
    };
    // A wrist grab naming no hand is refused, but counts for the spacing: the honest grab sent with
    // it is ignored, so a client cannot probe its reach by asking every frame.
    grab(Hand::None);
    grab(Hand::Left);
    PumpFor(0.1);
    EXPECT_FALSE(log.Contains("takes hold of"));
    PumpFor(0.2);
    grab(Hand::Left);
    EXPECT_TRUE(PumpUntil([&] { return log.Contains("takes hold of"); }, k_GrabTimeout));
}

class GrappleEndTest;

struct EndCase {
    const char* name;
    const char* reason;  // as the server's log gives it
    std::function<void(GrappleEndTest&)> end;
};

class GrappleEndTest : public GrappleTest, public ::testing::WithParamInterface<EndCase> {
public:
    // What the cases do to end the hold.
    void PullAway() { MoveHand(Hand::Right, RigHand(Hand::Right) + eng::Vec3(0.0f, 0.0f, -k_PartDistance)); }
    void OpenHand() { Grip(Hand::Right, 0.0f); }
    void KnockDown(bool target) {
        NetworkPlayer& who = target ? *m_Bot : *m_Human;
        EXPECT_TRUE(m_Combat->KnockDown(who, {0.0f, 0.0f, target ? 1.0f : -1.0f}, 40.0f));
    }
};

TEST_P(GrappleEndTest, AWristGrabHoldsUntilTheHandsPartTimeRunsOutOrSomeoneFalls) {
    const EndCase& c = GetParam();
    eng::LogCapture log;
    ReachForWrist();
    Grip(Hand::Right, 1.0f);
    ASSERT_TRUE(PumpUntil([&] { return Held(); }, k_GrabTimeout));
    PumpFor(0.6);  // past the moment an open hand would end it
    ASSERT_TRUE(Held());

    c.end(*this);
    const double limit = GameConfig::Instance().combat.grappleMaxTime + 2.0;
    ASSERT_TRUE(PumpUntil([&] { return Free(); }, limit));
    EXPECT_TRUE(log.Contains(std::string("[Quillmarch] GRAPPLE over (") + c.reason + ")")) << c.name;
    EXPECT_EQ(log.Count("[Quillmarch] GRAPPLE over"), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Ends, GrappleEndTest,
    ::testing::Values(EndCase{"HandsPart", "torn free", [](GrappleEndTest& test) { test.PullAway(); }},
                      EndCase{"HandOpens", "let go", [](GrappleEndTest& test) { test.OpenHand(); }},
                      EndCase{"TimeRunsOut", "time", [](GrappleEndTest&) {}},
                      EndCase{"TargetFalls", "knocked down", [](GrappleEndTest& test) { test.KnockDown(true); }},
                      EndCase{"GrabberFalls", "knocked down", [](GrappleEndTest& test) { test.KnockDown(false); }}),
    [](const ::testing::TestParamInfo<EndCase>& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace qm::test

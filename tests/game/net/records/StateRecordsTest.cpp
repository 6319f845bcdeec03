/*
 * Checks the small state records by themselves, without a stream: their accessors, their equality
 * and hash, and the time window of a knock. Equality is the main subject, because the records
 * treat a NaN and tiny differences differently. The equality tests mostly copy a record, change
 * one field and compare, resetting the copy where changes must not add up.
 */
#include <gtest/gtest.h>

#include <limits>

#include "game/core/BodyTables.h"
#include "game/net/records/HealthState.h"
#include "game/net/records/KnockState.h"
#include "game/net/records/PlayerLifeState.h"
#include "game/net/records/Reports.h"

namespace qm {
namespace {

constexpr float k_NaN = std::numeric_limits<float>::quiet_NaN();

// Impairments are bytes over 255, so 51 reads as 0.2 and 102 as 0.4. An index that names no limb,
// here 4 or -1, gives 0 instead of reading another field.
TEST(HealthState, AccessorsReadTheRightBytes) {
    HealthState h;
    h.supplyLeft = static_cast<uint8_t>(Supply::Bandage);
    h.supplyRight = static_cast<uint8_t>(Supply::Tourniquet);
    h.armLeft = 51;
    h.armRight = 102;
    h.legLeft = 153;
    h.legRight = 255;
    h.breath = 255;
    h.guts = 51;
    EXPECT_EQ(h.SupplyIn(Hand::Left), Supply::Bandage);
    EXPECT_EQ(h.SupplyIn(Hand::Right), Supply::Tourniquet);
    // As with the pose accessors, anything but Left means the right hand.
    EXPECT_EQ(h.SupplyIn(Hand::None), Supply::Tourniquet);
    EXPECT_FLOAT_EQ(h.Impairment(Limbs::ArmL), 0.2f);
    EXPECT_FLOAT_EQ(h.Impairment(Limbs::ArmR), 0.4f);
    EXPECT_FLOAT_EQ(h.Impairment(Limbs::LegL), 0.6f);
    EXPECT_FLOAT_EQ(h.Impairment(Limbs::LegR), 1.0f);
    EXPECT_EQ(h.Impairment(4), 0.0f);
    EXPECT_EQ(h.Impairment(-1), 0.0f);
    EXPECT_FLOAT_EQ(h.BreathLoss(), 1.0f);
    EXPECT_FLOAT_EQ(h.GutsOut(), 0.2f);
}

TEST(HealthState, EqualityDecidesWhatIsResent) {
    HealthState a;
    a.health = k_NaN;
    a.maxHealth = 100;
    // A NaN health equals its own copy, against the usual float rule; otherwise an unchanged
    // record would look new at every comparison.
    HealthState b = a;
    EXPECT_EQ(a, b) << "a NaN that stays is no change";
    EXPECT_EQ(a.Hash(), b.Hash());
    b.health = 0.0f;
    EXPECT_NE(a, b);
    a.health = -0.0f;
    EXPECT_EQ(a, b);
    // The two zeros have different bits, so the hash can't be taken over the raw float.
    EXPECT_EQ(a.Hash(), b.Hash()) << "+0 and -0 are equal, so they hash alike";
    b.eyes = HealthState::k_RightEyeLost;
    EXPECT_NE(a, b);
    b.eyes = 0;
    b.guts = 1;
    EXPECT_NE(a, b);
}

TEST(FatalWound, FromACauseAndTolerantEquality) {
    const FatalWound w = FatalWound::From(DeathCause::BloodLoss);
    EXPECT_EQ(w.cause, DeathCause::BloodLoss);
    EXPECT_EQ(w.bone, 255);
    EXPECT_EQ(w.region, FatalWound::None);
    EXPECT_EQ(w.organ, FatalWound::None);
    EXPECT_EQ(w.impactType, FatalWound::None);
    EXPECT_EQ(w.weapon, FatalWound::None);
    EXPECT_EQ(w.flags, WoundFlags::None);
    EXPECT_EQ(w.killerObjectId, 0u);
    EXPECT_EQ(w, FatalWound::From(DeathCause::BloodLoss));
    EXPECT_NE(w, FatalWound::From(DeathCause::HealthDepleted));

    FatalWound near = w;
    // The tolerance covers the impulse, so this nudge counts as no change, while the 1e-3 added
    // below does.
    near.impulse.y += 1e-6f;
    EXPECT_EQ(w, near);
    EXPECT_EQ(w.Hash(), near.Hash());
    near.impulse.y += 1e-3f;
    EXPECT_NE(w, near);
    FatalWound poisoned = w;
    // No distance to a NaN is within a tolerance, so the record differs even from itself, unlike a
    // NaN health.
    poisoned.point.x = k_NaN;
    EXPECT_NE(poisoned, poisoned) << "a NaN point equals nothing";
    FatalWound killed = w;
    killed.killerObjectId = 5;
    EXPECT_NE(w, killed);
}

TEST(PlayerLifeState, EqualityToleratesTinyMovesOfTheSpawn) {
    PlayerLifeState a;
    a.lifeId = 3;
    a.spawnPos = {1, 0, 2};
    // The copy still compares equal below, so a NaN death time counts as unchanged, whereas a NaN
    // in the wound's point would not.
    a.deathTime = std::numeric_limits<double>::quiet_NaN();
    a.wound = FatalWound::From(DeathCause::None);
    PlayerLifeState b = a;
    b.spawnPos.x += 0.000001f;
    EXPECT_EQ(a, b);
    EXPECT_EQ(a.Hash(), b.Hash());
    b.spawnPos.x += 0.001f;
    EXPECT_NE(a, b);

    b = a;
    b.wound.point.z = 0.5f;
    EXPECT_NE(a, b) << "the wound compares too";
    b = a;
    b.respawnTime = 1;
    EXPECT_NE(a, b);
    b = a;
    b.dead = true;
    EXPECT_NE(a, b);
}

TEST(KnockState, ActiveFromTheBlowUntilTheRise) {
    const KnockState k{10.0, 2.0f, 0.0f, 1};
    // 0.45f must stay a float: widened to double it differs from 0.45 by about 1e-8, far more than
    // this comparison allows. The window ends near 13.45.
    EXPECT_DOUBLE_EQ(k.End(), 10.0 + 0.45f + 2.0 + 1.0);
    EXPECT_FALSE(k.ActiveAt(9.999));
    EXPECT_TRUE(k.ActiveAt(10.0));
    EXPECT_TRUE(k.ActiveAt(13.44));
    // The end itself is outside the window, while the start is inside.
    EXPECT_FALSE(k.ActiveAt(k.End()));
    EXPECT_FALSE(KnockState{}.ActiveAt(0.0));
    // Time 1.0 would lie well within a five second knock, but a start time of 0 means there is
    // none.
    EXPECT_FALSE((KnockState{0.0, 5.0f, 0.0f, 1}.ActiveAt(1.0)));

    EXPECT_EQ(k, (KnockState{10.0, 2.0f, 0.0f, 1}));
    EXPECT_EQ(k.Hash(), (KnockState{10.0, 2.0f, 0.0f, 1}.Hash()));
    EXPECT_NE(k, (KnockState{10.0, 2.0f, 0.0f, 2}));
    const KnockState nan{10.0, k_NaN, 0.0f, 1};
    EXPECT_NE(nan, nan) << "exact equality: a NaN is never equal";
}

// One matching flag is enough, so an empty mask matches nothing, the reverse of PoseSnapshot::Has.
TEST(HitReport, HasAsksForAnyOfTheFlags) {
    HitReport h;
    h.flags = HitFlags::TornOff;
    EXPECT_TRUE(h.Has(HitFlags::Bisected | HitFlags::TornOff));
    EXPECT_FALSE(h.Has(HitFlags::Bisected | HitFlags::Hanging));
    EXPECT_FALSE(h.Has(HitFlags::None));
}

}  // namespace
}  // namespace qm

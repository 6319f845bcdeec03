// The projectile's wire record: the stuck fields travel only once it has stuck, a reader of a
// flying state keeps what it held, and equality is tolerant where the hash leaves fields out.

#include <gtest/gtest.h>

#include "engine/system/Stream.h"
#include "game/net/records/ProjectileState.h"

namespace qm {
namespace {

ProjectileState Stuck() {
    ProjectileState s;
    s.origin = {1.0f, 1.5f, -2.0f};
    s.velocity = {0.0f, 2.0f, 49.0f};
    s.launchTime = 12.5;
    s.shooterObjectId = 7;
    s.shotId = 300;
    s.phase = ProjectilePhase::InBody;
    s.target = 9;
    s.bone = 3;
    s.stuckPos = {0.01f, 0.2f, 0.05f};
    s.stuckRot = eng::Euler(10.0f, 20.0f, 0.0f);
    return s;
}

TEST(ProjectileState, OnlyAStuckStateCarriesWhereItStuck) {
    ProjectileState flying = Stuck();
    flying.phase = ProjectilePhase::Flying;
    EXPECT_EQ(eng::WriteRecord(flying).size(), ProjectileState::k_FlyingWireSize);
    EXPECT_EQ(eng::WriteRecord(Stuck()).size(), ProjectileState::k_StuckWireSize);

    // A peer that held a stuck state and reads a flying one keeps its stuck fields.
    ProjectileState held = Stuck();
    ASSERT_TRUE(eng::ReadRecord(eng::WriteRecord(flying), held));
    EXPECT_EQ(held.phase, ProjectilePhase::Flying);
    EXPECT_EQ(held.target, 9u);
    EXPECT_EQ(held.bone, 3);

    ProjectileState read;
    ASSERT_TRUE(eng::ReadRecord(eng::WriteRecord(Stuck()), read));
    EXPECT_EQ(read, Stuck());
    EXPECT_EQ(eng::WriteRecord(read), eng::WriteRecord(Stuck()));
}

TEST(ProjectileState, EqualWithinTolerancesAndHashedAlike) {
    const ProjectileState a = Stuck();
    ProjectileState b = a;
    b.origin.x += 5e-6f;  // within 1e-10 m^2
    b.stuckRot = eng::Euler(10.0f, 20.0001f, 0.0f);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a.Hash(), b.Hash());
    b.launchTime = -0.0;
    ProjectileState c = a;
    c.launchTime = 0.0;
    EXPECT_EQ(b, c);
    EXPECT_EQ(b.Hash(), c.Hash()) << "+0 and -0 hash alike";

    struct Change {
        const char* what;
        void (*apply)(ProjectileState&);
    };
    const Change changes[] = {
        {"origin", [](ProjectileState& s) { s.origin.y += 1e-4f; }},
        {"velocity", [](ProjectileState& s) { s.velocity.z += 1e-4f; }},
        {"launch time", [](ProjectileState& s) { s.launchTime += 1e-9; }},
        {"shooter", [](ProjectileState& s) { s.shooterObjectId = 8; }},
        {"shot", [](ProjectileState& s) { s.shotId = 301; }},
        {"phase", [](ProjectileState& s) { s.phase = ProjectilePhase::InShield; }},
        {"target", [](ProjectileState& s) { s.target = 10; }},
        {"bone", [](ProjectileState& s) { s.bone = 4; }},
        {"stuck position", [](ProjectileState& s) { s.stuckPos.z += 1e-4f; }},
        {"stuck rotation", [](ProjectileState& s) { s.stuckRot = eng::Euler(10.0f, 21.0f, 0.0f); }},
    };
    for (const Change& change : changes) {
        ProjectileState changed = a;
        change.apply(changed);
        EXPECT_NE(changed, a) << change.what;
    }
}

}  // namespace
}  // namespace qm

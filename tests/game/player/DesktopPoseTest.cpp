// The desktop stand-in's standing head and resting hands, read through the rig, pass the server's
// checks frame after frame.

#include <gtest/gtest.h>

#include "RigFixture.h"
#include "engine/tracking/DesktopDevice.h"
#include "game/server/validation/PoseValidator.h"
#include "support/PoseBuilder.h"

namespace qm::test {
namespace {

// Installs the desktop device as the tracking source, steps the rig 30 times, rebuilds a pose
// snapshot from the head and hands it reports, and requires the validator to accept each one. The
// stream must first be begun with the same life, 1, that the snapshots carry.
TEST_F(RigTest, TheDesktopPosePassesTheServersChecks) {
    eng::TrackingSystem::Install(std::make_unique<eng::DesktopDevice>());
    Step();
    const NetConfig cfg;
    const PoseValidator validator(cfg);
    PoseValidator::BodyStream stream;
    double now = 10.0;
    PoseValidator::BeginLife(stream, 1, Rig().GetHead().position, now);
    for (int tick = 0; tick < 30; ++tick) {
        Step();
        // The test keeps its own clock. The same value stamps the pose and is passed as the
        // current time, so the snapshot has no age.
        now += 1.0 / 60.0;
        const TrackedPoint head = Rig().GetHead();
        const TrackedPoint left = Rig().GetHand(Hand::Left);
        const TrackedPoint right = Rig().GetHand(Hand::Right);
        ASSERT_TRUE(head.tracked && left.tracked && right.tracked);
        PoseSnapshot pose = PoseBuilder()
                                .Standing({head.position.x, Rig().FloorY(), head.position.z}, 0.0f)
                                .EyeHeight(head.position.y - Rig().FloorY())
                                .HandWorld(Hand::Left, left.position, left.rotation)
                                .HandWorld(Hand::Right, right.position, right.rotation)
                                .Time(now)
                                .LifeId(1)
                                .Build();
        // Cleared each tick so that no earlier reason is printed, and guarded below because
        // streaming a null char pointer is undefined.
        const char* reason = nullptr;
        ASSERT_TRUE(validator.ValidateBody(stream, pose, now, reason)) << (reason ? reason : "") << " at " << tick;
    }
}

}  // namespace
}  // namespace qm::test

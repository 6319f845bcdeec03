// The one crossing from the headset's right-handed space into ours: what is ahead, to the right
// and above stays so, and a turn seen from above keeps its sense as the player feels it.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/math/Rotation.h"
#include "engine/xr/XrConvert.h"

namespace eng::xr {
namespace {

constexpr float k_Near = 1e-5f;

XrQuaternionf AboutAxis(float x, float y, float z, float degrees) {
    const float half = 0.5f * degrees * 0.017453292f;
    return {x * std::sin(half), y * std::sin(half), z * std::sin(half), std::cos(half)};
}

// The same turn applied in the runtime's own space, for comparison.
XrVector3f Turn(const XrQuaternionf& q, XrVector3f v) {
    const Vec3 u(q.x, q.y, q.z);
    const Vec3 p(v.x, v.y, v.z);
    const Vec3 t = 2.0f * glm::cross(u, p);
    const Vec3 r = p + q.w * t + glm::cross(u, t);
    return {r.x, r.y, r.z};
}

void ExpectNear(Vec3 a, Vec3 b) {
    EXPECT_NEAR(a.x, b.x, k_Near);
    EXPECT_NEAR(a.y, b.y, k_Near);
    EXPECT_NEAR(a.z, b.z, k_Near);
}

TEST(XrConvertTest, AheadRightAndUpKeepTheirMeaning) {
    ExpectNear(FromRuntime(XrVector3f{0.0f, 0.0f, -1.0f}), Vec3(0.0f, 0.0f, 1.0f));  // ahead
    ExpectNear(FromRuntime(XrVector3f{1.0f, 0.0f, 0.0f}), Vec3(1.0f, 0.0f, 0.0f));   // right
    ExpectNear(FromRuntime(XrVector3f{0.0f, 1.0f, 0.0f}), Vec3(0.0f, 1.0f, 0.0f));   // up
    ExpectNear(FromRuntime(ToRuntime(Vec3(0.3f, -1.2f, 4.5f))), Vec3(0.3f, -1.2f, 4.5f));
}

TEST(XrConvertTest, ATurnedThingPointsTheSameWayInBothSpaces) {
    struct Case {
        const char* name;
        XrQuaternionf turn;
    };
    // Right-handed positive turns: about y turns ahead toward the left, about x turns ahead up.
    const Case cases[] = {
        {"head turned 30 degrees left", AboutAxis(0, 1, 0, 30.0f)},
        {"hand pitched up 90 degrees", AboutAxis(1, 0, 0, 90.0f)},
        {"wrist rolled 45 degrees", AboutAxis(0, 0, 1, 45.0f)},
        {"an oblique turn", AboutAxis(0.48f, 0.6f, 0.64f, 127.0f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Quat ours = FromRuntime(c.turn);
        for (const XrVector3f axis : {XrVector3f{0, 0, -1}, XrVector3f{1, 0, 0}, XrVector3f{0, 1, 0}}) {
            ExpectNear(ours * FromRuntime(axis), FromRuntime(Turn(c.turn, axis)));
        }
        const XrQuaternionf back = ToRuntime(ours);
        EXPECT_NEAR(back.x, c.turn.x, k_Near);
        EXPECT_NEAR(back.w, c.turn.w, k_Near);
    }
    // Seen from above, a turn to the left is a turn to the left: ahead swings toward -x.
    EXPECT_LT((FromRuntime(AboutAxis(0, 1, 0, 30.0f)) * Vec3(0.0f, 0.0f, 1.0f)).x, -0.4f);
}

TEST(XrConvertTest, AFieldOfViewKeepsItsSidesInDegrees) {
    const FovAngles fov = FromRuntime(XrFovf{-0.87266463f, 0.6981317f, 0.7853982f, -0.8f});
    EXPECT_NEAR(fov.left, -50.0f, 1e-3f);
    EXPECT_NEAR(fov.right, 40.0f, 1e-3f);
    EXPECT_NEAR(fov.up, 45.0f, 1e-3f);
    EXPECT_NEAR(fov.down, -45.836624f, 1e-3f);
}

}  // namespace
}  // namespace eng::xr

/*
 * Adds the drawn geometry of two braziers, a crate, a plank, a barrel and a bucket to a builder
 * the caller owns, so several props can go into one model, each at its own placement. Lathes,
 * boxes and ellipsoids are handed the placement, while tube paths must first be turned point by
 * point with at.Point. The crate, plank, barrel and bucket are centred on their origin, as their
 * colliders in PropBodies.cpp are, so a change of proportions here needs the same change there.
 */
#include "content/items/PropShapes.h"

#include <array>
#include <cmath>
#include <numbers>
#include <vector>

#include "content/art/Paint.h"

namespace qm {

using eng::Vec3;

namespace {

// Staves, heads and hoops share this count so that their facets line up. A 20-sided ring dips
// about 1.2% inside its radius between corners, so a hoop with another count could sink into the
// body in places.
constexpr int k_RoundSides = 20;  // sectors of round props
constexpr float k_TwoPi = 2.0f * std::numbers::pi_v<float>;

// A flat iron hoop around a round body: a short ring standing a little proud of it.
void Hoop(ShapeBuilder& b, const Placement& at, float radius, float y, float width) {
    // The profile starts and ends on the body's radius and leaves out the inner face, which the
    // body hides. The outer face stands 8 mm beyond the radius, and so outside the barrel and
    // bucket hulls too.
    const LatheKey keys[4] = {{radius, y - width * 0.5f},
                              {radius + 0.008f, y - width * 0.5f},
                              {radius + 0.008f, y + width * 0.5f},
                              {radius, y + width * 0.5f}};
    b.Lathe(Sub(Paint::Iron), at, keys, k_RoundSides, false);
}

}  // namespace

void BrazierShape(ShapeBuilder& b, const Placement& at) {
    b.SetTile(0.5f);
    const float bowlY = k_BrazierBowlHeight;
    // The bowl: a shallow iron dish with a rolled rim, its bed of coals a little below the rim.
    const LatheKey bowl[] = {{0.0f, bowlY - 0.16f},
                             {0.2f, bowlY - 0.15f},
                             {0.34f, bowlY - 0.08f},
                             {k_BrazierBowlRadius, bowlY + 0.04f},
                             {k_BrazierBowlRadius + 0.03f, bowlY + 0.06f},
                             {k_BrazierBowlRadius - 0.02f, bowlY + 0.05f},
                             {0.3f, bowlY - 0.02f}};
    b.Lathe(Sub(Paint::Iron), at, bowl, 24, false);
    // The coals close the bowl: its profile stops at radius 0.3 at this same height, inside their
    // 0.33. Their top reaches bowlY + 0.05, 1 cm under the rim.
    b.Ellipsoid(Sub(Paint::Coals), at.Then({Vec3(0.0f, bowlY - 0.02f, 0.0f)}), Vec3(0.33f, 0.07f, 0.33f), 6, 18);
    // Three splayed legs meeting a ring under the bowl, and a foot ring on the floor.
    for (int i = 0; i < 3; ++i) {
        const float th = k_TwoPi * static_cast<float>(i) / 3.0f + 0.5f;
        const Vec3 out(std::cos(th), 0.0f, std::sin(th));
        // Each leg ends 3 cm above the bowl's underside at radius 0.2, so its tip is hidden
        // between the iron and the coals.
        const std::array<Vec3, 3> path = {at.Point(out * 0.36f + Vec3(0.0f, 0.0f, 0.0f)),
                                          at.Point(out * 0.3f + Vec3(0.0f, 0.5f, 0.0f)),
                                          at.Point(out * 0.2f + Vec3(0.0f, bowlY - 0.12f, 0.0f))};
        const std::array<float, 3> radii = {0.022f, 0.018f, 0.016f};
        b.Tube(Sub(Paint::Iron), path, radii, 8);
    }
    Hoop(b, at, 0.2f, bowlY - 0.15f, 0.04f);
    // The ring runs 0.22 m above the floor. A leg narrows from 0.36 to 0.3 over its first 0.5 m,
    // which gives about 0.334 at that height, so a radius of 0.33 passes through all three legs.
    // Point 24 repeats point 0 to close the loop.
    std::vector<Vec3> foot;
    std::vector<float> footRadii;
    for (int j = 0; j <= 24; ++j) {
        const float th = k_TwoPi * static_cast<float>(j) / 24.0f;
        foot.push_back(at.Point(Vec3(std::cos(th) * 0.33f, 0.22f, std::sin(th) * 0.33f)));
        footRadii.push_back(0.012f);
    }
    b.Tube(Sub(Paint::Iron), foot, footRadii, 6, false);
}

// The origin is the middle of the coals, and the wall lies toward -z. The back plate fills z from
// -0.32 to -0.30 and y from -0.51 to -0.09, so the arm (y -0.12) and the strut (y -0.45) both end
// on its front face; move the three together.
void WallBrazierShape(ShapeBuilder& b, const Placement& at) {
    b.SetTile(0.5f);
    const LatheKey bowl[] = {{0.0f, -0.1f}, {0.14f, -0.08f}, {0.2f, 0.03f}, {0.22f, 0.05f}, {0.18f, 0.04f}};
    b.Lathe(Sub(Paint::Iron), at, bowl, 16, false);
    b.Ellipsoid(Sub(Paint::Coals), at.Then({Vec3(0.0f, 0.0f, 0.0f)}), Vec3(0.17f, 0.04f, 0.17f), 5, 14);
    // The bracket: an arm from the wall under the bowl and a strut down to the wall.
    const std::array<Vec3, 3> arm = {at.Point(Vec3(0.0f, -0.1f, 0.0f)), at.Point(Vec3(0.0f, -0.12f, -0.18f)),
                                     at.Point(Vec3(0.0f, -0.12f, -0.3f))};
    const std::array<float, 3> armRadii = {0.018f, 0.018f, 0.018f};
    b.Tube(Sub(Paint::Iron), arm, armRadii, 8);
    const std::array<Vec3, 2> strut = {at.Point(Vec3(0.0f, -0.11f, -0.1f)), at.Point(Vec3(0.0f, -0.45f, -0.3f))};
    const std::array<float, 2> strutRadii = {0.014f, 0.014f};
    b.Tube(Sub(Paint::Iron), strut, strutRadii, 8);
    b.Box(Sub(Paint::Iron), at.Then({Vec3(0.0f, -0.3f, -0.31f)}), Vec3(0.09f, 0.42f, 0.02f));
}

void CrateShape(ShapeBuilder& b, const Placement& at, Vec3 size) {
    b.SetTile(1.0f);
    b.SetGrain(true);
    const Vec3 h = size * 0.5f;
    constexpr float k_Frame = 0.06f;  // m, width of the framing battens
    // The boards are 1 cm short of the size on each side, which is what lets the battens stand
    // proud while their outer faces stay exactly on it.
    b.Box(Sub(Paint::Timber), at, size - Vec3(0.02f));
    // Battens along every edge, standing proud of the boards.
    for (int axis = 0; axis < 3; ++axis) {
        for (float s1 : {-1.0f, 1.0f}) {
            for (float s2 : {-1.0f, 1.0f}) {
                Vec3 centre(0.0f), extent(k_Frame);
                // The two axes across the batten: for axis 0 these are y and z, and the four signs
                // give the four edges along x, twelve battens in all.
                const int u = (axis + 1) % 3, v = (axis + 2) % 3;
                centre[u] = s1 * (h[u] - k_Frame * 0.5f);
                centre[v] = s2 * (h[v] - k_Frame * 0.5f);
                extent[axis] = size[axis];
                b.Box(Sub(Paint::DarkTimber), at.Then({centre}), extent);
            }
        }
    }
    // Iron corner plates.
    for (float x : {-1.0f, 1.0f}) {
        for (float y : {-1.0f, 1.0f}) {
            for (float z : {-1.0f, 1.0f}) {
                // A plate's centre is 0.035 inside the corner and its half size is 0.0425, so it
                // reaches 7.5 mm past the given size.
                b.Box(Sub(Paint::Iron), at.Then({Vec3(x * (h.x - 0.035f), y * (h.y - 0.035f), z * (h.z - 0.035f))}),
                      Vec3(0.085f));
            }
        }
    }
}

void PlankShape(ShapeBuilder& b, const Placement& at) {
    b.SetTile(1.2f);
    b.SetGrain(true);
    b.Box(Sub(Paint::Timber), at, k_PlankSize);
}

void BarrelShape(ShapeBuilder& b, const Placement& at) {
    b.SetTile(0.9f);
    const float h = k_BarrelHeight * 0.5f;
    // BarrelHull repeats this share and the nine rings below; change both together or the collider
    // no longer lies flush.
    const float end = k_BarrelRadius * 0.84f;
    std::vector<LatheKey> staves;
    for (int i = 0; i <= 8; ++i) {
        const float t = static_cast<float>(i) / 8.0f;
        const float bulge = std::sin(t * std::numbers::pi_v<float>);
        staves.push_back({end + (k_BarrelRadius - end) * bulge, -h + t * k_BarrelHeight});
    }
    b.Lathe(Sub(Paint::DarkTimber), at, staves, k_RoundSides, false);
    // Heads set a little into the ends, and four hoops.
    const LatheKey top[] = {{end, h}, {end - 0.015f, h}, {end - 0.015f, h - 0.025f}, {0.0f, h - 0.025f}};
    b.Lathe(Sub(Paint::Timber), at, top, k_RoundSides, false);
    const LatheKey bottom[] = {{0.0f, -h + 0.025f}, {end - 0.015f, -h + 0.025f}, {end - 0.015f, -h}, {end, -h}};
    b.Lathe(Sub(Paint::Timber), at, bottom, k_RoundSides, false);
    for (float t : {0.06f, 0.3f, 0.7f, 0.94f}) {
        // The hoops follow the staves' own curve: at t = 0.3 the bulge is 0.81, so the radius is
        // 0.97 of the belly's.
        const float bulge = std::sin(t * std::numbers::pi_v<float>);
        Hoop(b, at, end + (k_BarrelRadius - end) * bulge, -h + t * k_BarrelHeight, 0.035f);
    }
}

void BucketShape(ShapeBuilder& b, const Placement& at) {
    b.SetTile(0.4f);
    const float h = k_BucketHeight * 0.5f;
    // BucketHull uses the same share for its foot.
    const float foot = k_BucketRadius * 0.8f;
    // Wall and floor as one turned shell, open at the top.
    const LatheKey shell[] = {
        {k_BucketRadius - 0.012f, h}, {foot - 0.012f, -h + 0.02f}, {0.0f, -h + 0.02f}, {0.0f, -h}, {foot, -h},
        {k_BucketRadius, h}};
    b.Lathe(Sub(Paint::Timber), at, shell, k_RoundSides, false);
    // The wall is straight, so the same fraction sets both height and radius: 0.15 up gives 0.83
    // of the rim radius, 0.85 gives 0.97.
    Hoop(b, at, foot + (k_BucketRadius - foot) * 0.15f, -h + 0.15f * k_BucketHeight, 0.025f);
    Hoop(b, at, foot + (k_BucketRadius - foot) * 0.85f, -h + 0.85f * k_BucketHeight, 0.025f);
    // The bail: an iron half hoop over the top.
    std::vector<Vec3> bail;
    std::vector<float> radii;
    for (int j = 0; j <= 16; ++j) {
        const float th = std::numbers::pi_v<float> * static_cast<float>(j) / 16.0f;
        // The ends sit 3 cm below the rim and 1 cm outside it, and the top rises 0.14 above the
        // rim. BucketHull stops at the rim, so the bail has no part in collisions.
        bail.push_back(at.Point(Vec3(std::cos(th) * (k_BucketRadius + 0.01f), h - 0.03f + std::sin(th) * 0.17f, 0.0f)));
        radii.push_back(0.005f);
    }
    b.Tube(Sub(Paint::Iron), bail, radii, 6);
}

}  // namespace qm

#pragma once
// The shape of a lathed body segment: elliptical cross-sections at heights along the bone's +y,
// blended smoothly between keys, and the plane a segment can be cut by.

#include <initializer_list>
#include <vector>

#include "engine/math/Vector.h"

namespace qm {

struct ProfileKey {
    float y = 0.0f;   // m along the bone
    float rx = 0.0f;  // m, half-width along x
    float rz = 0.0f;  // m, half-depth along z
};

struct SegmentProfile {
    std::vector<ProfileKey> keys;  // in increasing y
    bool closeStart = false;       // the bottom is closed by a pole
    bool closeEnd = false;         // the top is closed by a pole

    SegmentProfile() = default;
    SegmentProfile(bool closeStart_, bool closeEnd_, std::vector<ProfileKey> keys_)
        : keys(std::move(keys_)), closeStart(closeStart_), closeEnd(closeEnd_) {}

    // Heights of the first and last key (0 without keys).
    float Y0() const;
    float Y1() const;
    // The cross-section's half-width and half-depth at height y: held at the end keys beyond
    // them, eased between neighbouring keys in between (0 without keys).
    void Sample(float y, float& rx, float& rz) const;
    // The surface point at height y and angle theta (radians) around the axis.
    eng::Vec3 Point(float y, float theta) const;
};

struct CutPlane {
    eng::Vec3 point{0.0f};
    eng::Vec3 normal{0.0f};  // unit, or zero when it was given too short to have a direction

    CutPlane() = default;
    CutPlane(eng::Vec3 p, eng::Vec3 n) : point(p), normal(eng::Normalized(n)) {}

    // Signed distance of x from the plane, positive on the side the normal points to.
    float Side(eng::Vec3 x) const { return eng::Dot(x - point, normal); }
};

}  // namespace qm

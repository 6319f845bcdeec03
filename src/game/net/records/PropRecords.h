#pragma once
// A loose room object on the network: its sampled motion (interpolated by the peers that do not
// simulate it), the pose it rests in, and who holds it. The last two are written by the server.

#include <cstddef>
#include <cstdint>

#include "engine/math/Rotation.h"
#include "engine/math/Vector.h"
#include "game/net/records/TimedSample.h"

namespace qm {

// One timed sample of a prop's motion, 48 bytes.
struct PropSample {
    // Rotation runs past the newest sample by at most a quarter step: a spinning prop would otherwise
    // overshoot visibly while its next sample is late.
    static constexpr float k_MaxRotationT = 1.25f;

    double time = 0;  // server time, s
    eng::Vec3 position;
    eng::Quat rotation;
    eng::Vec3 velocity;  // m/s

    double Time() const { return time; }
    // t = 0 is this sample, t = 1 is `b`; time and position extrapolate freely, velocity never.
    PropSample LerpTo(const PropSample& b, float t) const;

    template <class Stream>
    void NetworkSerialize(Stream& stream) {
        stream(time, position, rotation, velocity);
    }
};

static_assert(ITimedSample<PropSample>);

// The pose a prop lies still in, 31 bytes. Each new report carries a new `seq`.
struct PropRest {
    eng::Vec3 position;
    eng::Quat rotation;
    bool resting = false;  // false while the prop moves
    uint16_t seq = 0;

    // Positions within about 1e-5 m and rotations whose dot product is above 0.999999 are the same
    // (a quaternion and its negation are not).
    bool Equals(const PropRest& o) const;
    bool operator==(const PropRest& o) const { return Equals(o); }
    size_t Hash() const;

    template <class Stream>
    void NetworkSerialize(Stream& stream) {
        stream(position, rotation, resting, seq);
    }
};

// Who holds a prop and where the hands are, 10, 38 or 66 bytes: the hand poses travel only while
// someone holds it, the support hand's only while there is one.
struct PropHold {
    uint64_t holder = 0;      // the holding player's object; 0 when nobody holds it
    uint8_t hand = 0;         // the holding Hand
    uint8_t supportHand = 0;  // the supporting Hand; 0 (None) when none
    eng::Vec3 handPos;        // in the prop's frame
    eng::Vec3 supportPos;
    eng::Quat handRot;  // inverse(prop rotation) x hand rotation
    eng::Quat supportRot;

    // All fields, also those not on the wire for this value.
    bool Equals(const PropHold& o) const;
    bool operator==(const PropHold& o) const { return Equals(o); }
    size_t Hash() const;

    // What is not on the wire is left as it was when reading.
    template <class Stream>
    void NetworkSerialize(Stream& stream) {
        stream(holder, hand, supportHand);
        if (holder == 0) return;
        stream(handPos, handRot);
        if (supportHand != 0) stream(supportPos, supportRot);
    }
};

}  // namespace qm

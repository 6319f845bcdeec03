#pragma once
// Where a player's pose comes from: the headset rig for the local human, a scripted body for bots
// and the smoke test. The replicated player reads head and hands, floor, finger input and attach
// points through it, and sends its haptic pulses back through it.

#include "engine/math/Rotation.h"
#include "engine/math/Vector.h"
#include "game/core/Enums.h"

namespace eng {
class Transform;
}

namespace qm {

struct TrackedPoint {
    eng::Vec3 position{0.0f};
    eng::Quat rotation = eng::Quat::Identity();
    bool tracked = false;
};

struct FingerInput {
    float grip = 0.0f;     // 0..1
    float trigger = 0.0f;  // 0..1
};

class IPoseSource {
public:
    virtual ~IPoseSource() = default;

    // A pose can be had now; while false the owner builds and sends no pose for its player.
    virtual bool IsValid() const = 0;
    // World height of the floor under the player, m.
    virtual float FloorY() const = 0;
    // World pose of the head (the eye point).
    virtual TrackedPoint GetHead() const = 0;
    // World pose of a hand (its controller).
    virtual TrackedPoint GetHand(Hand hand) const = 0;
    // Where a held item attaches to that hand; none when the source has no such point.
    virtual eng::Transform* GetHandAttach(Hand hand) = 0;
    // Amplitude 0..1, duration in seconds.
    virtual void SendHaptic(Hand hand, float amplitude, float duration) = 0;
    virtual FingerInput GetFingerInput(Hand hand) const = 0;

protected:
    IPoseSource() = default;
    IPoseSource(const IPoseSource&) = default;
    IPoseSource& operator=(const IPoseSource&) = default;
};

}  // namespace qm

/*
 * Moves the play space by the hands' sticks: SnapTurn rotates it around the head one step per
 * push, and ContinuousMove walks it horizontally, relative to where the head looks. Both read
 * their stick each frame and reach the play space through Space, doing nothing when there is none.
 * Walking goes through the CharacterCapsule if the play space has one, and otherwise sets the
 * position directly, with no collision.
 */
#include "engine/interaction/Locomotion.h"

#include <cmath>

#include "engine/interaction/CharacterCapsule.h"
#include "engine/interaction/PlaySpace.h"
#include "engine/scene/GameObject.h"
#include "engine/system/Log.h"
#include "engine/system/Time.h"
#include "engine/tracking/TrackingSystem.h"

namespace eng {
namespace {

Vec2 StickOf(Handedness hand) {
    const TrackingSystem* system = TrackingSystem::Instance();
    return system ? system->Stick(hand) : Vec2(0.0f);
}

}  // namespace

PlaySpace* LocomotionBehaviour::Space() const {
    if (PlaySpace* set = m_Space.Get()) return set;
    return Object().GetComponentInParent<PlaySpace>();
}

void SnapTurn::SetTurnAmount(float degrees) {
    if (!std::isfinite(degrees)) {
        LogWarning("Refused a snap turn that is not a number");
        return;
    }
    m_Turn = degrees;
}

void SnapTurn::OnFrame() {
    const float x = StickOf(Hand()).x;
    // After a turn m_Armed stays set until the stick falls below k_ReleasePoint, so a stick held
    // over turns once and not every frame.
    if (std::fabs(x) < k_ReleasePoint) m_Armed = false;
    if (m_Armed || std::fabs(x) < k_PressPoint) return;
    m_Armed = true;
    if (PlaySpace* space = Space()) space->RotateAroundHead(x > 0.0f ? m_Turn : -m_Turn);
}

void ContinuousMove::SetMoveSpeed(float metresPerSecond) {
    if (!std::isfinite(metresPerSecond) || metresPerSecond < 0.0f) {
        LogWarning("Refused a walking speed of {} m/s", metresPerSecond);
        return;
    }
    m_Speed = metresPerSecond;
}

void ContinuousMove::OnFrame() {
    const Vec2 stick = StickOf(Hand());
    const float deflection = std::min(1.0f, std::sqrt(stick.x * stick.x + stick.y * stick.y));
    PlaySpace* space = Space();
    if (deflection < k_DeadZone || !space) return;
    const GameObject* head = space->Head();
    const Vec3 look = head ? head->GetTransform().Forward() : space->GetTransform().Forward();
    Vec3 forward{look.x, 0.0f, look.z};
    // Looking straight down, the play space's own forward stands in for the head's.
    if (LengthSquared(forward) < 1e-6f) forward = space->GetTransform().Forward();
    forward = Normalized(Vec3{forward.x, 0.0f, forward.z});
    const Vec3 right = Cross(k_Up, forward);
    // The clamp keeps diagonals from being faster: a stick at (1, 1) has length 1.41 and is cut to
    // 1, while (0, 0.5) still walks at half speed.
    const Vec3 direction = ClampLength(right * stick.x + forward * stick.y, 1.0f);
    const Vec3 motion = direction * (m_Speed * Time::Delta());
    // A capsule that is switched off (during a teleport) moves nothing, rather than letting the
    // player walk through the wall it would have stopped.
    if (CharacterCapsule* capsule = space->GetComponent<CharacterCapsule>()) {
        capsule->Move(motion);
        return;
    }
    Transform& transform = space->GetTransform();
    transform.SetPosition(transform.Position() + motion);
}

}  // namespace eng

// The rig's play space: noticing jumps, watching head tracking, and teleporting.

#include <cmath>

#include "engine/math/Rotation.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"
#include "engine/tracking/TrackingSystem.h"
#include "game/player/LocalPlayerRig.h"

namespace qm {

void LocalPlayerRig::DetectJump() {
    const eng::Transform& transform = GetTransform();
    const eng::Quat q1 = transform.Rotation();
    const eng::Vec3 p1 = transform.Position();
    const eng::Quat q0 = m_LastOriginRot;
    const eng::Vec3 p0 = m_LastOriginPos;
    // The pair (r, t) carries a point fixed to the old play space to its new place, and p0 itself
    // lands on p1. Moving without a turn from x = 1 to x = 4 gives no rotation and t = (3, 0, 0).
    const eng::Quat r = q1 * eng::Inverse(q0);
    const eng::Vec3 t = p1 - r * p0;
    // Nearly equal rotations count as no turn at all.
    const bool turned = eng::Angle(q0, q1) > k_JumpTurn;
    // Stored each frame, so the limits apply to one frame's motion and slow movement never adds up
    // to a jump. Stored before the event, so a handler that teleports the rig leaves its own newer
    // baseline in place.
    m_LastOriginPos = p1;
    m_LastOriginRot = q1;
    if (turned || eng::Distance(p1, p0) > k_JumpShift) RigJumped.Raise(r, t);
}

void LocalPlayerRig::WatchTracking() {
    eng::TrackingDevice* device = eng::TrackingSystem::CurrentDevice();
    const bool watching =
        m_InputSubsystem && m_InputSubsystem == device && device->Running() && m_OriginSubscription.Active();
    if (!watching && device && device->Running()) {
        // Only one device runs at a time; it becomes the watched one when it is new to the rig.
        m_OriginSubscription.Unsubscribe();
        m_InputSubsystem = device;
        // The callback only sets a flag. The event waits until the head is tracked, and a move
        // during a loss of tracking is reported once, when tracking returns.
        m_OriginSubscription = device->originMoved.Subscribe([this] { m_OriginMoved = true; });
    }
    if (HeadTracked()) {
        if (!m_HeadWasTracked || m_OriginMoved) {
            m_OriginMoved = false;
            TrackingRealigned.Raise();
        }
        m_HeadWasTracked = true;
    } else {
        m_HeadWasTracked = false;
    }
}

void LocalPlayerRig::TeleportTo(eng::Vec3 feetPos, float yaw) {
    eng::PlaySpace* space = origin.Get();
    eng::Camera* camera = headCamera.Get();
    if (!space || !camera || !eng::IsFinite(feetPos) || !std::isfinite(yaw)) return;
    eng::CharacterCapsule* capsule = characterController.Get();
    // Remembers whether this call switched the capsule off, so one that was already off stays off
    // afterwards.
    const bool switchedOff = capsule && capsule->Enabled();
    if (switchedOff) capsule->SetEnabled(false);

    eng::Transform& transform = GetTransform();
    const eng::Vec3 p0 = transform.Position();
    const eng::Quat q0 = transform.Rotation();
    space->MatchHeadForward(eng::Euler(0.0f, yaw, 0.0f) * eng::k_Forward);
    // Read after the turn, which may have shifted the head. Passing its own height back moves it
    // only sideways; the floor is set separately below.
    const eng::Vec3 head = camera->GetTransform().Position();
    space->MoveHeadTo({feetPos.x, head.y, feetPos.z});
    const eng::Vec3 moved = transform.Position();
    transform.SetPosition({moved.x, feetPos.y, moved.z});

    if (switchedOff) capsule->SetEnabled(true);
    if (eng::PhysicsWorld* world = eng::PhysicsWorld::Current()) world->SyncTransforms();

    const eng::Vec3 p1 = transform.Position();
    const eng::Quat q1 = transform.Rotation();
    const eng::Quat r = q1 * eng::Inverse(q0);
    const eng::Vec3 t = p1 - r * p0;
    // The new pose becomes the baseline so that the next DetectJump does not report this move
    // again. The event is raised here for every teleport, even one below the jump limits.
    m_LastOriginPos = p1;
    m_LastOriginRot = q1;
    RigJumped.Raise(r, t);
}

}  // namespace qm

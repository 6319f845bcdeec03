// The attacker's prop stages of the self-test: walk to the nearest crate and take it over, carry it
// to someone in the room, throw it, and see the server knock them down or kill them with it.

#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "engine/math/Scalar.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/system/Log.h"
#include "game/combat/WoundText.h"
#include "game/phys/NetworkProp.h"
#include "game/player/NetworkPlayer.h"
#include "game/player/ScriptedPoseSource.h"
#include "game/session/SmokeTest.h"

namespace qm {
namespace {

constexpr double k_NoPropsLimit = 10.0;   // s in a room without props before failing
constexpr double k_TakeLimit = 45.0;      // s to get to simulate the crate
constexpr double k_NoTargetLimit = 30.0;  // s with nobody to throw at
constexpr double k_CarryLimit = 60.0;     // s to come within throwing range
constexpr double k_ThrowSettle = 1.5;     // s carried before a throw, so the hold is steady
constexpr double k_ResultWait = 4.0;      // s a throw has to show its effect

// Distance over the floor, ignoring height. A head at 1.7 m and a crate on the ground half a metre
// ahead are 0.5 m apart here, so a tall body can still reach a low prop.
float Horizontal(eng::Vec3 a, eng::Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

// The local scripted body walks up to whatever the provider names.
void WalkTo(std::function<std::optional<eng::Vec3>()> provider) {
    ScriptedPoseSource* source = SmokeTest::ScriptedOf(NetworkPlayer::Local());
    if (!source) return;
    // The source keeps the provider and asks it after this call has returned. Callers therefore
    // capture an eng::Ref and return nothing once the object is gone, rather than hold a raw
    // pointer.
    source->targetProvider = std::move(provider);
    source->approachTarget = true;
    source->approachDistance = SmokeTest::k_PropApproach;
    source->walkSpeed = SmokeTest::k_PropWalkSpeed;
}

// Also rules out null. The display pose is required because PropThrow reads the target's head
// position from it.
bool Throwable(const NetworkPlayer* player) {
    return player && player->IsSpawned() && !player->IsDead() && player->HasDisplayPose();
}

}  // namespace

// Picks a crate once, then on every frame asks for authority over it when near enough, until this
// client simulates it. The caller must have checked that the local player exists and has a display
// pose.
void SmokeTest::PropApproach() {
    const NetworkPlayer& local = *NetworkPlayer::Local();
    const eng::Vec3 head = local.DisplayPose().headPos;
    if (!m_PropChosen) {
        const std::vector<NetworkProp*>& props = NetworkProp::All();
        // An empty list is given 10 s to fill. Once there are props but none passes as a crate,
        // the run fails without waiting.
        if (props.empty()) {
            if (InStage() > k_NoPropsLimit) Finish(false, "no loose props in the room");
            return;
        }
        NetworkProp* nearest = nullptr;
        float best = std::numeric_limits<float>::max();
        for (NetworkProp* prop : props) {
            // Crates are told from other props by mass alone: 6 to 14 kg, both ends included.
            if (!prop || prop->Mass() < k_CrateMinMass || prop->Mass() > k_CrateMaxMass) continue;
            const float distance = eng::Distance(prop->GetTransform().Position(), head);
            if (distance < best) {
                best = distance;
                nearest = prop;
            }
        }
        if (!nearest) {
            Finish(false, "no crate among the room's props");
            return;
        }
        m_PropChosen = true;
        m_Prop = nearest;
        WalkTo([prop = eng::Ref<NetworkProp>(nearest)]() -> std::optional<eng::Vec3> {
            if (const NetworkProp* p = prop.Get()) return p->GetTransform().Position();
            return std::nullopt;
        });
        eng::LogInfo("SMOKE: {} loose props in the room; walking to {} {:.1f} m away", props.size(),
                     nearest->Object().Name(), best);
    }
    NetworkProp* prop = m_Prop.Get();
    // Asked again on each frame within 3.5 m. The walk is told to stop at 1.3 m, well inside that
    // reach.
    if (prop && Horizontal(head, prop->GetTransform().Position()) < k_PropReach) prop->RequestAuthority(true);
    if (prop && prop->Simulates()) {
        Next("the server let this client take " + prop->Object().Name());
        return;
    }
    if (InStage() > k_TakeLimit) {
        // The distance reads 0.0 when the prop no longer exists, not only when the player stands
        // on it.
        const float distance = prop ? Horizontal(head, prop->GetTransform().Position()) : 0.0f;
        Finish(false, fmt::format("never got to simulate a prop (still {:.1f} m from it)", distance));
    }
}

// Each frame holds the crate in place, makes sure there is a living target, and throws once the
// hold has settled and the target is in range. Losing the simulation of the crate ends the run,
// since its body could no longer be moved from here.
void SmokeTest::PropThrow() {
    NetworkProp* prop = m_Prop.Get();
    if (!prop || !prop->Simulates()) {
        Finish(false, "lost the prop before throwing it");
        return;
    }
    const NetworkPlayer& local = *NetworkPlayer::Local();
    // Carried in front of the body, turning slowly, so it leaves the hands level and square. It is
    // held while a target is looked for too: let go, it would drop and burst on the floor.
    const PoseSnapshot& pose = local.DisplayPose();
    // Yaw is in degrees, with 0 facing +z and 90 facing +x: sine gives x and cosine gives z.
    const float yaw = pose.torsoYaw * eng::k_DegToRad;
    const eng::Vec3 ahead{std::sin(yaw), 0.0f, std::cos(yaw)};
    // With the head at 1.7 m the crate is held at 0.5 m, 0.75 m in front of the body.
    const eng::Vec3 carried = pose.headPos + eng::Vec3(0.0f, k_CarryHeight, 0.0f) + ahead * k_CarryAhead;
    eng::Rigidbody* body = prop->Object().GetComponent<eng::Rigidbody>();
    if (body) {
        // Position and velocity are reset on every frame, so gravity never builds up speed while
        // the crate is carried. The throw below replaces only the linear velocity, so the crate
        // keeps its slow spin in flight.
        body->SetPosition(carried);
        body->SetVelocity(eng::Vec3(0.0f));
        body->SetAngularVelocity(eng::Vec3(0.0f, k_CarrySpin, 0.0f));
    }

    NetworkPlayer* target = m_PropTarget.Get();
    // A target is kept until it dies, leaves or loses its pose. The replacement is the first
    // suitable player in the list, not the nearest.
    if (!Throwable(target)) {
        target = nullptr;
        for (NetworkPlayer* player : NetworkPlayer::All()) {
            if (player != &local && Throwable(player)) {
                target = player;
                break;
            }
        }
        if (!target) {
            if (InStage() > k_NoTargetLimit) Finish(false, "nobody in the room to throw a prop at");
            return;
        }
        m_PropTarget = target;
        WalkTo([who = eng::Ref<NetworkPlayer>(target)]() -> std::optional<eng::Vec3> {
            const NetworkPlayer* p = who.Get();
            if (p && p->HasDisplayPose()) return p->DisplayPose().headPos;
            return std::nullopt;
        });
    }

    const eng::Vec3 targetHead = target->DisplayPose().headPos;
    // Measured from the crate, not from the thrower's head. When the walk stops 1.3 m from a
    // target straight ahead, the crate is about 0.55 m from it, inside the 1 m throwing range.
    const float d = Horizontal(carried, targetHead);
    if (InStage() >= k_ThrowSettle && d <= k_ThrowRange) {
        const eng::Vec3 toward{targetHead.x - carried.x, 0.0f, targetHead.z - carried.z};
        const float length = std::hypot(toward.x, toward.z);
        // With the crate exactly above or below the head there is no horizontal direction; the
        // body's heading is used instead of dividing by zero.
        const eng::Vec3 direction = length > 0.0f ? toward / length : ahead;
        if (body) body->SetVelocity(direction * k_ThrowSpeed);
        // Health, knock time and life are noted at the moment of the throw, so that ThrowResult
        // can tell its effect from what happened before.
        m_PropTargetHealth = target->Health->health;
        m_PropKnockBefore = target->Knock->start;
        m_PropLife = target->Life->lifeId;
        Next(fmt::format("threw {} ({:.0f} kg) at {} from {:.1f} m", prop->Object().Name(), prop->Mass(),
                         target->Name(), d));
        return;
    }
    if (InStage() > k_CarryLimit)
        Finish(false, fmt::format("never got near {} with the prop ({:.1f} m)", target->Name(), d));
}

void SmokeTest::ThrowResult() {
    const NetworkPlayer* target = m_PropTarget.Get();
    // A respawn gives the target another life, and nothing seen in that one can be credited to
    // this throw.
    const bool sameLife = target && target->IsSpawned() && target->Life->lifeId == m_PropLife;
    if (sameLife) {
        const KnockState& knock = target->Knock.Value();
        // A knock that began before the throw keeps its old start time, so only a later one
        // counts.
        const bool knocked = knock.start > m_PropKnockBefore && knock.lifeId == m_PropLife;
        const PlayerLifeState& life = target->Life.Value();
        // A death counts only when the wound names a prop; a sword kill in the meantime does not.
        const bool killed = life.dead && life.wound.weapon == static_cast<uint8_t>(ItemKind::Prop);
        if (knocked || killed) {
            const std::string effect = killed ? "killed (" + WoundText::Describe(life.wound) + ")"
                                              : fmt::format("knocked down for {:.1f} s", knock.downFor);
            Next("the thrown prop hit: " + target->Name() + " " + effect + ", " +
                 fmt::format("health {:.0f} -> {:.0f}", m_PropTargetHealth, target->Health->health));
            return;
        }
        // A living target gets 4 s to show an effect. One that died of something else, respawned
        // or left falls through to the retry at once.
        if (InStage() < k_ResultWait && !life.dead) return;
    }
    // The first and second misses lead to another throw; the third ends the run.
    ++m_PropTries;
    if (m_PropTries >= k_MaxThrows) {
        Finish(false,
               "three thrown props did nothing (last target " + (target ? target->Name() : std::string("gone")) + ")");
        return;
    }
    // Makes PropThrow choose again and restart the walk. The crate is not chosen again: if it is
    // gone or no longer simulated here, PropThrow fails the run.
    m_PropTarget = nullptr;
    eng::LogInfo("SMOKE: that throw did not count; throwing again");
    // Steps back from 12 to 11 by hand, so the stage clock must be restarted too; otherwise the
    // settling time would already have passed.
    --m_Stage;
    m_StageTime = Now();
}

}  // namespace qm

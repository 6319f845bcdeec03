// Prop hits: a prop's owner claims its prop struck a player; the server checks the claim against
// its own view of the prop and of the victim's body, then deals a blunt blow.

#include <limits>

#include <fmt/format.h>

#include "engine/replication/NetEntity.h"
#include "engine/replication/NetSession.h"
#include "engine/scene/GameObject.h"
#include "game/body/pose/BodySolver.h"
#include "game/body/pose/Knockdown.h"
#include "game/phys/NetworkProp.h"
#include "game/player/NetworkPlayer.h"
#include "game/server/ServerCombat.h"
#include "game/server/rulings/CombatRecords.h"

namespace qm {

// Finds the hit volume whose bone middle lies closest to the point, using the victim's newest
// pose. When the victim has no record, player or pose, the distance stays infinite, which the
// caller's reach test turns down.
ServerCombat::NearestVolume ServerCombat::NearestVolumeTo(int32_t victimId, eng::Vec3 point) {
    NearestVolume nearest;
    nearest.distance = std::numeric_limits<float>::infinity();
    const auto body = m_Sim->Combatants().find(victimId);
    const PlayerState* victim = FindPlayer(victimId);
    if (body == m_Sim->Combatants().end() || body->second.body.Count() == 0 || !victim) return nearest;
    const NetworkPlayer* player = victim->player.Get();
    if (!player) return nearest;

    const PoseSnapshot pose = body->second.body.Latest();
    // The solved skeleton is a shared member that each call overwrites, so the bone position and
    // rotation are copied into the result.
    BodySolver::Solve(pose, m_Cfg.avatar, m_PropSkeleton);
    // The knockdown works on the solved skeleton, so it must follow Solve. It is applied at the
    // pose's own time, to match the pose.
    Knockdown::Apply(m_PropSkeleton, player->Knock.Value(), pose.time);
    const std::vector<HitVolumeDef>& volumes = m_Cfg.anatomy.volumes;
    for (size_t i = 0; i < volumes.size(); ++i) {
        const BonePose& bone = m_PropSkeleton[volumes[i].bone];
        const float half = 0.5f * m_Cfg.avatar.BoneLength(volumes[i].bone);
        // Bones run along their local y axis, so a 0.40 m bone has its middle 0.20 m up that axis.
        // Distances are measured to this middle, not to the surface of the volume.
        const eng::Vec3 middle = bone.position + bone.rotation * eng::Vec3(0.0f, half, 0.0f);
        const float distance = eng::Length(middle - point);
        // The strict comparison keeps the earlier volume when two are equally near.
        if (distance < nearest.distance) {
            nearest.index = static_cast<int>(i);
            nearest.distance = distance;
            nearest.bonePos = bone.position;
            nearest.boneRot = bone.rotation;
        }
    }
    return nearest;
}

// Checks a claimed blow in stages: who is involved, whether the point is near the prop, whether it
// is near the victim, and whether the blow is hard enough. Claims that fail on distance are
// reported through Reject; the others are dropped silently.
void ServerCombat::HandlePropHit(NetworkProp& prop, eng::ClientId sender, uint64_t victimId, eng::Vec3 point,
                                 eng::Vec3 blow) {
    const eng::NetSession* session = eng::NetSession::Current();
    if (!m_Sim || !session) return;
    const double now = ServerNow();

    // The attacker is looked up from the sender and is not part of the claim. A dead or
    // knocked-down attacker cannot land a prop hit.
    NetworkPlayer* attacker = NetworkPlayer::HumanOf(sender);
    if (!attacker || attacker->IsDead() || attacker->Knock.Value().ActiveAt(now)) return;

    const eng::NetEntity* entity = session->FindObject(victimId);
    NetworkPlayer* victim = entity ? entity->GetComponent<NetworkPlayer>() : nullptr;
    if (!victim || victim == attacker || victim->IsDead()) return;
    const int32_t victimCombatId = victim->CombatId();
    if (!FindPlayer(attacker->CombatId()) || !FindPlayer(victimCombatId)) return;
    const auto body = m_Sim->Combatants().find(victimCombatId);
    if (body == m_Sim->Combatants().end() || body->second.body.Count() == 0) return;

    const std::string& attackerName = attacker->Object().Name();
    // The claimed point is measured against the server's own position for the prop.
    const float fromProp = eng::Length(point - prop.ServerPosition());
    if (fromProp > combat_limits::k_PropClaimReach) {
        Reject(fmt::format("prop hit from {0} rejected: {1} was {2:.1f} m from where it is said to have struck",
                           attackerName, prop.Object().Name(), fromProp),
               false);
        return;
    }
    const NearestVolume nearest = NearestVolumeTo(victimCombatId, point);
    if (nearest.index < 0 || nearest.distance > combat_limits::k_PropBodyReach) {
        Reject(fmt::format("prop hit from {0} rejected: {1:.1f} m from any part of {2}", attackerName, nearest.distance,
                           victim->Object().Name()),
               false);
        return;
    }

    const float mass = prop.Mass();
    // The blow is a velocity, so its length times the mass is the momentum: 3 m/s with a 2 kg prop
    // gives 6 kg m/s. A touch below the minimum is ignored.
    const float momentum = eng::Length(blow) * mass;
    if (momentum < combat_limits::k_PropMinMomentum) return;

    // The index was checked for being negative above, so the cast to size_t cannot wrap.
    const HitVolumeDef& volume = m_Cfg.anatomy.volumes[static_cast<size_t>(nearest.index)];
    HitResult hit =
        CombatRecords::PropHit(attacker->CombatId(), victimCombatId, now, point, blow, mass, nearest.index, volume,
                               nearest.bonePos, nearest.boneRot, m_Cfg.avatar.BoneLength(volume.bone));
    // A prop no longer held when the claim is handled counts as thrown.
    ApplyHit(hit, ItemKind::Prop, prop.Held() ? WoundFlags::None : WoundFlags::Thrown, prop.NetId(), momentum);
}

}  // namespace qm

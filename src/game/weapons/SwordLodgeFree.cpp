// A free blade against the other players' bodies on its owner's peer: twelve blade points are
// tested against the hit volumes of every body within reach, overlapping points and points about
// to arrive become contacts, the fastest sharp arrival may start a cut, and everything else gets
// the blunt answer: the blade sinks a little into the flesh, is pushed out of anything deeper, is
// rubbed by friction and, after a hard flat blow, springs back with a sound and a pulse.

#include <algorithm>
#include <cmath>
#include <string_view>

#include "engine/math/Scalar.h"
#include "engine/physics/Rigidbody.h"
#include "engine/replication/NetComponent.h"
#include "engine/system/Time.h"
#include "game/combat/BladeModel.h"
#include "game/combat/BodyVolumes.h"
#include "game/config/GameConfig.h"
#include "game/feedback/ImpactAudio.h"
#include "game/player/AvatarView.h"
#include "game/player/DeathBlackout.h"
#include "game/player/IPoseSource.h"
#include "game/player/LocalPlayerRig.h"
#include "game/player/NetworkPlayer.h"
#include "game/weapons/NetworkSword.h"
#include "game/weapons/SwordLodge.h"

namespace qm {

using eng::Vec3;

namespace {

constexpr float k_BroadSlack = 0.3f;         // m added to a body's reach before its volumes are read
constexpr float k_VolumeSlack = 0.02f;       // m added to a volume's reach of one blade point
constexpr float k_TouchSlack = 0.002f;       // m within which a blade point counts as touching
constexpr float k_MinSweep = 1e-5f;          // m of travel worth a ray
constexpr float k_MinScoreSpeed = 1e-4f;     // m/s; the score's direction needs a speed
constexpr float k_MinImpulseChange = 1e-7f;  // N·s worth applying
constexpr float k_MinSlide = 1e-4f;          // m/s of sliding that friction acts on
constexpr float k_MaxPushOut = 1.0f;         // m/s at which flesh pushes a deep blade back out
constexpr float k_PushOutShare = 0.5f;       // of the depth past the soft give pushed out per step
constexpr int k_BluntPasses = 3;
constexpr float k_BluntFxFullSpeed = 8.0f;  // m/s of a blow with full sound and pulse
constexpr float k_BluntSoundFloor = 0.3f;
constexpr float k_BluntPulseFloor = 0.35f;
constexpr float k_BluntPulseSpan = 0.55f;
constexpr float k_BluntPulseTime = 0.05f;  // s
constexpr float k_FlatHintTime = 2.5f;     // s the hint stays up
constexpr std::string_view k_FlatHint = "That landed flat: lead with the edge to cut";

float GameNow() { return static_cast<float>(eng::Time::Now()); }

// A pulse on the hand that holds the item; none when nobody holds it here.
void PulseHolder(const NetworkSword& item, float amplitude, float seconds) {
    const SwordPhysicsFollower* f = item.follower.Get();
    const NetworkPlayer* player = item.Player();
    if (!f || !f->IsHeld() || !player) return;
    if (IPoseSource* source = player->Source()) source->SendHaptic(f->HeldHand(), amplitude, seconds);
}

}  // namespace

void SwordLodge::StepFree(Solver& s, float dt, const SwordHandlingConfig& h) {
    NetworkSword* item = Sword();
    const eng::Rigidbody* rb = item ? item->body.Get() : nullptr;
    if (!item || !rb) return;
    const GameConfig& cfg = GameConfig::Instance();
    const SwordDefinition& def = item->Def();
    const Vec3 pos = rb->Position();
    const eng::Quat rot = rb->Rotation();
    const float r = def.ContactRadius(cfg.combat.edgeRadius);
    const Vec3 mid = BladeModel::PointAt(pos, rot, def, 0.5f);
    const NetworkPlayer* own = item->Player();
    const eng::NetSession* session = item->Session();
    const float now = GameNow();
    const auto& hitDefs = cfg.anatomy.volumes;

    // Spawning or despawning is not possible from here, but a cut may change a body's state: walk
    // a copy.
    const std::vector<NetworkPlayer*> players = NetworkPlayer::All();
    for (NetworkPlayer* np : players) {
        // One process may hold several sessions' copies of a player; only this item's session counts.
        if (np == own || np->Session() != session || np->IsDead()) continue;
        const AvatarView* avatar = np->avatar.Get();
        if (!avatar) continue;
        if (np == m_IgnoreBody.Get() && now < m_IgnoreUntil) continue;
        const BodyVolumes* volumes = np->GetDisplayVolumes();
        if (!volumes || volumes->regions.empty()) continue;
        if (eng::Distance(mid, volumes->boundCenter) >
            volumes->boundRadius + 0.5f * def.bladeLength + eng::Length(s.v) * dt + k_BroadSlack)
            continue;

        m_ContactCount = 0;
        int best = -1;
        float bestScore = 0.0f;
        const size_t count = std::min(volumes->regions.size(), hitDefs.size());
        for (int k = 0; k < Points && m_ContactCount < k_MaxContacts; ++k) {
            const float fraction = static_cast<float>(k) / static_cast<float>(Points - 1);
            const Vec3 point = BladeModel::PointAt(pos, rot, def, fraction);
            const Vec3 pv = s.PointVel(point);
            for (size_t j = 0; j < count && m_ContactCount < k_MaxContacts; ++j) {
                if (volumes->regionActive[j] == 0) continue;
                const WorldShape& shape = volumes->regions[j];
                if (eng::Distance(point, shape.center) > eng::Length(pv) * dt + r + shape.boundRadius + k_VolumeSlack)
                    continue;
                const Vec3 bv = avatar->BoneVelocity(hitDefs[j].bone);
                Contact c;
                c.volume = static_cast<int32_t>(j);
                c.point = point;
                c.targetVel = bv;
                c.fraction = fraction;
                const float d = shape.Depth(point);
                if (r + d > -k_TouchSlack) {
                    c.normal = shape.Normal(point);
                    c.gap = -(r + d);
                    m_Contacts[static_cast<size_t>(m_ContactCount++)] = c;
                    continue;
                }
                const Vec3 rel = pv - bv;
                const Vec3 travel = rel * dt;
                const float distance = eng::Length(travel);
                if (distance < k_MinSweep) continue;
                float t = 0.0f;
                Vec3 m{0.0f};
                if (!shape.Raycast(point, travel / distance, distance, r, t, m)) continue;
                c.normal = m;
                c.gap = t;
                const float speed = eng::Length(rel);
                const float score =
                    speed * speed * std::max(-eng::Dot(m, rel) / std::max(speed, k_MinScoreSpeed), 0.0f);
                if (best < 0 || score > bestScore) {
                    best = m_ContactCount;
                    bestScore = score;
                }
                m_Contacts[static_cast<size_t>(m_ContactCount++)] = c;
            }
        }
        if (m_ContactCount == 0) continue;
        if (best >= 0 && TryBeginCut(*np, m_Contacts[static_cast<size_t>(best)], s, h)) return;
        SolveBlunt(s, dt, h);
    }
}

void SwordLodge::SolveBlunt(Solver& s, float dt, const SwordHandlingConfig& h) {
    const float soft = h.bodySoftDepth;
    Vec3 hardPoint{0.0f};
    Vec3 hardNormal = eng::k_Up;
    float b = 0.0f;
    for (int pass = 0; pass < k_BluntPasses; ++pass) {
        for (int i = 0; i < m_ContactCount; ++i) {
            Contact& c = m_Contacts[static_cast<size_t>(i)];
            const Vec3 n = c.normal;
            const float vn = eng::Dot(n, s.PointVel(c.point) - c.targetVel);
            if (pass == 0 && -vn > b) {
                b = -vn;
                hardPoint = c.point;
                hardNormal = n;
            }
            // Up to the soft give the blade may close the gap and sink in this step; past it the
            // flesh pushes it back out, gently.
            const float f = (c.gap >= 0.0f || -c.gap <= soft)
                                ? -(soft + c.gap) / dt
                                : std::min(k_PushOutShare * (-c.gap - soft) / dt, k_MaxPushOut);
            if (!(vn < f || c.accum > 0.0f)) continue;
            const float lambda = std::max(c.accum + (f - vn) / s.InvEff(c.point, n), 0.0f);
            const float delta = lambda - c.accum;
            c.accum = lambda;
            if (std::abs(delta) >= k_MinImpulseChange) s.Impulse(c.point, n * delta);
            if (delta <= 0.0f) continue;
            const Vec3 rel = s.PointVel(c.point) - c.targetVel;
            const Vec3 t = rel - n * eng::Dot(n, rel);
            const float slide = eng::Length(t);
            if (slide < k_MinSlide) continue;
            const Vec3 dir = t / slide;
            s.Impulse(c.point, -dir * std::min(slide / s.InvEff(c.point, dir), delta * h.bluntFriction));
        }
    }

    if (b > k_BounceSpeed && h.flatBounce > 0.0f)
        s.Impulse(hardPoint, hardNormal * (b * h.flatBounce / s.InvEff(hardPoint, hardNormal)));

    NetworkSword* item = Sword();
    const float now = GameNow();
    if (!item || b <= k_BluntFxSpeed || now - m_LastBluntFx <= k_BluntFxInterval) return;
    m_LastBluntFx = now;
    const float c = eng::Clamp01(b / k_BluntFxFullSpeed);
    ImpactAudio::Play(ImpactSound::Blunt, hardPoint, k_BluntSoundFloor + (1.0f - k_BluntSoundFloor) * c);
    PulseHolder(*item, k_BluntPulseFloor + k_BluntPulseSpan * c, k_BluntPulseTime);

    // A player whose hard blows keep landing flat is told, now and then, how to cut instead.
    if (b <= k_FlatHintSpeed || !item->Def().canSlash || s_FlatHints >= k_MaxFlatHints ||
        now - s_LastFlatHint <= k_FlatHintInterval)
        return;
    const SwordPhysicsFollower* f = item->follower.Get();
    const LocalPlayerRig* rig = LocalPlayerRig::Instance();
    DeathBlackout* blackout = rig ? rig->blackout.Get() : nullptr;
    if (!f || !f->IsHeld() || !item->Player() || item->Player() != NetworkPlayer::Local() || !blackout) return;
    ++s_FlatHints;
    s_LastFlatHint = now;
    blackout->Toast(k_FlatHint, k_FlatHintTime);
}

}  // namespace qm

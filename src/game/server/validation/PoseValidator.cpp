#include "game/server/validation/PoseValidator.h"

#include <algorithm>
#include <cmath>

#include "engine/math/Scalar.h"
#include "game/core/Geometry.h"
#include "game/server/validation/RefusalReasons.h"

namespace qm {

namespace {

// Tracking jitters by a few millimetres even when nothing moves, so every speed test allows a
// little motion on top of speed × time.
constexpr float k_HeadSlack = 0.05f;            // m
constexpr float k_HandSlack = 0.1f;             // m; controllers jitter more than the headset
constexpr float k_BladeSlack = 0.05f;           // m
constexpr float k_BladeTurnSlack = 0.2f;        // rad
constexpr float k_HeadArenaMargin = 1.0f;       // m beyond the arena box a head may still be
constexpr float k_BladeArenaMargin = 2.0f;      // m; a blade reaches further out than its holder
constexpr float k_SameRotationDot = 0.999999f;  // closer than this counts as no turn at all

bool Inside(const ArenaBox& box, eng::Vec3 p) {
    const eng::Vec3 d = p - box.center;
    // Written so that a NaN coordinate is outside.
    return std::fabs(d.x) <= box.extents.x && std::fabs(d.y) <= box.extents.y && std::fabs(d.z) <= box.extents.z;
}

float HorizontalDistance(eng::Vec3 a, eng::Vec3 b) {
    const float dx = a.x - b.x;
    const float dz = a.z - b.z;
    return std::sqrt(dx * dx + dz * dz);
}

}  // namespace

void PoseValidator::BeginLife(BodyStream& st, uint16_t lifeId, eng::Vec3 spawn, double now) {
    st.has = false;
    st.lifeId = lifeId;
    st.awaitingSpawn = true;
    st.spawnPos = spawn;
    st.lifeStart = now;
}

void PoseValidator::BeginLife(BladeStream& st, uint16_t lifeId) {
    st.has = false;
    st.lifeId = lifeId;
}

bool PoseValidator::StampOk(double t, double now) const {
    // Comparisons with NaN are false, so a time that is not a number fails here.
    return now - static_cast<double>(m_Cfg.maxPastStamp) <= t && t <= now + static_cast<double>(m_Cfg.maxFutureStamp);
}

float PoseValidator::AngleRadians(const eng::Quat& a, const eng::Quat& b) {
    const float d = std::min(1.0f, std::fabs(eng::Dot(a, b)));
    const float degrees = d > k_SameRotationDot ? 0.0f : 2.0f * std::acos(d) * eng::k_RadToDeg;
    return degrees * eng::k_DegToRad;
}

const char* PoseValidator::CheckBody(const BodyStream& st, PoseSnapshot& s, double now) const {
    using namespace RefusalReasons;
    if (s.lifeId != st.lifeId) return k_StaleLife;
    if (!StampOk(s.time, now)) return k_Timestamp;
    if (st.has && s.time <= st.last.time) return k_OutOfOrder;
    if (!Geometry::IsFinite(s.headPos) || !Geometry::IsFinite(s.leftPos) || !Geometry::IsFinite(s.rightPos) ||
        !Geometry::IsFinite(s.pelvisPos) || !Geometry::IsFinite(s.leftFoot) || !Geometry::IsFinite(s.rightFoot) ||
        !eng::IsFinite(s.torsoYaw)) {
        return k_NonFinite;
    }
    if (!Geometry::TryNormalize(s.headRot) || !Geometry::TryNormalize(s.leftRot) ||
        !Geometry::TryNormalize(s.rightRot)) {
        return k_BadRotation;
    }
    if (!Inside(m_Cfg.ArenaBounds(k_HeadArenaMargin), s.headPos)) return k_HeadOutsideArena;
    if (s.headPos.y < m_Cfg.minHeadHeight || s.headPos.y > m_Cfg.maxHeadHeight) return k_HeadHeight;
    if (eng::Distance(s.leftPos, s.headPos) > m_Cfg.maxHandReach ||
        eng::Distance(s.rightPos, s.headPos) > m_Cfg.maxHandReach) {
        return k_HandReach;
    }
    if (eng::Distance(s.pelvisPos, s.headPos) > m_Cfg.maxBodySpread ||
        eng::Distance(s.leftFoot, s.headPos) > m_Cfg.maxBodySpread ||
        eng::Distance(s.rightFoot, s.headPos) > m_Cfg.maxBodySpread) {
        return k_BodySpread;
    }
    if (st.awaitingSpawn) {
        // The first pose of a life is judged against the spawn point, with room for the time the
        // client took to send it; a head's height varies with the player and never counts here.
        double elapsed = s.time - st.lifeStart;
        if (std::isnan(st.lifeStart) || !(elapsed > 0.0)) elapsed = 0.0;
        const float allowance = m_Cfg.respawnTolerance + static_cast<float>(elapsed) * m_Cfg.maxHeadSpeed;
        if (HorizontalDistance(s.headPos, st.spawnPos) > allowance) return k_NotAtSpawn;
        return nullptr;
    }
    if (st.has) {
        const float dt = static_cast<float>(s.time - st.last.time);
        if (eng::Distance(s.headPos, st.last.headPos) > m_Cfg.maxHeadSpeed * dt + k_HeadSlack) return k_HeadSpeed;
        const float handStep = m_Cfg.maxHandSpeed * dt + k_HandSlack;
        if (eng::Distance(s.leftPos, st.last.leftPos) > handStep ||
            eng::Distance(s.rightPos, st.last.rightPos) > handStep) {
            return k_HandSpeed;
        }
    }
    return nullptr;
}

bool PoseValidator::ValidateBody(BodyStream& st, PoseSnapshot& s, double now, const char*& reason) const {
    reason = CheckBody(st, s, now);
    if (reason != nullptr) {
        // Nothing else changes, so the next pose is measured against the last accepted one.
        ++st.rejected;
        return false;
    }
    st.awaitingSpawn = false;
    st.has = true;
    st.last = s;
    ++st.accepted;
    return true;
}

const char* PoseValidator::CheckBlade(const BladeStream& st, BladeSample& s, double now, bool hasHand,
                                      eng::Vec3 handPos) const {
    using namespace RefusalReasons;
    if (s.lifeId != st.lifeId) return k_StaleLife;
    if (!StampOk(s.time, now)) return k_Timestamp;
    if (st.has && s.time <= st.last.time) return k_OutOfOrder;
    if (!Geometry::IsFinite(s.position) || !Geometry::TryNormalize(s.rotation)) return k_NonFinite;
    // A lodged sample's pose in its anchor goes straight into every peer's physics, so it passes
    // the same test as the item's own pose.
    if (s.Lodged() && (!Geometry::IsFinite(s.lodgePos) || !Geometry::TryNormalize(s.lodgeRot))) return k_NonFinite;
    if (!Inside(m_Cfg.ArenaBounds(k_BladeArenaMargin), s.position)) return k_OutsideArena;
    if (s.Held() && hasHand && eng::Distance(s.position, handPos) > m_Cfg.maxGripToHandDistance) return k_GripFar;
    if (st.has && !s.Teleported()) {
        const float dt = static_cast<float>(s.time - st.last.time);
        if (eng::Distance(s.position, st.last.position) > m_Cfg.maxSwordSpeed * dt + k_BladeSlack) return k_SwordSpeed;
        if (AngleRadians(s.rotation, st.last.rotation) > m_Cfg.maxSwordAngularSpeed * dt + k_BladeTurnSlack) {
            return k_SwordAngularSpeed;
        }
    }
    return nullptr;
}

bool PoseValidator::ValidateBlade(BladeStream& st, BladeSample& s, double now, bool hasHand, eng::Vec3 handPos,
                                  const char*& reason) const {
    reason = CheckBlade(st, s, now, hasHand, handPos);
    if (reason != nullptr) {
        ++st.rejected;
        return false;
    }
    st.has = true;
    st.last = s;
    ++st.accepted;
    return true;
}

}  // namespace qm

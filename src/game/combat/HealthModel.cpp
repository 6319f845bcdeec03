/*
 * Keeps one body's health by turning hits into injuries, impairments and bleeding sources, and
 * draining health from those sources as time passes. ApplyHit records the wound and its bleeding
 * before it subtracts damage; Tick then advances the clock, spills guts, takes the blood loss and
 * clots the sources. Hits, plain damage and blood loss all end in Kill, which reports a death once
 * and refuses further ones until Reset. Pressing is stored as an end time on the model's clock, so
 * flow depends on when it is asked for.
 */
#include "game/combat/HealthModel.h"

#include <algorithm>
#include <cmath>

#include "engine/math/Scalar.h"
#include "game/core/BodyTables.h"

namespace qm {

namespace {

constexpr float k_OtherBoneLength = 0.3f;  // m; a cut made on a neighbour of the struck bone
constexpr float k_EviscerateGuts = 0.15f;  // share of the guts out the moment the belly opens
constexpr float k_MinSpillTime = 0.5f;     // s
constexpr float k_EyeFlatDamage = 10.0f;   // damage of a blow that reaches an eye
constexpr float k_EyeDepthCm = 0.3f;       // cm of a cut or stab that reaches an eye
constexpr float k_EyeMinY = -0.01f;        // m, head frame: the eyes lie above this...
constexpr float k_EyeMinZ = -0.03f;        // ...and in front of this
constexpr uint8_t k_LeftEye = 1;
constexpr uint8_t k_RightEye = 2;

}  // namespace

// Only the configuration's address is kept, so it must outlive the model. The maximum has to be
// set before Reset copies it into the health.
HealthModel::HealthModel(const AnatomyConfig& cfg, float maxHealth)
    : m_Cfg(&cfg), m_Max(maxHealth > 0.0f ? maxHealth : cfg.maxHealth) {
    Reset();
}

// The clock restarts at 0, so the sources must go with it: their press times are measured on the
// old clock.
void HealthModel::Reset() {
    m_Dead = false;
    m_Cause = DeathCause::None;
    m_Health = m_Max;
    m_Bleeds.clear();
    m_Injuries.clear();
    m_Time = 0.0f;
    m_Bandages = std::max(0, m_Cfg->bandagesPerLife);
    m_Tourniquets = std::max(0, m_Cfg->tourniquetsPerLife);
    m_Impair.fill(0.0f);
    m_BreathLoss = 0.0f;
    m_Eyes = 0;
    m_BellyOpen = false;
    m_BellyDressed = false;
    m_BellyLocal = eng::k_Zero3;
    m_GutsOut = 0.0f;
}

// Pressing lowers the flow but not the stored rate, so the full flow returns once the press runs
// out, less what has clotted meanwhile.
float HealthModel::Flow(const BleedSource& s) const {
    return s.pressedUntil > m_Time ? s.rate * m_Cfg->pressureBleedFactor : s.rate;
}

// Guts bleed in proportion to how far they are out: at 0.5 and a gutsBleed of 4 they add 2 points
// per second. The cap applies to the sum, not to single sources.
float HealthModel::BleedRate() const {
    float total = m_GutsOut * m_Cfg->gutsBleed;
    for (const BleedSource& s : m_Bleeds) total += Flow(s);
    return std::min(total, m_Cfg->maxTotalBleedRate);
}

// Bones outside the limbs give a negative index, which reads as unimpaired.
float HealthModel::Impairment(int limb) const {
    return limb >= 0 && limb < Limbs::Count ? m_Impair[static_cast<size_t>(limb)] : 0.0f;
}

// Falls linearly from 1 to the configured strength. With woundedArmStrength 0.4 and an impairment
// of 0.5 the result is 1 - 0.6 * 0.5 = 0.7.
float HealthModel::ArmStrength(Hand hand) const {
    if (hand == Hand::None) return 1.0f;
    return 1.0f + (m_Cfg->woundedArmStrength - 1.0f) * eng::Clamp01(Impairment(Limbs::OfArm(hand)));
}

bool HealthModel::ApplyHit(const HitResult& hit) {
    if (m_Dead || !hit.Counts()) return false;
    const ContactInfo& c = hit.contact;

    // Absent and empty organ lists both leave the mask at 0. Several hits on one kind of organ
    // share a bit.
    int mask = 0;
    if (hit.organs) {
        for (const OrganHit& o : *hit.organs) mask |= Organs::Bit(o.organ);
    }
    const auto organMask = static_cast<uint16_t>(mask & 0xFFFF);
    if (hit.damage > 0.0f || hit.depthCm > 0.0f) {
        m_Injuries.push_back(Injury{hit.time, c.region, hit.impactType, hit.depthCm, hit.damage, organMask});
    }

    // A stump bleeds where the cut was made, which need not be the bone that was struck.
    Bone siteBone = c.bone;
    eng::Vec3 siteLocal = c.boneLocalPoint;
    if (hit.severed) {
        // The contact knows only the struck bone's length, so a cut on another bone uses the fixed
        // one: severT 0.5 puts the stump 0.15 m along it.
        const float length = hit.severBone == c.bone ? c.boneLength : k_OtherBoneLength;
        siteBone = hit.severBone;
        siteLocal = eng::Vec3(0.0f, hit.severT * length, 0.0f);
    }

    Injure(hit, organMask);

    // Only a slash on the pelvis that is deep enough and reaches the intestines or stomach opens
    // the belly. A new one undoes an earlier dressing and moves the site, but never pulls guts
    // back in.
    if (hit.impactType == ImpactType::Slash && c.bone == Bone::Pelvis && hit.depthCm >= m_Cfg->eviscerateDepthCm &&
        (Organs::Has(organMask, OrganType::Intestines) || Organs::Has(organMask, OrganType::Stomach))) {
        m_BellyOpen = true;
        m_BellyDressed = false;
        m_BellyLocal = siteLocal;
        m_GutsOut = std::max(m_GutsOut, k_EviscerateGuts);
    }

    if (hit.woundBleedRate > 0.0f) {
        BleedSource s;
        s.rate = hit.woundBleedRate;
        s.halfLife = hit.woundClotHalfLife;
        s.region = c.region;
        s.bone = siteBone;
        s.local = siteLocal;
        s.stump = hit.severed;
        AddSource(s);
    }
    // Organ bleeds sit at the wound's own site, so one press or bandage there covers them together
    // with the wound.
    if (hit.organs) {
        for (const OrganHit& o : *hit.organs) {
            if (o.bleedRate <= 0.0f) continue;
            BleedSource s;
            s.rate = o.bleedRate;
            s.halfLife = o.clotHalfLife;
            s.region = c.region;
            s.organ = true;
            s.organType = o.organ;
            s.bone = siteBone;
            s.local = siteLocal;
            AddSource(s);
        }
    }

    m_Health = std::max(0.0f, m_Health - hit.damage);
    // The order picks the cause when several apply: bisection first, then an instant kill, then
    // empty health. The first two kill even with health left.
    if (hit.bisected) return Kill(DeathCause::Bisected);
    if (hit.instantKill) return Kill(hit.decapitated ? DeathCause::Decapitated : DeathCause::InstantKill);
    if (m_Health <= 0.0f) return Kill(DeathCause::HealthDepleted);
    return false;
}

// Blunt blows impair a limb by damage, blades by depth: a 3 cm cut at 0.1 per cm adds 0.3.
// Impairments add up over hits and stop at 1.
void HealthModel::Injure(const HitResult& hit, uint16_t mask) {
    if (hit.damage <= 0.0f) return;
    const AnatomyConfig& cfg = *m_Cfg;
    const ContactInfo& c = hit.contact;
    const bool flat = hit.impactType == ImpactType::Flat;

    const int limb = Limbs::Of(c.bone);
    if (limb >= 0) {
        float amount = 0.0f;
        if (flat) {
            amount = hit.damage * cfg.bluntImpairPerDamage;
        } else {
            const bool arm = limb == Limbs::ArmL || limb == Limbs::ArmR;
            amount = hit.depthCm * (arm ? cfg.armImpairPerCm : cfg.legImpairPerCm);
        }
        // The vessel surcharge is added once per hit, however many vessels were reached.
        if (Organs::Has(mask, OrganType::Artery) || Organs::Has(mask, OrganType::Vein) ||
            Organs::Has(mask, OrganType::SmallArtery)) {
            amount += cfg.vesselImpairment;
        }
        float& impair = m_Impair[static_cast<size_t>(limb)];
        if (amount > 0.0f) impair = eng::Clamp01(impair + amount);
    }

    if (Organs::Has(mask, OrganType::Lung)) m_BreathLoss = eng::Clamp01(m_BreathLoss + cfg.lungBreathLoss);
    if (Organs::Has(mask, OrganType::Trachea)) m_BreathLoss = eng::Clamp01(m_BreathLoss + cfg.tracheaBreathLoss);

    if (c.bone == Bone::Head) {
        const bool deep = flat ? hit.damage >= k_EyeFlatDamage : hit.depthCm >= k_EyeDepthCm;
        const eng::Vec3 p = c.boneLocalPoint;
        // One hit marks one eye, chosen by the side of the head it struck; x of exactly 0 counts
        // as the right.
        if (deep && p.y > k_EyeMinY && p.z > k_EyeMinZ) m_Eyes |= p.x < 0.0f ? k_LeftEye : k_RightEye;
    }
}

void HealthModel::AddSource(const BleedSource& source) { m_Bleeds.push_back(source); }

void HealthModel::AddBleed(float rate, float halfLife, RegionType region) {
    if (rate <= 0.0f || m_Dead) return;
    BleedSource s;
    s.rate = rate;
    s.halfLife = halfLife;
    s.region = region;
    // Borrows the newest source's site, or a fixed spot on the chest when nothing bleeds, so that
    // a hand can still find, press and bandage it.
    if (m_Bleeds.empty()) {
        s.bone = Bone::Chest;
        s.local = eng::Vec3(0.0f, 0.05f, 0.1f);
    } else {
        s.bone = m_Bleeds.back().bone;
        s.local = m_Bleeds.back().local;
    }
    AddSource(s);
}

bool HealthModel::ApplyDamage(float damage, DeathCause cause) {
    if (damage <= 0.0f || m_Dead) return false;
    m_Health = std::max(0.0f, m_Health - damage);
    // Kill runs only once health is empty, so true means that this damage killed.
    return m_Health <= 0.0f && Kill(cause);
}

bool HealthModel::Tick(float dt) {
    // The clock moves on even after death.
    if (dt > 0.0f) m_Time += dt;
    if (m_Dead) return false;
    if (dt <= 0.0f) return false;  // a step back in time spills no guts and stops no bleeding

    // A press on the belly site halts the spilling. With a gutsSpillTime of 10 s, a step of 0.1 s
    // lets out another 0.01.
    if (BellyOpen() && !BellyPressed()) {
        m_GutsOut = eng::MoveTowards(m_GutsOut, 1.0f, dt / std::max(m_Cfg->gutsSpillTime, k_MinSpillTime));
    }
    if (m_Bleeds.empty() && m_GutsOut <= 0.0f) return false;

    // The loss of this step flows at the rates from before its clotting.
    m_Health = std::max(0.0f, m_Health - BleedRate() * dt);
    // Running backwards lets a source be erased without skipping the one after it.
    for (size_t i = m_Bleeds.size(); i-- > 0;) {
        BleedSource& s = m_Bleeds[i];
        float rate = s.rate;
        // The decay does not depend on step size: a rate of 4 with a half-life of 10 s is 2 after
        // 10 s, in one step or many.
        if (s.halfLife > 0.0f) rate *= std::exp2(-dt / s.halfLife);
        // This also drops a source that never clots if its rate is below the minimum.
        if (rate < m_Cfg->minBleedRate) {
            m_Bleeds.erase(m_Bleeds.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            s.rate = rate;
        }
    }
    return m_Health <= 0.0f && Kill(DeathCause::BloodLoss);
}

// The first cause stands. Bleeding and guts are cleared so nothing flows from the dead, while
// injuries and impairments stay until Reset.
bool HealthModel::Kill(DeathCause cause) {
    if (m_Dead) return false;
    m_Health = 0.0f;
    m_Dead = true;
    m_Cause = cause;
    m_BellyOpen = false;
    m_GutsOut = 0.0f;
    m_Bleeds.clear();
    return true;
}

}  // namespace qm

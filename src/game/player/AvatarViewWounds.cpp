/*
 * Turns reported hits into visible wounds and remembers them as sites that treatment can find. A
 * hit is mapped to a bone, drawn as decals, sprays, streams and pieces, and stored in m_Sites in
 * that bone's frame, so it follows the limb. Bandage later marks those sites and staunches the
 * blood there, and the two Near queries read the marks. Sites are recorded even with gore off, so
 * treatment does not depend on what is drawn. Spatter adds blood marks to a body without making a
 * site.
 */
#include <algorithm>
#include <cmath>

#include "engine/math/Random.h"
#include "engine/math/Rotation.h"
#include "engine/math/Scalar.h"
#include "engine/render/Renderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/system/ProcessState.h"
#include "engine/system/Time.h"
#include "game/body/mannequin/Mannequin.h"
#include "game/config/GameConfig.h"
#include "game/core/BodyTables.h"
#include "game/feedback/ImpactAudio.h"
#include "game/gore/Entrails.h"
#include "game/gore/GoreFX.h"
#include "game/player/AvatarView.h"

namespace qm {

namespace {

// Wound decal kinds as the body's wound marks know them.
constexpr float k_KindGash = 0.0f;
constexpr float k_KindBruise = 1.0f;
constexpr float k_KindStreak = 2.0f;
constexpr float k_KindSoak = 4.0f;
constexpr float k_KindBandage = 5.0f;

constexpr float k_MinWoundDamage = 0.5f;  // smaller hits show nothing, not even a flinch
// A hit of 32 damage gives a flinch of 1.0, before the extra for a struck organ.
constexpr float k_FlinchPerDamage = 1.0f / 32.0f;
constexpr float k_OrganFlinch = 0.25f;
constexpr float k_SiteMinBleed = 0.05f;        // HP/s of a wound worth a site and a stream
constexpr float k_FullDamage = 40.0f;          // damage at which the effects are at their strongest
constexpr float k_ArterialGoutDepthCm = 1.5f;  // cm
constexpr float k_CrushDamage = 30.0f;         // a blunt blow this hard on the head breaks it open
constexpr float k_CrushShare = 0.4f;           // of the damage the broken head's own wound takes
constexpr float k_CrushDepthCm = 3.2f;
constexpr float k_UnshapedRadius = 0.06f;  // m of a part struck outside every hit volume
constexpr float k_MinThrustGash = 0.012f;  // m
constexpr float k_MinSlashGash = 0.04f;    // m
constexpr float k_MaxSlashGash = 0.4f;     // m
constexpr float k_OpenScale = 1.7f;        // smear of an opened wound
constexpr float k_BruiseOpen = 1.2f;       // s
constexpr float k_GashOpen = 0.22f;        // s
constexpr float k_StreakDelay = 0.3f;      // s
constexpr float k_SoakMinDepthCm = 0.5f;
constexpr float k_BrainDepthCm = 2.5f;
constexpr float k_OrganTissueDepthCm = 6.0f;
constexpr float k_LoopsPerCm = 1.0f / 2.5f;  // extra entrail loops per cm beyond the eviscerating depth
constexpr float k_LongGash = 0.16f;          // m; a longer belly gash lets one more loop out
constexpr float k_GutsSound = 0.9f;

constexpr float k_TourniquetDrop = 0.045f;  // m a tourniquet sits above the wound, toward the joint
constexpr float k_TourniquetMinY = 0.02f;   // m
constexpr float k_BandageReach = 0.102f;    // m from the pressed spot to the sites a bandage covers
constexpr float k_StaunchRadius = 0.11f;    // m
constexpr float k_BandageSound = 0.8f;
constexpr float k_BandageOpen = 12.0f;  // s
constexpr float k_TrunkBandageLength = 0.18f;
constexpr float k_TrunkBandageWidth = 0.09f;
constexpr float k_BandWidth = 0.078f;        // m
constexpr float k_TourniquetWidth = 0.036f;  // m
constexpr float k_BandLengthPerRadius = 3.4f;
constexpr eng::Vec4 k_BandageGash{0.0f, 0.0f, 0.0f, 0.9f};

constexpr float k_ChestSpatterRadius = 0.12f;  // m
constexpr float k_HeadSpatterRadius = 0.095f;  // m

const eng::Vec3 k_Down{0.0f, -1.0f, 0.0f};

// The generator is fetched on first use and then shared by all avatars, so a draw for one shifts
// the sequence for the next.
eng::Random& WoundRandom() {
    static eng::Random& s_Random = eng::ProcessRandom(0x57A7E12B0D1E5ull);
    return s_Random;
}

float Sm(float x) { return eng::SmoothStep01(eng::Clamp01(x)); }

// Takes out the part of v along n, which must be of unit length. The result is not normalized and
// is close to zero when v runs along n, so callers test its length before normalizing.
eng::Vec3 Flatten(eng::Vec3 v, eng::Vec3 n) { return v - n * eng::Dot(v, n); }

bool Hits(uint16_t organs, OrganType organ) { return Organs::Has(organs, organ); }

}  // namespace

// The repeats set the odds of Spatter's pick: the forearms hold four entries, the chest two, the
// upper arms two and the head one.
const std::array<Bone, AvatarView::k_SpatterBoneCount> AvatarView::s_SpatterBones = {
    Bone::ForearmR,  Bone::ForearmL, Bone::ForearmR, Bone::ForearmL, Bone::UpperArmR,
    Bone::UpperArmL, Bone::Chest,    Bone::Chest,    Bone::Head};

// Zero means that the part takes no band: Bandage then lays a single flat dressing instead of two
// halves around a limb. Spatter has its own radii for chest and head, which return zero here.
float AvatarView::LimbRadius(Bone bone) {
    switch (bone) {
        case Bone::Neck:
            return 0.052f;
        case Bone::UpperArmL:
        case Bone::UpperArmR:
            return 0.047f;
        case Bone::ForearmL:
        case Bone::ForearmR:
            return 0.038f;
        case Bone::ThighL:
        case Bone::ThighR:
            return 0.075f;
        case Bone::ShinL:
        case Bone::ShinR:
            return 0.05f;
        default:
            return 0.0f;
    }
}

// Runs in a fixed order: flinch, bone lookup, site only if gore is off, then sprays, decals, organ
// effects, site, stream and torn pieces. A drawn bruise leaves early, after its own decal, organ
// effects and site.
void AvatarView::Wound(ImpactType type, int volume, uint16_t organs, eng::Vec3 point, eng::Vec3 normal,
                       eng::Vec3 bladeDir, float damage, float bleed, eng::Vec3 flat, float depthCm) {
    // A report's type byte that is none of the three kinds shows nothing.
    if (static_cast<uint8_t>(type) > static_cast<uint8_t>(ImpactType::Flat)) return;
    // Bits past the known organs name nothing.
    organs = static_cast<uint16_t>(organs & ((1u << k_OrganCount) - 1u));
    // Written as a negated comparison so that a NaN damage is turned away too.
    if (!(damage >= k_MinWoundDamage)) return;
    // Comes before the bone lookup and the gore switch, so the body reacts even when nothing is
    // drawn. A hit of 16 that reaches an organ gives 0.5 + 0.25 = 0.75.
    Flinch(damage * k_FlinchPerDamage + (organs != 0 ? k_OrganFlinch : 0.0f));

    const GameConfig& game = GameConfig::Instance();
    const auto& volumes = game.anatomy.volumes;
    Bone bone = Bone::Chest;
    const ShapeDef* shape = nullptr;
    // An index outside the table is allowed: the bone is then found from the point, and shape
    // stays null, which later selects k_UnshapedRadius.
    if (volume >= 0 && static_cast<size_t>(volume) < volumes.size()) {
        bone = volumes[static_cast<size_t>(volume)].bone;
        shape = &volumes[static_cast<size_t>(volume)].shape;
    } else {
        bone = NearestBone(point);
    }
    eng::Transform* bt = BoneTransform(bone);
    if (bt == nullptr) return;

    Mannequin* body = mannequin.Get();
    const std::shared_ptr<eng::Material> material = GoreFX::WoundMaterial();
    // A drawn bruise leaves a site only over a struck organ; every other hit leaves one where it
    // bleeds or reached an organ.
    const bool drawn = body != nullptr && body->Built() && material != nullptr;
    const bool bruiseOnly = type == ImpactType::Flat && drawn;
    // A blunt hit that cannot be drawn follows the general rule, so bleeding alone is enough to
    // give it a site.
    const bool site = bruiseOnly ? organs != 0 : (bleed > k_SiteMinBleed || organs != 0);

    const GoreConfig* cfgPtr = GoreFX::On() ? GoreFX::Config() : nullptr;
    if (cfgPtr == nullptr) {
        // With gore off nothing is drawn, but treatment must still find the same wound.
        if (site) AddSite(bone, bt->InverseTransformPoint(point));
        return;
    }
    const GoreConfig& cfg = *cfgPtr;
    eng::GameObject* owner = &Object();

    const BleedKind kind = Organs::Bleed(organs);
    const float normalLength = eng::Length(normal);
    // A normal too short to divide by is replaced by the direction from the bone's origin out to
    // the point.
    const eng::Vec3 n = normalLength > 0.001f ? normal / normalLength : eng::Normalized(point - bt->Position());
    // With no blade direction the hit is taken as going straight in. The sums of n and c below
    // weigh c under 1, so even then the spray still points out of the body: n - 0.8n leaves 0.2n.
    const eng::Vec3 c = eng::LengthSquared(bladeDir) > 0.0001f ? eng::Normalized(bladeDir) : -n;
    // Strength from 0 to 1: a hit of 20 gives 0.5, and from 40 upward it stays at 1.
    const float s = eng::Clamp01(damage / k_FullDamage);

    if (type != ImpactType::Flat) {
        GoreFX::Spurt(point, eng::Normalized(n + c * 0.8f), damage, 2.0f + 0.05f * damage);
        GoreFX::Mist(point, n + c * 0.6f, 0.25f + 0.75f * s);
        if (depthCm >= k_ArterialGoutDepthCm && kind == BleedKind::Arterial) {
            GoreFX::Gout(point, n + c * 0.5f, 0.3f + 0.5f * s);
            GoreFX::Splash(point, 0.16f + 0.14f * s);
        }
    }

    // Without a built body or a wound material a plain stain stands in for the decals. Control
    // then goes on to the site and the stream below, but no organ effects run. A hit of 20 makes a
    // stain of 0.055.
    if (!drawn) {
        GoreFX::Stain(owner, bt, point, n, std::clamp(0.025f + 0.0015f * damage, 0.025f, 0.09f));
    } else if (type == ImpactType::Flat) {
        // Grows from 0.04 and reaches its cap of 0.12 at 20 damage.
        const float size = std::clamp(0.04f + 0.004f * damage, 0.04f, 0.12f);
        Track(body->AddWound(bone, point, c, size, size, material, k_KindBruise, eng::Vec4(0.0f), k_BruiseOpen, 0.0f,
                             eng::Vec4(0.0f)),
              bone);
        // The empty gash direction and length are not used for a blunt hit, because only a slash
        // can spill entrails.
        OrganEffects(bone, ImpactType::Flat, organs, point, n, c, depthCm, damage, eng::Vec3(0.0f), 0.0f);
        if (site) AddSite(bone, bt->InverseTransformPoint(point));
        // A blow of 30 opens a cut of 12 damage, 3.2 cm deep. Zero bleed and no organs keep that
        // inner call from adding a second site, a stream or organ effects, but it does flinch once
        // more.
        if (damage >= k_CrushDamage && bone == Bone::Head && Hits(organs, OrganType::Brain)) {
            // The broken skull opens like a cut; that pass has no organs, so it never repeats.
            Wound(ImpactType::Slash, volume, 0, point, normal, eng::Vec3(0.0f), damage * k_CrushShare, 0.0f,
                  eng::Vec3(0.0f), k_CrushDepthCm);
        }
        return;
    } else {
        // The gash runs across the blade's flat, or along the cut when the flat is unknown.
        eng::Vec3 g = eng::Cross(n, flat);
        // A blade flat that is unknown or parallel to the normal gives no cross product, so the
        // cut direction projected onto the skin is used. If the blade went straight in, that is
        // empty too, and the gash is laid level, at right angles to world up.
        if (eng::LengthSquared(g) < 0.0001f) {
            g = Flatten(c, n);
            if (eng::LengthSquared(g) < 0.000001f) g = eng::Cross(n, eng::k_Up);
        }
        g = eng::Normalized(g);
        const float r = shape != nullptr ? PartRadius(*shape, *bt, g) : k_UnshapedRadius;

        float length = 0.0f;
        float extra = 0.0f;
        if (type == ImpactType::Thrust) {
            // Length follows depth until 2.1 cm, where the factor reaches 1 and the gash is 1.15
            // blade widths long. At 0.6 cm the factor is 0.5.
            length = std::max(k_MinThrustGash, eng::Clamp01(depthCm / 3.0f + 0.3f) * game.sword.bladeWidth * 1.15f);
            extra = 0.002f;
        } else {
            const float h = std::max(0.004f, depthCm / 100.0f);
            // Treats the part as a circle of radius r cut to depth h and takes the chord at that
            // depth. With r = 0.06 and a 2 cm cut it is 2 * sqrt(0.0024 - 0.0004), about 0.089 m.
            // The inner max keeps the root valid when the cut is deeper than the part is thick.
            const float chord = 2.0f * std::sqrt(std::max(0.0f, 2.0f * r * h - h * h));
            // A shallow cut is at least its depth plus 4.5 cm long. The upper limit ties the gash
            // to the size of the part, and its own max keeps it from dropping below the lower
            // limit, which std::clamp requires.
            length = std::clamp(std::max(chord, h + 0.045f), k_MinSlashGash,
                                std::max(k_MinSlashGash, std::min(2.2f * r + 0.04f, k_MaxSlashGash)));
        }
        // Depths under 1 cm count as 1 cm, so a scratch still has a width. The upper limit is
        // raised to 0.0015 if the config sets less, again to keep the clamp bounds in order.
        float w = std::clamp(std::max(depthCm, 1.0f) * cfg.gashWidthPerCm + extra, 0.0015f,
                             std::max(0.0015f, cfg.maxGashWidth));
        float openScale = 1.0f;
        const bool open = cfg.openWounds && depthCm >= cfg.openWoundDepthCm && body->IsSkinned();
        if (open) {
            openScale = k_OpenScale;
            // An opened wound is drawn wider: 0.004 becomes 0.009, held between 0.006 and 0.022.
            w = std::clamp(1.5f * w + 0.003f, 0.006f, 0.022f);
        }
        eng::Vec4 interior = WoundInterior(bone, *bt, g, length, depthCm);
        // OpenSkin is tried only for wounds that qualify. If it succeeds, a fixed interior
        // replaces the one chosen by bone; if it fails, the bone's interior stays, while the wider
        // gash and smear are kept.
        if (open && body->OpenSkin(bone, point, g, (length + 0.02f) * 0.92f, 2.2f * w)) {
            interior = eng::Vec4(5.0f, 0.0f, 1.0f, 0.0f);
        }

        const float rim = 0.35f * w + 0.003f;
        const float smear = (0.6f + 0.6f * s) * cfg.smearWidth * openScale;
        const float W = 2.0f * (w + rim + smear);
        // The first three parts are shares of the full decal width W and add up to 1. With w 0.01,
        // rim 0.0065 and smear 0.0135, W is 0.06 and the shares are about 0.33, 0.22 and 0.45. The
        // last is depth, full at 8 cm.
        const eng::Vec4 gash(2.0f * w / W, 2.0f * rim / W, 2.0f * smear / W, eng::Clamp01(depthCm / 8.0f));
        Track(body->AddWound(bone, point, g, length + 0.02f, W, material, k_KindGash, gash, k_GashOpen, 0.0f, interior),
              bone);

        if (bleed > cfg.streakMinBleed) {
            eng::Vec3 d = Flatten(k_Down, n);
            // The squared length is small where the skin faces nearly straight up or down. Blood
            // has no clear way to run there, so no streak is drawn.
            if (eng::LengthSquared(d) > 0.05f) {
                d = eng::Normalized(d);
                const float streak = eng::Lerp(cfg.streakLength.x, cfg.streakLength.y, eng::Clamp01(bleed / 4.0f));
                // The decal is centred half its length downhill, so its upper end stays at the
                // wound. Heavier bleeding shortens the time: a bleed of 2 gives 3 s, and the
                // limits of 1.5 and 10 s are met at 4 and 0.6.
                Track(body->AddWound(bone, point + d * (streak * 0.5f), d, streak, 0.022f + 0.004f * bleed, material,
                                     k_KindStreak, eng::Vec4(0.0f), std::clamp(6.0f / bleed, 1.5f, 10.0f),
                                     k_StreakDelay, eng::Vec4(0.0f)),
                      bone);
            }
        }

        if (depthCm >= k_SoakMinDepthCm && cfg.soakClothing) {
            eng::Vec3 d = Flatten(k_Down, n);
            // Unlike the streak, the soak is not dropped on level skin: it spreads toward the
            // bone's lower end instead.
            if (eng::LengthSquared(d) < 0.05f) d = Flatten(-bt->Up(), n);
            if (eng::LengthSquared(d) > 0.0001f) {
                d = eng::Normalized(d);
                // A struck organ counts as 1.5 more bleed: an organ hit with a bleed of 1 gives
                // 2.5 / 5 = 0.5.
                const float a = eng::Clamp01(((organs != 0 ? 1.5f : 0.0f) + bleed) / 5.0f);
                // Depth alone can also enlarge the patch, up to 0.6 at 12 cm, so a deep wound that
                // bleeds little still soaks through. The timing below uses only a, so depth does
                // not change it.
                const float t = std::max(a, 0.6f * eng::Clamp01(depthCm / 12.0f));
                const float R = eng::Lerp(cfg.soakRadius.x, cfg.soakRadius.y, t);
                // The offset of 0.64 R on a length of 3.2 R puts more of the patch below the wound
                // than above it: about 2.24 R against 0.96 R.
                Track(body->AddWound(bone, point + d * (0.64f * R), d, 3.2f * R, 2.3f * R, material, k_KindSoak,
                                     eng::Vec4(0.0f), eng::Lerp(cfg.soakTime.y, cfg.soakTime.x, a), 0.0f,
                                     eng::Vec4(0.0f)),
                      bone);
            }
        }
        OrganEffects(bone, type, organs, point, n, c, depthCm, damage, g, length);
    }

    if (site) AddSite(bone, bt->InverseTransformPoint(point));
    // Uses the same limit as the site rule, so a wound that starts a stream here also has a site
    // that Bandage can find.
    if (bleed > k_SiteMinBleed) {
        const float rate = cfg.streamPerBleed * bleed;
        switch (kind) {
            case BleedKind::Venous:
                GoreFX::Stream(owner, bt, point, n * 0.4f + k_Down * 0.5f, rate * 1.4f, 12.0f, 0.22f, false, kind,
                               this);
                break;
            case BleedKind::Arterial: {
                // Neck and heart wounds get the stronger jet, 1.7 instead of 1.2.
                const bool strong = bone == Bone::Neck || Hits(organs, OrganType::Heart);
                GoreFX::Stream(owner, bt, point, n + k_Down * 0.2f, rate, 20.0f, strong ? 1.7f : 1.2f, true, kind,
                               this);
                break;
            }
            case BleedKind::Capillary:
                GoreFX::Stream(owner, bt, point, n + k_Down * 0.5f, rate, 12.0f, 0.35f, false, kind, this);
                break;
        }
    }

    if (type != ImpactType::Slash) return;
    // The test for a limit above zero lets the config switch pieces off and also protects the
    // division below.
    if (damage >= cfg.gibWoundDamage && depthCm >= cfg.gibWoundDepthCm && cfg.gibWoundDamage > 0.0f) {
        // Excess over the limit, 0 to 1. At 1.5 times the limit e is 0.5, so meat comes with a
        // chance of 0.7 and a strand with 0.125.
        const float e = eng::Clamp01((damage - cfg.gibWoundDamage) / cfg.gibWoundDamage);
        eng::Random& random = WoundRandom();
        GibMix mix;
        mix.meat = random.Next01() < 0.4f + 0.6f * e ? 1 : 0;
        mix.flap = random.Next01() < 0.7f ? 1 : 0;
        mix.strand = random.Next01() < 0.25f * e ? 1 : 0;
        // When every draw fails, one flap is still thrown, so a qualifying cut is never without a
        // piece.
        if (mix.Total() == 0) mix.flap = 1;
        GoreFX::Gibs(owner, point + n * 0.01f, eng::Normalized(n + c * 0.9f), BoneVelocity(bone) * 0.5f, mix,
                     SkinColor(), 0.8f + 0.4f * e);
    }
}

// Adds what struck organs cause beyond the wound itself: coughing, entrails, and brain or organ
// tissue. It relies on Wound having checked that gore is on, and an empty organ set ends it at
// once.
void AvatarView::OrganEffects(Bone bone, ImpactType type, uint16_t organs, eng::Vec3 point, eng::Vec3 n, eng::Vec3 c,
                              float depthCm, float damage, eng::Vec3 gashDir, float gashLength) {
    if (organs == 0) return;
    const GoreConfig* cfgPtr = GoreFX::Config();
    if (cfgPtr == nullptr) return;
    const GoreConfig& cfg = *cfgPtr;
    eng::GameObject* owner = &Object();
    const double now = eng::Time::Now();

    if ((organs & Organs::AirwayMask) != 0 && !m_Dead) {
        if (Hits(organs, OrganType::Lung) || Hits(organs, OrganType::Trachea)) m_Froth = true;
        // Takes the larger count instead of adding, so repeated airway hits top the coughs up
        // without stacking them.
        m_CoughsLeft = std::max(m_CoughsLeft, cfg.coughs);
        // A cough still ahead keeps its time; only a time already reached is replaced, by one 0.5
        // to 1.2 s from now.
        if (now >= m_NextCough) m_NextCough = now + WoundRandom().Range(0.5f, 1.2f);
    }

    if (type == ImpactType::Slash && bone == Bone::Pelvis && depthCm >= cfg.eviscerateDepthCm &&
        (Hits(organs, OrganType::Intestines) || Hits(organs, OrganType::Stomach))) {
        int loops = 1;
        if (!m_Eviscerated) {
            // The first belly cut gives two loops plus one for each full 2.5 cm beyond the limit:
            // 6 cm beyond gives 2 + 2 = 4, and a gash longer than 0.16 m makes it 5. The config's
            // maximum is applied last, so it wins even over the minimum of two.
            loops = static_cast<int>(std::floor((depthCm - cfg.eviscerateDepthCm) * k_LoopsPerCm)) + 2;
            if (gashLength > k_LongGash) loops += 1;
            loops = std::min(std::max(loops, 2), cfg.maxEntrailLoops);
        }
        Entrails* guts = Entrails::Spill(bones, GameConfig::Instance().avatar, point, n, gashDir, gashLength, loops);
        // Sound and stain tracking belong to the first spill only; later cuts just ask for one
        // more loop.
        if (guts != nullptr && !m_Eviscerated) {
            ImpactAudio::Play(ImpactSound::Guts, point, k_GutsSound);
            GoreFX::TrackStain(owner, &guts->Object());
        }
        m_Eviscerated = true;
    }

    const eng::Vec3 inherit = BoneVelocity(bone) * 0.5f;
    const eng::Vec3 from = point + n * 0.01f;
    // A blunt blow is judged by damage and a blade by depth. The blunt limit is the one at which
    // Wound breaks the head open, and as that inner cut carries no organs, the tissue bursts out
    // once.
    if (Hits(organs, OrganType::Brain) && ((type == ImpactType::Flat && damage >= k_CrushDamage) ||
                                           (type != ImpactType::Flat && depthCm >= k_BrainDepthCm))) {
        const eng::Vec3 dir = eng::Normalized(n + c * 0.7f);
        GoreFX::TissueChunks(owner, from, dir, inherit, TissueCell::Brain, type == ImpactType::Flat ? 5 : 3, 0.03f,
                             0.7f);
        GoreFX::TissueChunks(owner, from, dir, inherit, TissueCell::Brain, 1, 0.05f, 0.45f);
        GibMix mix;
        mix.bone = 2;
        mix.flap = 1;
        GoreFX::Gibs(owner, from, dir, inherit, mix, SkinColor(), 0.9f);
        GoreFX::Gout(point, dir, 0.7f);
        GoreFX::Mist(point, dir, 0.9f);
    }

    if (type == ImpactType::Slash && depthCm >= k_OrganTissueDepthCm && damage >= cfg.gibWoundDamage) {
        struct OrganPiece {
            OrganType organ;
            TissueCell cell;
            float size;   // m
            float speed;  // m/s
        };
        static constexpr std::array<OrganPiece, 5> k_Pieces{{
            {OrganType::Liver, TissueCell::Liver, 0.055f, 0.55f},
            {OrganType::Lung, TissueCell::Lung, 0.05f, 0.55f},
            {OrganType::Stomach, TissueCell::Stomach, 0.045f, 0.5f},
            {OrganType::Kidney, TissueCell::Kidney, 0.035f, 0.5f},
            {OrganType::Spleen, TissueCell::Spleen, 0.035f, 0.5f},
        }};
        const eng::Vec3 dir = eng::Normalized(n + c * 0.8f);
        // One piece for each listed organ that was hit, so a cut through liver and kidney throws
        // two.
        for (const OrganPiece& piece : k_Pieces) {
            if (Hits(organs, piece.organ)) {
                GoreFX::TissueChunks(owner, from, dir, inherit, piece.cell, 1, piece.size, piece.speed);
            }
        }
    }
}

// Builds the decal's interior values: a number chosen by bone, a length measure, and a depth blend
// that eases from 0 to 1. Bones without a case get all zeros.
eng::Vec4 AvatarView::WoundInterior(Bone bone, const eng::Transform& transform, eng::Vec3 gashDir, float length,
                                    float depthCm) {
    switch (bone) {
        case Bone::Pelvis:
            // The blend starts at 2.5 cm and is full at 5 cm; at 3.75 cm it is halfway.
            return eng::Vec4(2.0f, length / 0.03f, Sm((depthCm - 2.5f) / 2.5f), 0.0f);
        case Bone::Chest:
            // Only the share of the gash that runs along the bone counts: 0.16 m straight along
            // gives 5, the same length straight across gives 0.
            return eng::Vec4(1.0f, std::fabs(eng::Dot(gashDir, transform.Up())) * length / 0.032f,
                             Sm((depthCm - 1.2f) / 1.8f), 0.0f);
        case Bone::Neck:
            return eng::Vec4(4.0f, length / 0.012f, Sm((depthCm - 1.2f) / 1.3f), 0.0f);
        case Bone::Head:
            // The last value starts later than the blend: it rises from 2 cm to 4 cm, when the
            // blend has been full since 1.2 cm.
            return eng::Vec4(3.0f, 0.0f, Sm((depthCm - 0.4f) / 0.8f), eng::Clamp01((depthCm - 2.0f) / 2.0f));
        default:
            return eng::Vec4(0.0f);
    }
}

// Half the thickness of a part along dir, which Wound uses as the circle radius for the length of
// a slash.
float AvatarView::PartRadius(const ShapeDef& shape, const eng::Transform& bone, eng::Vec3 dir) {
    if (shape.kind == ShapeKind::Box) {
        // Brings dir into the box's own axes; the sum below is then the box's half extent that
        // way. A box 0.2 wide in x, with dir along x, gives 0.1.
        const eng::Vec3 d = eng::Inverse(bone.Rotation() * eng::Euler(shape.euler)) * dir;
        const float r = std::fabs(d.x) * shape.size.x * 0.5f + std::fabs(d.y) * shape.size.y * 0.5f +
                        std::fabs(d.z) * shape.size.z * 0.5f;
        return std::max(r, 0.04f);
    }
    return std::max(shape.size.x, 0.02f);
}

// Measures to each bone as a segment from its origin along its up axis, not just to its origin, so
// a hit near the far end of a long bone is still matched to it. Ties keep the lower bone index,
// and the chest is returned when no bone has a transform.
Bone AvatarView::NearestBone(eng::Vec3 point) const {
    const AvatarConfig& cfg = GameConfig::Instance().avatar;
    Bone best = Bone::Chest;
    float bestDistance = 0.0f;
    bool found = false;
    for (size_t i = 0; i < k_BoneCount; ++i) {
        const auto bone = static_cast<Bone>(i);
        const eng::Transform* t = BoneTransform(bone);
        if (t == nullptr) continue;
        const eng::Vec3 a = t->Position();
        const eng::Vec3 ab = t->Up() * cfg.BoneLength(bone);
        const float ll = eng::LengthSquared(ab);
        // Clamping keeps the nearest spot on the segment, and a bone of zero length is measured as
        // a point, without a division by zero.
        const float along = ll > 0.0f ? eng::Clamp01(eng::Dot(point - a, ab) / ll) : 0.0f;
        const float distance = eng::Distance(point, a + ab * along);
        if (!found || distance < bestDistance) {
            best = bone;
            bestDistance = distance;
            found = true;
        }
    }
    return best;
}

// Drops the oldest sites once the list is full, so the newest wounds stay treatable. The position
// is in the bone's frame and must be turned back with the bone's current transform before use.
void AvatarView::AddSite(Bone bone, eng::Vec3 local) {
    while (!m_Sites.empty() && m_Sites.size() >= k_MaxSites) m_Sites.erase(m_Sites.begin());
    WoundSite site;
    site.bone = bone;
    site.local = local;
    m_Sites.push_back(site);
}

// Marks this body with blood coming from a point in the world. It tries a few random spots; a spot
// out of reach or on a removed bone is skipped, not retried, so fewer marks than attempts may
// appear.
void AvatarView::Spatter(eng::Vec3 from, float amount) {
    const GoreConfig* cfgPtr = GoreFX::On() ? GoreFX::Config() : nullptr;
    Mannequin* body = mannequin.Get();
    if (cfgPtr == nullptr || m_Dead || body == nullptr || !body->Built() || !cfgPtr->spatterAttacker) {
        return;
    }
    const std::shared_ptr<eng::Material> material = GoreFX::WoundMaterial();
    if (material == nullptr) return;
    const GoreConfig& cfg = *cfgPtr;
    const AvatarConfig& avatarCfg = GameConfig::Instance().avatar;
    eng::Random& random = WoundRandom();
    // An amount of 1 gives 4 attempts. Halves round to the even number, so 0.5 gives 2.5 and then
    // 2.
    const int attempts = std::clamp(eng::RoundHalfEvenToInt(1.0 + 3.0 * static_cast<double>(amount)), 1, 5);
    const float k = 0.7f + 0.6f * eng::Clamp01(amount);
    for (int attempt = 0; attempt < attempts; ++attempt) {
        const Bone bone = s_SpatterBones[static_cast<size_t>(random.RangeInt(0, static_cast<int>(k_SpatterBoneCount)))];
        const eng::Transform* bt = BoneTransform(bone);
        if (bt == nullptr || m_Dismember.IsBoneRemoved(bone)) continue;
        const bool trunk = bone == Bone::Chest || bone == Bone::Head;
        eng::Vec3 target;
        if (bone == Bone::Chest) {
            target = bt->Position() + bt->Up() * random.Range(-0.05f, 0.14f);
        } else if (bone == Bone::Head) {
            target = bt->Position() + bt->Up() * random.Range(-0.06f, 0.04f);
        } else {
            target = bt->Position() + bt->Up() * (random.Range(0.2f, 0.85f) * avatarCfg.BoneLength(bone));
        }
        const float dist = eng::Distance(from, target);
        // Also rejects a source that lies on the target, before the division by dist.
        if (dist < 0.001f || dist > cfg.spatterReach) continue;
        eng::Vec3 f = (from - target) / dist;
        // On a limb the direction is turned square to the bone, so that a step of one radius from
        // the axis lands on the side facing the source. Chest and head keep the full direction, as
        // on a ball.
        if (!trunk) f = Flatten(f, bt->Up());
        if (eng::LengthSquared(f) < 0.0001f) continue;
        f = eng::Normalized(f);
        const float r =
            bone == Bone::Chest ? k_ChestSpatterRadius : (bone == Bone::Head ? k_HeadSpatterRadius : LimbRadius(bone));
        const float z = random.Range(0.016f, 0.045f);
        // Marks shrink with distance, down to 0.55 of their size at full reach.
        const float falloff = 1.0f - 0.45f * eng::Clamp01(dist / cfg.spatterReach);
        eng::Vec3 streak = Flatten(k_Down, f);
        if (eng::LengthSquared(streak) < 0.02f) streak = -bt->Up();
        streak = eng::Normalized(streak);
        Track(body->AddWound(bone, target + f * r, streak, 2.8f * k * z * falloff, 2.0f * k * z * falloff, material,
                             k_KindSoak, eng::Vec4(0.0f), random.Range(0.2f, 0.5f), 0.0f, eng::Vec4(0.0f)),
              bone);
    }
}

// Marks the sites that a dressing covers, staunches the blood there, and then draws it. The
// marking comes before the drawing checks, so treatment works the same with gore off.
void AvatarView::Bandage(Bone bone, eng::Vec3 local, bool tourniquet) {
    if (static_cast<size_t>(bone) >= k_BoneCount) return;
    eng::Transform* bt = BoneTransform(bone);
    if (bt == nullptr) return;
    eng::GameObject* owner = &Object();

    const int limb = Limbs::Of(bone);
    // A tourniquet stops the whole limb, whatever the distance. On a part that is no limb it is
    // handled like a bandage and covers only sites near the spot.
    if (tourniquet && limb >= 0) {
        for (WoundSite& site : m_Sites) {
            if (Limbs::Of(site.bone) != limb) continue;
            site.bandaged = true;
            // Both marks are needed: bandaged hides the site from OpenWoundNear, bound hides it
            // from LimbWoundNear.
            site.bound = true;
            if (const eng::Transform* st = BoneTransform(site.bone)) {
                GoreFX::Staunch(owner, st->TransformPoint(site.local), k_StaunchRadius);
            }
        }
    } else {
        for (WoundSite& site : m_Sites) {
            // Both positions are in the same bone's frame, so they can be compared directly; the
            // bone test has to come first.
            if (site.bone == bone && eng::Distance(site.local, local) <= k_BandageReach) site.bandaged = true;
        }
    }

    const eng::Vec3 point = bt->TransformPoint(local);
    GoreFX::Staunch(owner, point, k_StaunchRadius);
    ImpactAudio::Play(ImpactSound::Bandage, point, k_BandageSound);

    Mannequin* body = mannequin.Get();
    const std::shared_ptr<eng::Material> material = GoreFX::WoundMaterial();
    if (!GoreFX::On() || body == nullptr || !body->Built() || material == nullptr) return;
    const eng::Vec3 up = bt->Up();
    const float radius = LimbRadius(bone);
    if (radius > 0.0f) {
        // A band around the limb: a decal on the front and one on the back of it.
        const float y = tourniquet ? std::max(local.y - k_TourniquetDrop, k_TourniquetMinY) : local.y;
        // The centre of the band on the bone's axis. A tourniquet moves down the local y axis: a
        // wound at 0.12 puts it at 0.075, while one at 0.05 would give 0.005 and is held at 0.02.
        const eng::Vec3 c = bt->TransformPoint(eng::Vec3(0.0f, y, 0.0f));
        eng::Vec3 radial = Flatten(bt->TransformPoint(eng::Vec3(local.x, y, local.z)) - c, up);
        // A spot on the axis itself has no side, so the bone's forward is used.
        radial = eng::LengthSquared(radial) > 1e-8f ? eng::Normalized(radial) : bt->Forward();
        const eng::Vec3 along = eng::Cross(up, radial);
        // Half the way around is about 3.14 radii, so two decals of 3.4 radii overlap a little and
        // leave no gap: on a forearm 0.129 m against 0.119 m.
        const float length = k_BandLengthPerRadius * radius;
        const float width = tourniquet ? k_TourniquetWidth : k_BandWidth;
        Track(body->AddWound(bone, c + radial * radius, along, length, width, material, k_KindBandage,
                             tourniquet ? eng::Vec4(0.0f) : k_BandageGash, k_BandageOpen, 0.0f, eng::Vec4(0.0f)),
              bone);
        // The direction is reversed along with the side, so both halves run the same way around
        // the limb. Only the front half of a bandage carries the gash values.
        Track(body->AddWound(bone, c - radial * radius, -along, length, width, material, k_KindBandage, eng::Vec4(0.0f),
                             k_BandageOpen, 0.0f, eng::Vec4(0.0f)),
              bone);
        return;
    }
    // Parts without a limb radius get one dressing, placed on the spot itself and laid across the
    // bone's axis.
    eng::Vec3 radial = Flatten(point - bt->Position(), up);
    radial = eng::LengthSquared(radial) > 1e-8f ? eng::Normalized(radial) : bt->Forward();
    Track(body->AddWound(bone, point, eng::Cross(up, radial), k_TrunkBandageLength, k_TrunkBandageWidth, material,
                         k_KindBandage, k_BandageGash, k_BandageOpen, 0.0f, eng::Vec4(0.0f)),
          bone);
}

// Tells whether a limb wound that no tourniquet has bound lies within reach, the limit included. A
// wound that is only bandaged still counts.
bool AvatarView::LimbWoundNear(eng::Vec3 point, float reach) const {
    for (const WoundSite& site : m_Sites) {
        if (site.bound || Limbs::Of(site.bone) < 0) continue;
        const eng::Transform* t = BoneTransform(site.bone);
        if (t != nullptr && eng::Distance(t->TransformPoint(site.local), point) <= reach) return true;
    }
    return false;
}

// Unlike LimbWoundNear this takes wounds on any part of the body, but not those already dressed.
// Sites whose bone has no transform are passed over.
bool AvatarView::OpenWoundNear(eng::Vec3 point, float reach) const {
    for (const WoundSite& site : m_Sites) {
        if (site.bandaged) continue;
        const eng::Transform* t = BoneTransform(site.bone);
        if (t != nullptr && eng::Distance(t->TransformPoint(site.local), point) <= reach) return true;
    }
    return false;
}

}  // namespace qm

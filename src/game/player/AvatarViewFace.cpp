/*
 * Animates pain, speech, breathing and blinking on the mannequin's face, and plays bloody coughs.
 * Flinch only records pain and its timers; UpdateFace turns them, the voice level, blood pressure
 * and bleeding into targets for jaw, lids, brows and mouth, and moves the stored values towards
 * these at fixed rates. UpdateCough runs on its own timer and spends the coughs left in
 * m_CoughsLeft. Both updates do nothing for the dead, apart from cancelling coughs that fall due.
 */
#include <algorithm>
#include <cmath>

#include "engine/math/Random.h"
#include "engine/math/Scalar.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/system/ProcessState.h"
#include "engine/system/Time.h"
#include "game/body/mannequin/Mannequin.h"
#include "game/config/GameConfig.h"
#include "game/feedback/ImpactAudio.h"
#include "game/gore/GoreFX.h"
#include "game/player/AvatarView.h"
#include "game/voice/PlayerVoice.h"

namespace qm {

namespace {

// Pain and face.
constexpr float k_PainHoldBase = 0.3f;   // s pain stays at its height before fading
constexpr float k_PainHoldScale = 1.5f;  // s more per unit of pain
constexpr float k_WinceBelow = 0.55f;    // a flinch under this squeezes the eyes shut
constexpr float k_WinceFor = 0.2f;       // s
constexpr float k_PainFade = 0.8f;       // per s once the hold is over
constexpr float k_TalkLevel = 0.03f;     // voice level that moves the jaw
constexpr float k_TalkShapeLevel = 0.05f;
constexpr float k_TalkJawOpen = 0.55f;
constexpr float k_TalkJawBright = 0.27f;  // bright voices open the jaw less
constexpr float k_TalkJawBase = 0.04f;
constexpr float k_TalkShapeGain = 1.6f;
constexpr float k_TalkShapeBright = 1.75f;
constexpr float k_TalkShapeDark = 0.85f;
constexpr float k_DistressPressure = 0.7f;  // pressure under which breathing turns laboured
constexpr float k_DistressPressureSpan = 0.4f;
constexpr float k_DistressBleed = 1.0f;  // bleed rate above which the face shows it
constexpr float k_DistressBleedSpan = 3.0f;
constexpr float k_GaspLevel = 0.01f;
constexpr float k_GaspBase = 0.1f;
constexpr float k_GaspSwing = 0.1f;
constexpr float k_GaspRate = 4.0f;  // rad/s of the breathing, plus 3 per unit of distress
constexpr float k_GaspRateDistress = 3.0f;
constexpr float k_PainJawLevel = 0.03f;
constexpr float k_PainJawBase = 0.3f;
constexpr float k_PainJawScale = 0.7f;
constexpr float k_WinceLids = 0.92f;
constexpr float k_HardPain = 0.55f;  // lids shut tight above it
constexpr float k_SomePain = 0.1f;
constexpr float k_PainLids = -0.6f;
constexpr float k_DistressLids = 0.3f;
constexpr float k_BlinkLow = -0.3f;  // the eyes blink only between these lid values
constexpr float k_BlinkHigh = 0.5f;
constexpr float k_BlinkFor = 0.11f;  // s
constexpr float k_BlinkMin = 2.2f;   // s between blinks
constexpr float k_BlinkMax = 6.0f;
constexpr float k_DistressBrows = 0.5f;
constexpr float k_PainMouthLevel = 0.15f;
constexpr float k_PainMouth = 0.55f;
constexpr float k_JawOpenRate = 9.0f;  // per s
constexpr float k_JawCloseRate = 3.0f;
constexpr float k_LidsRate = 16.0f;
constexpr float k_BrowsRate = 6.0f;
constexpr float k_MouthRate = 11.0f;
// Coughs.
constexpr float k_CoughSound = 0.75f;
constexpr eng::Vec3 k_Mouth{0.0f, -0.05f, 0.09f};  // m in the head's frame
constexpr float k_CoughDown = 0.45f;
constexpr int k_CoughDropsMin = 9;
constexpr int k_CoughDropsMax = 15;      // inclusive
constexpr float k_CoughSpread = 0.008f;  // m
constexpr float k_CoughAimSpread = 0.45f;
constexpr float k_CoughSpeedMin = 0.5f;  // m/s
constexpr float k_CoughSpeedMax = 2.2f;
constexpr float k_CoughDropScale = 0.7f;  // of the configured drop sizes
constexpr float k_CoughLifeMin = 0.6f;    // s
constexpr float k_CoughLifeMax = 1.1f;
constexpr float k_FrothMist = 0.5f;
constexpr float k_BloodMist = 0.3f;
constexpr eng::Vec3 k_MouthCorner{0.018f, -0.052f, 0.088f};  // m; x is mirrored for the other side
constexpr float k_MarkDrop = 0.03f;                          // m down the head
constexpr float k_MarkLength = 0.06f;
constexpr float k_MarkWidth = 0.018f;
constexpr float k_MarkOpenTime = 3.0f;  // s
constexpr float k_StreakKind = 2.0f;

// One generator for the blinks and coughs of all avatars, fetched on first use.
eng::Random& FaceRandom() {
    static eng::Random& s_Random = eng::ProcessRandom(0x5EEDFACE0A7A7A21ull);
    return s_Random;
}

eng::Color ToColor(eng::Vec4 v) { return {v.x, v.y, v.z, v.w}; }

}  // namespace

// Pain and its hold only ever rise here, so a light hit cannot cut short a heavy one. An amount of
// 0.4 holds for 0.3 + 1.5 * 0.4 = 0.9 s and closes the eyes for 0.2 s; an amount of 1 holds for
// 1.8 s with no wince. Zero or less is ignored.
void AvatarView::Flinch(float amount) {
    const float a = eng::Clamp01(amount);
    if (a <= 0.0f) return;
    const double now = eng::Time::Now();
    m_Pain = std::max(m_Pain, a);
    m_PainHold = std::max(m_PainHold, now + k_PainHoldBase + k_PainHoldScale * a);
    if (a < k_WinceBelow) m_WinceUntil = now + k_WinceFor;
}

void AvatarView::UpdateFace(float dt, double now) {
    Mannequin* body = mannequin.Get();
    if (m_Dead || body == nullptr || !body->HasFace()) return;
    // Once the hold is over, full pain fades to nothing in 1.25 s.
    if (now > m_PainHold) m_Pain = eng::MoveTowards(m_Pain, 0.0f, k_PainFade * dt);
    // The flag is set even if no voice is found, so the search through the parents happens once
    // and not on every frame.
    if (!m_VoiceLooked) {
        m_VoiceLooked = true;
        m_Voice = Object().GetComponentInParent<PlayerVoice>(true);
    }
    const PlayerVoice* voice = m_Voice.Get();
    const float v = voice != nullptr ? voice->MouthLevel() : 0.0f;
    const float b = voice != nullptr ? voice->MouthBright() : 0.0f;
    const float bc = eng::Clamp01(b);

    // The worse of two signs, each 0..1. A pressure of 0.5 gives (0.7 - 0.5) / 0.4 = 0.5, and 0.3
    // or less gives 1; a bleed rate of 2.5 gives 0.5, and 4 or more gives 1.
    const float distress = std::max(eng::Clamp01((k_DistressPressure - m_BloodPressure) / k_DistressPressureSpan),
                                    eng::Clamp01((m_BleedRate - k_DistressBleed) / k_DistressBleedSpan));
    // At level 0.5 a dark voice opens the jaw to 0.315 and a fully bright one to 0.18.
    const float talkJaw = v > k_TalkLevel ? v * (k_TalkJawOpen - k_TalkJawBright * bc) + k_TalkJawBase : 0.0f;
    // The sign follows the brightness: at level 0.5 it runs from -0.68 for a dark voice to 0.72
    // for a bright one, and crosses zero near brightness 0.49.
    const float talkShape =
        v > k_TalkShapeLevel ? eng::Clamp01(k_TalkShapeGain * v) * (k_TalkShapeBright * bc - k_TalkShapeDark) : 0.0f;
    const auto t = static_cast<float>(now);
    // At full distress the jaw swings between 0.1 and 0.2 at 7 rad/s, about one breath in 0.9 s.
    const float breathJaw =
        distress > k_GaspLevel
            ? distress * (k_GaspBase +
                          k_GaspSwing * (0.5f + 0.5f * std::sin(t * (k_GaspRate + k_GaspRateDistress * distress))))
            : 0.0f;
    const float painJaw = m_Pain > k_PainJawLevel ? k_PainJawBase + k_PainJawScale * eng::Clamp01(m_Pain) : 0.0f;
    // The strongest cause wins. Adding them up could push the jaw past 1, as pain alone can reach
    // it.
    const float jawTarget = std::max({talkJaw, breathJaw, painJaw});

    const bool wincing = now < m_WinceUntil;
    float lidsTarget = 0.0f;
    // A wince goes first, so a light hit shuts the eyes for a moment even while strong pain holds
    // the lids at -1, the opposite end from a blink's 1.
    if (wincing) {
        lidsTarget = k_WinceLids;
    } else if (m_Pain > k_HardPain) {
        lidsTarget = -1.0f;
    } else {
        lidsTarget = m_Pain > k_SomePain ? k_PainLids * m_Pain : k_DistressLids * distress;
        // Pain above 0.5 takes the target below -0.3 and stops the blinking; distress gives at
        // most 0.3 and never does.
        if (lidsTarget > k_BlinkLow && lidsTarget < k_BlinkHigh) {
            if (now > m_NextBlink) {
                m_BlinkUntil = now + k_BlinkFor;
                m_NextBlink = now + FaceRandom().Range(k_BlinkMin, k_BlinkMax);
            }
            // At 16 per s the lids need about 0.06 s from 0 to 1, so they close fully within the
            // 0.11 s of a blink.
            if (now < m_BlinkUntil) lidsTarget = 1.0f;
        }
    }
    const float browsTarget = std::max(m_Pain, k_DistressBrows * distress);
    // Pain or a wince overrides the shape of speech and holds the mouth at 0.55 or more.
    const float mouthTarget = (m_Pain > k_PainMouthLevel || wincing) ? std::max(m_Pain, k_PainMouth) : talkShape;

    // The jaw opens three times as fast as it closes, so it keeps up with speech yet does not snap
    // shut between words.
    const float jawRate = jawTarget > m_FaceJaw ? k_JawOpenRate : k_JawCloseRate;
    m_FaceJaw = eng::MoveTowards(m_FaceJaw, jawTarget, jawRate * dt);
    m_FaceLids = eng::MoveTowards(m_FaceLids, lidsTarget, k_LidsRate * dt);
    m_FaceBrows = eng::MoveTowards(m_FaceBrows, browsTarget, k_BrowsRate * dt);
    m_FaceMouth = eng::MoveTowards(m_FaceMouth, mouthTarget, k_MouthRate * dt);
    body->SetFace(m_FaceJaw, m_FaceLids, m_FaceBrows, m_FaceMouth);
}

void AvatarView::UpdateCough(double now) {
    if (m_CoughsLeft <= 0 || now < m_NextCough) return;
    eng::Transform* head = BoneTransform(Bone::Head);
    // Coughs that cannot be shown are dropped, not put off until later.
    if (m_Dead || head == nullptr || !GoreFX::On()) {
        m_CoughsLeft = 0;
        return;
    }
    const GoreConfig& gore = GameConfig::Instance().gore;
    eng::Random& random = FaceRandom();
    --m_CoughsLeft;
    const eng::Vec3 mouth = head->TransformPoint(k_Mouth);
    ImpactAudio::Play(ImpactSound::Gurgle, mouth, k_CoughSound);
    m_NextCough = now + random.Range(gore.coughInterval.x, gore.coughInterval.y);

    const eng::Vec3 aim = eng::Normalized(head->Forward() - eng::k_Up * k_CoughDown);
    const eng::Color color = ToColor(m_Froth ? gore.frothColor : gore.bloodColor);
    const eng::Vec3 headVelocity = BoneVelocity(Bone::Head);
    // The upper bound is exclusive, hence the + 1 that lets 15 drops occur.
    const int drops = random.RangeInt(k_CoughDropsMin, k_CoughDropsMax + 1);
    for (int i = 0; i < drops; ++i) {
        const eng::Vec3 from = mouth + random.InsideUnitSphere() * k_CoughSpread;
        const eng::Vec3 dir = eng::Normalized(aim + random.InsideUnitSphere() * k_CoughAimSpread);
        // The drops take on the head's velocity, so a running player does not leave them behind.
        const eng::Vec3 velocity = headVelocity + dir * random.Range(k_CoughSpeedMin, k_CoughSpeedMax);
        const float size = random.Range(gore.dropSize.x, gore.dropSize.y) * k_CoughDropScale;
        GoreFX::Drop(from, velocity, size, random.Range(k_CoughLifeMin, k_CoughLifeMax), color);
    }
    GoreFX::Mist(mouth, aim, m_Froth ? k_FrothMist : k_BloodMist);

    Mannequin* body = mannequin.Get();
    std::shared_ptr<eng::Material> material = GoreFX::WoundMaterial();
    // The streak is laid once while m_CoughMarked stays set. The flag is set only after these
    // checks, so a cough without a built body or a material leaves it to the next one.
    if (m_CoughMarked || body == nullptr || !body->Built() || !material) return;
    m_CoughMarked = true;
    eng::Vec3 corner = k_MouthCorner;
    // Picks the left or right corner of the mouth with equal chance.
    if (random.Next01() < 0.5f) corner.x = -corner.x;
    const eng::Vec3 start = head->TransformPoint(corner) - head->Up() * k_MarkDrop;
    WoundDecal* decal = body->AddWound(Bone::Head, start, -head->Up(), k_MarkLength, k_MarkWidth, material,
                                       k_StreakKind, eng::Vec4(0.0f), k_MarkOpenTime, 0.0f, eng::Vec4(0.0f));
    Track(decal, Bone::Head);
}

}  // namespace qm

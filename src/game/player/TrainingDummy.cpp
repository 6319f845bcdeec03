// Building the training dummy from its avatar, knocking it down, and its status line.

#include "game/player/TrainingDummy.h"

#include <fmt/format.h>
#include <algorithm>
#include <cmath>
#include <string_view>

#include "engine/physics/Colliders.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "engine/system/Time.h"
#include "game/body/mannequin/Mannequin.h"
#include "game/body/pose/BodySolver.h"
#include "game/body/pose/BodyStateEstimator.h"
#include "game/body/skin/FacePose.h"
#include "game/config/GameConfig.h"
#include "game/core/DismemberState.h"
#include "game/core/Layers.h"
#include "game/feedback/ImpactAudio.h"
#include "game/gore/Corpse.h"
#include "game/net/records/PlayerLifeState.h"
#include "game/net/records/PoseSnapshot.h"
#include "game/player/AvatarView.h"
#include "game/session/DedicatedServer.h"

namespace qm {

namespace {

constexpr float k_BuildStep = 0.02f;  // s of the one estimator step that stands the body up
constexpr float k_PunchScale = 4.0f;  // a bare hand's blow counts this many times its impulse

// substr stops at the end of the name, so a name shorter than the prefix, an empty one included,
// compares unequal.
bool StartsWith(std::string_view name, std::string_view prefix) { return name.substr(0, prefix.size()) == prefix; }

}  // namespace

// OnPhysicsStep multiplies the spring and the carried gravity by this weight, but the damper by
// its square root, which keeps the damping ratio equal for every part. With the default tuning a
// weight of 0.3 gives a spring of 57 and a damper of about 12, the same ratio of about 0.8 as 190
// and 22 at full weight.
float TrainingDummy::PartWeight(Bone bone) {
    switch (bone) {
        case Bone::Pelvis:
        case Bone::Chest:
        case Bone::Neck:
        case Bone::Head:
        case Bone::FootL:
        case Bone::FootR:
            return 1.0f;
        case Bone::ThighL:
        case Bone::ShinL:
        case Bone::ThighR:
        case Bone::ShinR:
            return 0.7f;
        default:
            return 0.3f;
    }
}

Corpse* TrainingDummy::Body() const { return m_Body.Get(); }

void TrainingDummy::OnStart() {
    AvatarView* view = avatar.Get();
    const Mannequin* body = view != nullptr ? view->mannequin.Get() : nullptr;
    // Leaving here keeps m_Body and m_Rbs empty: the drive then does nothing and Report answers
    // "not built".
    if (DedicatedServer::Active() || view == nullptr || body == nullptr) {
        SetEnabled(false);
        return;
    }
    const AvatarConfig& cfg = GameConfig::Instance().avatar;
    const eng::Transform& self = GetTransform();
    const eng::Vec3 origin = self.Position();
    // Only the yaw is taken over, so a tilted object still gets an upright body.
    const float yaw = BodyStateEstimator::YawOf(self.Rotation());
    const eng::Vec3 headPos = origin + eng::k_Up * k_HeadHeight;
    const eng::Quat headRot = eng::Euler(eng::Vec3(0.0f, yaw, 0.0f));

    BodyStateEstimator estimator(cfg);
    estimator.Reset();
    // The hands are untracked, so only the head turns the body; the rest places are read after
    // the update, when they follow the body's yaw rather than a fresh estimator's zero.
    estimator.Estimate(k_BuildStep, headPos, headRot, estimator.RestHandPosition(true, headPos, headRot), false,
                       estimator.RestHandPosition(false, headPos, headRot), false, origin.y);
    const eng::Quat handRot = estimator.RestHandRotation();
    PoseSnapshot s;
    s.headPos = headPos;
    s.headRot = headRot;
    s.leftPos = estimator.RestHandPosition(true, headPos, headRot);
    s.leftRot = handRot;
    s.rightPos = estimator.RestHandPosition(false, headPos, headRot);
    s.rightRot = handRot;
    estimator.WriteTo(s);
    Skeleton skeleton;
    BodySolver::Solve(s, cfg, skeleton);
    view->SetOwnerView(false, true);
    // The pose has to be on the view before the corpse is made from it, because the places of the
    // corpse's bodies are recorded below as the stand.
    view->Apply(skeleton);
    if (Mannequin* m = view->mannequin.Get(); m != nullptr && m->HasFace()) m->SetFace(0.0f, 0.0f, 0.0f, 0.0f);

    Corpse* corpse =
        Corpse::Create(view, view->Object(), FatalWound{}, DismemberState{}, eng::Color::White(), std::nullopt);
    if (corpse == nullptr) {
        SetEnabled(false);
        return;
    }
    m_Body = corpse;
    corpse->Keep();
    corpse->Object().SetName("TrainingDummy");
    // The handler captures this, so the subscription is kept in m_Struck and ended in OnDestroy.
    m_Struck = corpse->Hit.Subscribe(
        [this](eng::Transform& part, eng::Vec3 point, float speed) { OnStruck(part, point, speed); });
    view->SetDead(true);
    if (eng::CapsuleCollider* blocker = view->bodyBlocker.Get()) blocker->SetEnabled(false);
    // A practice figure keeps the neutral face it was given; it never slackens into a dead one.
    for (CorpseFace* face : corpse->Object().GetComponentsInChildren<CorpseFace>(true)) face->SetEnabled(false);

    // m_Rbs and m_Stand are both indexed by the Bone value. A bone without a body keeps a null
    // entry, which the drive and Report skip.
    for (size_t i = 0; i < m_Rbs.size(); ++i) {
        eng::Rigidbody* rb = corpse->BodyOf(static_cast<Bone>(i));
        m_Rbs[i] = rb;
        if (rb == nullptr) continue;
        // The stand is recorded once, from the bodies' own poses, so moving the dummy's object
        // later does not move the place the parts are pulled back to.
        m_Stand[i] = BonePose(rb->Position(), rb->Rotation());
        rb->SetVelocity(eng::Vec3(0.0f));
        rb->SetAngularVelocity(eng::Vec3(0.0f));
        rb->Object().AddComponent<DummyPart>().dummy = this;
    }
}

// Both this and the DummyPart version end a subscription whose handler would otherwise call into a
// destroyed component.
void TrainingDummy::OnDestroy() { m_Struck.Unsubscribe(); }

// Weapon strikes (OnStruck) and physics contacts (DummyPart::OnContact) both end here. With the
// default tuning 38 fells the dummy through the trunk or head and 28.5 through a leg.
// OnPhysicsStep clears m_Down once m_DownUntil has passed, and from then on a new blow counts,
// even while the dummy is still rising.
void TrainingDummy::Impact(eng::Transform* part, float impulse) {
    // Blows on a lying dummy are dropped, so they never lengthen its time down.
    if (m_Down) return;
    const std::string_view name = part != nullptr ? std::string_view(part->Object().Name()) : std::string_view();
    // Arms never bring the dummy down, however hard the blow. A null part has an empty name,
    // passes this test and is judged by the full threshold.
    if (StartsWith(name, "UpperArm") || StartsWith(name, "Forearm") || StartsWith(name, "Hand")) return;
    const bool leg = StartsWith(name, "Thigh") || StartsWith(name, "Shin") || StartsWith(name, "Foot");
    const float threshold = knockdownImpulse * (leg ? k_LegThreshold : 1.0f);
    // Written as a negation so that an impulse that is NaN is turned away too.
    if (!(impulse >= threshold)) return;
    m_Down = true;
    // The scale is measured against the full impulse even for legs. A leg blow of 30 gives 0.79,
    // raised to 1, for 3.2 s down; 57 gives 1.5 and 4.8 s; from 68.4 up it stays at 1.8 and 5.76
    // s. A knockdownImpulse of zero skips the division.
    const float scale = knockdownImpulse > 0.0f ? std::clamp(impulse / knockdownImpulse, 1.0f, k_MaxDownScale) : 1.0f;
    m_DownUntil = eng::Time::Now() + downTime * scale;
    const eng::Rigidbody* pelvis = m_Rbs[static_cast<size_t>(Bone::Pelvis)].Get();
    ImpactAudio::Play(ImpactSound::Fall, pelvis != nullptr ? pelvis->Position() : GetTransform().Position(),
                      k_FallSound);
}

// At 3.2 impulse per m/s a trunk strike needs about 11.9 m/s to fell the dummy, and a leg strike
// about 8.9 m/s.
void TrainingDummy::OnStruck(eng::Transform& part, eng::Vec3, float speed) { Impact(&part, k_StruckImpulse * speed); }

// "up" means only that the time down is over: strength still climbs from near zero for riseTime
// afterwards, so "up" beside a low strength is a dummy getting to its feet. Heights are measured
// from the dummy's own origin.
std::string TrainingDummy::Report() const {
    const eng::Rigidbody* head = m_Rbs[static_cast<size_t>(Bone::Head)].Get();
    const eng::Rigidbody* pelvis = m_Rbs[static_cast<size_t>(Bone::Pelvis)].Get();
    if (head == nullptr || pelvis == nullptr) return "not built";
    const float base = GetTransform().Position().y;
    float fastest = 0.0f;
    for (const eng::Ref<eng::Rigidbody>& ref : m_Rbs) {
        if (const eng::Rigidbody* rb = ref.Get()) fastest = std::max(fastest, eng::Length(rb->Velocity()));
    }
    return fmt::format("{0}, strength {1:.2f}, head {2:.2f} m, hips {3:.2f} m, fastest part {4:.2f} m/s",
                       m_Down ? "down" : "up", m_Strength, head->Position().y - base, pelvis->Position().y - base,
                       fastest);
}

// TrainingDummy::OnStart adds this component to each body's object and sets dummy right after.
void DummyPart::OnStart() {
    if (eng::Rigidbody* body = GetComponent<eng::Rigidbody>()) {
        m_Contact = body->Contacts().began.Subscribe([this](const eng::Collision& c) { OnContact(c); });
    }
}

void DummyPart::OnDestroy() { m_Contact.Unsubscribe(); }

void DummyPart::OnContact(const eng::Collision& collision) {
    TrainingDummy* owner = dummy.Get();
    if (owner == nullptr || collision.points.empty() || collision.otherCollider == nullptr) return;
    const int layer = collision.otherCollider->Object().Layer();
    // Contacts with these two layers never count as blows, whatever their impulse.
    if (layer == Layers::Default || layer == Layers::Gib) return;
    float impulse = eng::Length(collision.impulse);
    // With the default tuning a hand contact of 9.5 is enough on the trunk, since it counts as 38.
    if (layer == Layers::Hand) impulse *= k_PunchScale;
    owner->Impact(&GetTransform(), impulse);
}

}  // namespace qm

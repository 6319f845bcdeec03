/*
 * Poses a set of bone objects from a clock-driven idle pose and has a skinned body follow them.
 * OnStart creates the pivot and the bones, Show builds or swaps the body bound to them, and
 * OnFrame turns the pivot and solves the pose again. Since a body needs the bones, Show only
 * records the type until OnStart has run.
 */
#include "game/player/CharacterPreview.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/math/Rotation.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/system/Time.h"
#include "game/body/pose/BodySolver.h"
#include "game/body/skin/SkinnedBody.h"
#include "game/config/GameConfig.h"
#include "game/server/rulings/CombatNames.h"
#include "game/session/DedicatedServer.h"

namespace qm {
namespace {

constexpr float k_HandRoll = 8.0f;  // degrees each hand turns outward as it hangs

}  // namespace

CharacterPreview::CharacterPreview() = default;
CharacterPreview::~CharacterPreview() = default;

// Depends only on t and the avatar config. At t = 0 the sines are zero, which gives the level,
// centred pose that Show uses to build a body.
PoseSnapshot CharacterPreview::IdlePose(double t) {
    const float ft = static_cast<float>(t);
    const AvatarConfig& cfg = GameConfig::Instance().avatar;
    // 4 mm up and down about every 3.9 s. It is added to the head and hands but not to the pelvis
    // or feet, so the figure stays planted.
    const float breath = 0.004f * std::sin(1.6f * ft);
    PoseSnapshot s;
    s.headPos = {0.01f * std::sin(0.7f * ft), 1.72f + breath, 0.04f};
    s.headRot = eng::Euler(3.0f * std::sin(0.5f * ft), 8.0f * std::sin(0.33f * ft), 0.0f);
    s.leftPos = {-0.24f, 0.9f + breath, 0.06f};
    s.leftRot = cfg.HangingGrip() * eng::Euler(0.0f, 0.0f, -k_HandRoll);
    s.rightPos = {0.24f, 0.9f + breath, 0.06f};
    s.rightRot = cfg.HangingGrip() * eng::Euler(0.0f, 0.0f, k_HandRoll);
    s.pelvisPos = {0.005f * std::sin(0.7f * ft), 0.965f, 0.0f};
    s.torsoYaw = 0.0f;
    s.leftFoot = {-0.11f, 0.075f, 0.0f};
    s.rightFoot = {0.11f, 0.075f, 0.02f};
    return s;
}

void CharacterPreview::OnStart() {
    // Stopping here leaves m_Started false, so later Show calls only record a type and build
    // nothing.
    if (DedicatedServer::Active() || characters.empty()) {
        SetEnabled(false);
        return;
    }
    eng::GameObject& pivot = eng::GameObject::Create("Pivot", &GetTransform());
    pivot.SetLayer(Object().Layer());
    m_Pivot = &pivot;
    // The bones are siblings under the pivot, because ApplyIdle writes the solved transforms as
    // local ones; nested bones would add up their parents' offsets.
    for (int i = 0; i < k_BoneCount; ++i) {
        eng::GameObject& bone =
            eng::GameObject::Create(std::string(CombatNames::Of(static_cast<Bone>(i))), &pivot.GetTransform());
        bone.SetLayer(Object().Layer());
        m_Bones[static_cast<size_t>(i)] = &bone;
    }
    // Must be set before the Show below, which would otherwise only record the type.
    m_Started = true;
    // A type asked for before the start stays recorded and the board's next request builds it;
    // only a figure nobody asked about shows the man.
    if (!m_Has) Show(BodyType::Male);
}

void CharacterPreview::Show(BodyType type) {
    if (!m_Started) {
        m_Shown = type;
        m_Has = true;
        return;
    }
    // The body is tested too, because m_Shown may already hold this type from a request made
    // before the start.
    if (m_Body && type == m_Shown) return;
    if (m_Body) {
        m_Body->Destroy();
        m_Body.reset();
    }
    if (characters.empty()) return;
    // A type past the end takes the last entry: with one model, min(1, 0) gives 0. An empty entry
    // falls back to the first.
    std::shared_ptr<const CharacterModel> model =
        characters[std::min(static_cast<size_t>(type), characters.size() - 1)];
    if (!model) model = characters.front();
    if (!model || !model->body) return;
    // Places the bones first, so that the body is constructed on a posed skeleton.
    ApplyIdle(0.0);
    SkinnedBody::GameBones bones{};
    for (size_t i = 0; i < bones.size(); ++i) bones[i] = m_Bones[i].Get();
    m_Body = std::make_unique<SkinnedBody>(std::move(model), GameConfig::Instance().avatar,
                                           &m_Pivot.Get()->GetTransform(), bones, flesh, bone, Object().Layer());
    for (Hand hand : {Hand::Left, Hand::Right}) m_Body->SetCurl(hand, k_ThumbCurl, k_IndexCurl, k_RestCurl);
    m_Shown = type;
    m_Has = true;
}

void CharacterPreview::OnFrame() {
    if (!m_Body) return;
    const double now = eng::Time::UnscaledNow();
    // The angle comes from the clock and is not accumulated, so frame rate does not affect it; 14
    // degrees per second is a turn in about 26 s.
    m_Pivot.Get()->GetTransform().SetLocalRotation(eng::Euler(0.0f, static_cast<float>(now * spin), 0.0f));
    ApplyIdle(now);
}

void CharacterPreview::ApplyIdle(double t) {
    BodySolver::Solve(IdlePose(t), GameConfig::Instance().avatar, m_Skel);
    for (size_t i = 0; i < m_Bones.size(); ++i) {
        if (eng::GameObject* bone = m_Bones[i].Get()) {
            bone->GetTransform().SetLocalPosition(m_Skel.bones[i].position);
            bone->GetTransform().SetLocalRotation(m_Skel.bones[i].rotation);
        }
    }
    if (m_Body) m_Body->UpdateTwist();
}

void CharacterPreview::OnDestroy() {
    if (m_Body) m_Body->Destroy();
    m_Body.reset();
}

}  // namespace qm

/*
 * Each late frame this first decides whether the lobby figure is seen, then runs one chain: the
 * head and the two poses from HandPose go to the estimator, the estimator fills in the rest of the
 * snapshot, BodySolver turns that into a skeleton, and the avatar view applies it. The estimator
 * carries state from frame to frame, so it is reset whenever the figure reappears. It is made in
 * OnStart, and HandPose relies on it for an untracked hand without checking.
 */
#include "game/player/LobbyBody.h"

#include "engine/render/Renderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/system/Time.h"
#include "game/accounts/AccountService.h"
#include "game/body/pose/BodySolver.h"
#include "game/config/GameConfig.h"
#include "game/phys/PhysHands.h"
#include "game/phys/PhysProp.h"
#include "game/player/AvatarView.h"
#include "game/player/LobbyRoom.h"
#include "game/player/LocalPlayerRig.h"
#include "game/player/NetworkPlayer.h"
#include "game/session/DedicatedServer.h"

namespace qm {

void LobbyBody::OnStart() {
    AvatarView* view = avatar.Get();
    if (DedicatedServer::Active() || view == nullptr) {
        SetEnabled(false);
        return;
    }
    m_Estimator.emplace(GameConfig::Instance().avatar);
    view->SetOwnerView(true, false);
    // The shown flag starts out true, so this call does switch the renderers off instead of
    // returning early.
    Show(false);
}

// The renderers are walked only when the state changes, which makes it cheap to call every frame.
void LobbyBody::Show(bool on) {
    if (on == m_Shown) return;
    m_Shown = on;
    if (AvatarView* view = avatar.Get()) {
        for (eng::Renderer* renderer : view->Object().GetComponentsInChildren<eng::Renderer>(true)) {
            renderer->SetForceRenderingOff(!on);
        }
    }
    // A figure shown again starts from where the player stands now, not from where it was hidden.
    if (on && m_Estimator) m_Estimator->Reset();
}

int LobbyBody::WantedBodyType() {
    const AccountService* accounts = AccountService::Instance();
    if (accounts == nullptr || !accounts->Profile()) return 0;
    return accounts->Profile()->body == "female" ? 1 : 0;
}

TrackedPoint LobbyBody::HandPose(LocalPlayerRig& rig, Hand hand, eng::Vec3 headPos, eng::Quat headRot, bool& holding,
                                 eng::Transform*& held) {
    TrackedPoint pose = rig.GetHand(hand);
    // Without a headset there is no tracking to lose, so the rig's hand pose is taken as it is.
    if (!NetworkPlayer::XRActive()) pose.tracked = true;
    holding = false;
    held = nullptr;
    // An untracked hand goes to its rest pose before props are looked at, so it is reported as
    // empty even if a prop is in it.
    if (!pose.tracked) {
        pose.position = m_Estimator->RestHandPosition(hand == Hand::Left, headPos, headRot);
        pose.rotation = m_Estimator->RestHandRotation();
        return pose;
    }
    bool support = false;
    ItemPose itemPose;
    if (PhysProp* prop = PhysProp::HeldBy(hand, support)) {
        holding = true;
        held = &prop->GetTransform();
        // The supporting hand keeps its controller pose but still counts as holding, as does a
        // hand whose prop has no pose to give.
        if (!support && prop->TryGetHandPose(hand, itemPose)) {
            pose.position = itemPose.position;
            pose.rotation = itemPose.rotation;
        }
        return pose;
    }
    // The rig knows the hand is full but gives no object here, so holding is true while held stays
    // null.
    if (rig.HandHolding(hand)) {
        holding = true;
        return pose;
    }
    const PhysHands* hands = PhysHands::Instance();
    if (hands != nullptr && hands->TryGetPose(hand, itemPose)) {
        pose.position = itemPose.position;
        pose.rotation = itemPose.rotation;
    }
    return pose;
}

void LobbyBody::OnLateFrame() {
    AvatarView* view = avatar.Get();
    LocalPlayerRig* rig = LocalPlayerRig::Instance();
    if (view == nullptr || !m_Estimator || rig == nullptr || !rig->IsValid() || !LobbyRoom::InLobby()) {
        Show(false);
        return;
    }
    // InLobby is also true when no session is listening, even if a local network player still
    // exists. This second test hides the figure then, so that two bodies are not drawn.
    Show(NetworkPlayer::Local() == nullptr);
    if (!m_Shown) return;

    const int type = WantedBodyType();
    // The first pass must apply the type even if it is 0, which equals the initial m_Type;
    // m_HasType sees to that. Later passes act only when the profile's body changes, for example
    // once it has loaded.
    if (!m_HasType || type != m_Type) {
        view->SetBodyType(type == 1 ? BodyType::Female : BodyType::Male);
        view->SetOwnerView(true, false);
        m_HasType = true;
        m_Type = type;
    }

    const TrackedPoint head = rig->GetHead();
    bool holdingLeft = false;
    bool holdingRight = false;
    eng::Transform* heldLeft = nullptr;
    eng::Transform* heldRight = nullptr;
    const TrackedPoint left = HandPose(*rig, Hand::Left, head.position, head.rotation, holdingLeft, heldLeft);
    const TrackedPoint right = HandPose(*rig, Hand::Right, head.position, head.rotation, holdingRight, heldRight);

    // Must come before WriteTo, which copies this frame's estimate into the snapshot beside the
    // head and hands.
    m_Estimator->Estimate(eng::Time::Delta(), head.position, head.rotation, left.position, left.tracked, right.position,
                          right.tracked, rig->FloorY());
    PoseSnapshot s;
    s.headPos = head.position;
    s.headRot = head.rotation;
    s.leftPos = left.position;
    s.leftRot = left.rotation;
    s.rightPos = right.position;
    s.rightRot = right.rotation;
    m_Estimator->WriteTo(s);
    BodySolver::Solve(s, GameConfig::Instance().avatar, m_Skeleton);
    view->Apply(m_Skeleton);

    const FingerInput leftFingers = rig->GetFingerInput(Hand::Left);
    const FingerInput rightFingers = rig->GetFingerInput(Hand::Right);
    // Fingers follow the raw grip and trigger values, whichever source gave the hand its pose.
    view->SetHandPose(Hand::Left, leftFingers.grip, leftFingers.trigger, holdingLeft, heldLeft);
    view->SetHandPose(Hand::Right, rightFingers.grip, rightFingers.trigger, holdingRight, heldRight);
}

}  // namespace qm

#include "game/player/AvatarView.h"

#include <algorithm>

#include "engine/physics/Colliders.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/system/Time.h"

namespace qm {

void AvatarView::Apply(const Skeleton& skeleton) {
    const size_t count = std::min(bones.size(), skeleton.bones.size());
    for (size_t i = 0; i < count; ++i) {
        eng::Transform* bone = BoneTransform(static_cast<Bone>(i));
        if (bone == nullptr) continue;
        m_Prev.bones[i] = BonePose(bone->Position(), bone->Rotation());
        bone->SetPositionAndRotation(skeleton.bones[i].position, skeleton.bones[i].rotation);
    }
    m_PrevTime = eng::Time::Delta();
    m_HasPrev = true;
    eng::CapsuleCollider* blocker = bodyBlocker.Get();
    if (blocker != nullptr && blocker->Enabled()) FitBlocker(skeleton);
}

void AvatarView::FitBlocker(const Skeleton& skeleton) {
    eng::CapsuleCollider* blocker = bodyBlocker.Get();
    const float feetY = 0.5f * (skeleton[Bone::FootL].position.y + skeleton[Bone::FootR].position.y);
    const eng::Vec3 pelvis = skeleton[Bone::Pelvis].position;
    blocker->GetTransform().SetPositionAndRotation(eng::Vec3(pelvis.x, feetY - k_BlockerSink, pelvis.z),
                                                   eng::Quat::Identity());
    const float height = std::max(k_BlockerMinHeight, skeleton[Bone::Head].position.y - feetY + k_BlockerHeadroom);
    // The authored radius is well under the least height, so the capsule always takes it.
    (void)blocker->SetHeight(height);
    blocker->SetCenter(eng::Vec3(0.0f, height * 0.5f, 0.0f));
}

eng::Vec3 AvatarView::BoneVelocity(Bone bone) const {
    const auto index = static_cast<size_t>(bone);
    if (!m_HasPrev || m_PrevTime <= k_MinVelocityTime || index >= bones.size()) return eng::Vec3(0.0f);
    const eng::Transform* transform = BoneTransform(bone);
    if (transform == nullptr) return eng::Vec3(0.0f);
    return (transform->Position() - m_Prev.bones[index].position) / m_PrevTime;
}

eng::Transform* AvatarView::DisplayBone(int bone) const {
    if (bone < 0 || bone >= static_cast<int>(k_BoneCount)) return nullptr;
    return BoneTransform(static_cast<Bone>(bone));
}

eng::Transform* AvatarView::BoneTransform(Bone bone) const {
    const auto index = static_cast<size_t>(bone);
    if (index >= bones.size()) return nullptr;
    eng::GameObject* object = bones[index].Get();
    return object != nullptr ? &object->GetTransform() : nullptr;
}

void AvatarView::SetOwnerView(bool localHuman, bool isBot) {
    m_LocalHuman = localHuman;
    m_IsBot = isBot;
    UpdateBlocker();
    SetDead(m_Dead);
}

void AvatarView::SetDead(bool dead) {
    m_Dead = dead;
    UpdateBlocker();
}

void AvatarView::UpdateBlocker() {
    if (eng::CapsuleCollider* blocker = bodyBlocker.Get()) blocker->SetEnabled(!m_Dead && !m_LocalHuman);
}

}  // namespace qm

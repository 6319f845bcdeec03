#pragma once
// A standing avatar with its sixteen bone transforms (flat siblings under the avatar's root) posed
// by the body solver, and a mannequin on it ready to build. Header-only, for the body tests.

#include <memory>
#include <string>

#include "engine/render/Material.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/system/ProcessState.h"
#include "game/body/mannequin/Mannequin.h"
#include "game/body/pose/BodySolver.h"
#include "game/player/AvatarView.h"
#include "game/server/rulings/CombatNames.h"
#include "support/PoseBuilder.h"

namespace qm::test {

struct StandingAvatar {
    eng::GameObject* root = nullptr;
    AvatarView* view = nullptr;
    Mannequin* body = nullptr;
    Skeleton skeleton;

    // The bone named by `missing` (if any) is left without a transform.
    explicit StandingAvatar(const AvatarConfig& cfg = AvatarConfig{}, qm::Bone missing = qm::Bone::Count) {
        root = &eng::GameObject::Create("Avatar");
        view = &root->AddComponent<AvatarView>();
        for (size_t i = 0; i < AvatarView::k_BoneCount; ++i) {
            if (static_cast<qm::Bone>(i) == missing) continue;
            const std::string name(CombatNames::Of(static_cast<qm::Bone>(i)));
            view->bones[i] = &eng::GameObject::Create(name, &root->GetTransform());
        }
        PoseBuilder pose(cfg);
        pose.Standing({0.0f, 0.0f, 0.0f}, 0.0f)
            .HandLocal(Hand::Left, {-0.3f, 1.0f, 0.15f})
            .HandLocal(Hand::Right, {0.3f, 1.0f, 0.15f});
        BodySolver::Solve(pose.Build(), cfg, skeleton);
        view->Apply(skeleton);
        body = &root->AddComponent<Mannequin>();
        body->view = *view;
    }

    eng::Transform* BoneOf(qm::Bone b) const { return view->BoneTransform(b); }
};

// Three plain materials, enough for a mannequin that is never drawn.
inline void GiveMaterials(Mannequin& body) {
    auto shader = eng::Shader::FromSource("Plain", "");
    body.skin = eng::Material::Create(shader, "Skin");
    body.flesh = eng::Material::Create(shader, "Flesh");
    body.bone = eng::Material::Create(shader, "Bone");
}

}  // namespace qm::test

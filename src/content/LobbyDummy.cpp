/*
 * Assembles the lobby's dummy from the parts a networked player's body also uses: a view with one
 * object per bone, then the body added over it, then the component that is handed the finished
 * view.
 */
#include "content/LobbyDummy.h"

#include <string>

#include "content/AvatarBody.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "game/player/AvatarView.h"
#include "game/player/TrainingDummy.h"
#include "game/server/rulings/CombatNames.h"

namespace qm {

namespace {

constexpr float k_StandTop = 0.07f;  // m, the top of the round stand the dummy's feet rest on

}  // namespace

eng::GameObject& BuildLobbyDummy(eng::GameObject& lobby) {
    const eng::Transform* marker = lobby.GetTransform().FindChild("TrainingDummy");
    const eng::Transform& at = marker != nullptr ? *marker : lobby.GetTransform();
    eng::GameObject& root = eng::GameObject::Create("LobbyDummy", &lobby.GetTransform());
    // The lift is added to the marker's position: a marker at height 1 m puts the root at 1.07 m.
    root.GetTransform().SetPositionAndRotation(at.Position() + eng::k_Up * k_StandTop, at.Rotation());
    auto& avatar = root.AddComponent<AvatarView>();
    for (size_t i = 0; i < AvatarView::k_BoneCount; ++i) {
        const std::string name(CombatNames::Of(static_cast<Bone>(i)));
        // Slot i holds the bone whose enum value is i, so the array can be indexed by Bone.
        avatar.bones[i] = &eng::GameObject::Create(name, &root.GetTransform());
    }
    AddAvatarBody(avatar);
    root.AddComponent<TrainingDummy>().avatar = avatar;
    return root;
}

}  // namespace qm

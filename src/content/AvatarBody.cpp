/*
 * Gives an avatar its visible body, and builds the lobby figure in order: the avatar, its bones,
 * the body, then the component that poses it.
 */
#include "content/AvatarBody.h"

#include <memory>
#include <string>
#include <vector>

#include "content/art/BodyMaterials.h"
#include "content/characters/Characters.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "game/body/mannequin/Mannequin.h"
#include "game/player/AvatarView.h"
#include "game/player/LobbyBody.h"
#include "game/server/rulings/CombatNames.h"

namespace qm {

// Avatar and mannequin end up pointing at each other. Each call adds another mannequin to the
// object, so call it once per avatar.
Mannequin& AddAvatarBody(AvatarView& avatar) {
    auto& body = avatar.Object().AddComponent<Mannequin>();
    body.view = avatar;
    const BodyMaterials& materials = BodyMaterials::Get();
    body.skin = materials.skin;
    body.flesh = materials.flesh;
    body.bone = materials.bone;
    body.tissue = materials.tissue;
    body.gut = materials.gut;
    body.leather = materials.leather;
    body.linen = materials.linen;
    body.characters = SharedCharacters();
    avatar.mannequin = body;
    return body;
}

eng::GameObject& BuildLobbyFigure(eng::GameObject& parent) {
    eng::GameObject& root = eng::GameObject::Create("LobbyFigure", &parent.GetTransform());
    auto& avatar = root.AddComponent<AvatarView>();
    // The bones hang under the figure, but each frame places them in the world itself.
    for (size_t i = 0; i < AvatarView::k_BoneCount; ++i) {
        // The index doubles as the Bone value, so a bone's slot in the array and its object's name
        // both follow the order of that enum.
        const std::string name(CombatNames::Of(static_cast<Bone>(i)));
        avatar.bones[i] = &eng::GameObject::Create(name, &root.GetTransform());
    }
    AddAvatarBody(avatar);
    root.AddComponent<LobbyBody>().avatar = avatar;
    return root;
}

}  // namespace qm

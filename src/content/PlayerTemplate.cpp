#include "content/PlayerTemplate.h"

#include <array>
#include <memory>
#include <string>

#include "content/AvatarBody.h"
#include "content/art/ShapeBuilder.h"
#include "engine/physics/Colliders.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextRenderer.h"
#include "engine/replication/NetEntity.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Template.h"
#include "engine/scene/Transform.h"
#include "game/core/Layers.h"
#include "game/player/AvatarView.h"
#include "game/player/NetworkPlayer.h"
#include "game/server/rulings/CombatNames.h"
#include "game/session/DedicatedServer.h"
#include "game/ui/HealthBar.h"
#include "game/ui/WorldText.h"
#include "game/voice/PlayerVoice.h"

namespace qm {
namespace {

// The blocker is about as wide as a body; the display refits its height and place to every pose.
constexpr float k_BlockerRadius = 0.2f;  // m

// Bones sit at their root joint with +y along the bone, so these lifts are above the head's base.
constexpr float k_OverheadLift = 0.36f;  // m above the head bone: clear of the skull
constexpr float k_LabelLift = 0.45f;     // m above the head bone, over the bar
constexpr float k_OverheadWidth = 0.4f;  // m
constexpr float k_OverheadHeight = 0.045f;
constexpr float k_WristBack = -0.07f;  // m along the hand bone: behind the hand, on the wrist
constexpr float k_WristWidth = 0.12f;  // m; read at arm's length
constexpr float k_WristHeight = 0.02f;
constexpr float k_BarBorder = 0.008f;         // m of the back showing around the fill
constexpr float k_LabelLineHeight = 0.08f;    // m: a name readable across the arena
constexpr float k_VoiceAudibleRange = 35.0f;  // m: voices are passed on this far and fall silent there
constexpr float k_VoiceFullVolume = 2.0f;     // m: within it a voice plays at full volume

constexpr eng::Color k_BarBack{0.05f, 0.05f, 0.06f, 0.75f};
// In the world, after the opaque scene, so the bars and names blend over whatever lies behind.
constexpr int k_BarQueue = eng::k_QueueTransparent + 10;

// A quad of the given size around its origin, facing -z: the side a billboard turns to the camera.

std::shared_ptr<eng::Material> BarMaterial(eng::Color color, int queue) {
    auto material = eng::Material::Create("Unlit");
    material->SetBlend(eng::BlendMode::Alpha);
    material->SetRenderQueue(queue);
    material->SetDepthWrite(false);
    material->SetCull(eng::CullMode::Off);
    material->SetColor("_BaseColor", color);
    return material;
}

eng::MeshRenderer& QuadRenderer(eng::GameObject& object, std::shared_ptr<eng::Mesh> mesh,
                                std::shared_ptr<eng::Material> material) {
    object.AddComponent<eng::MeshFilter>(std::move(mesh));
    auto& renderer = object.AddComponent<eng::MeshRenderer>(std::move(material));
    renderer.SetCastShadows(false);
    renderer.SetReceiveShadows(false);
    return renderer;
}

// A bar on `parent` at `local`: a dark back and, 1 mm in front of it, the fill. The fill's mesh is
// one metre wide so that the bar's scale along x is its width in metres.
HealthBar& BuildBar(const char* name, eng::Transform& parent, eng::Vec3 local, float width, float height) {
    eng::GameObject& bar = eng::GameObject::Create(name, &parent);
    bar.GetTransform().SetLocalPosition(local);
    eng::GameObject& back = eng::GameObject::Create("Back", &bar.GetTransform());
    QuadRenderer(back, FlatQuad("HealthBarBack", width + 2.0f * k_BarBorder, height + 2.0f * k_BarBorder),
                 BarMaterial(k_BarBack, k_BarQueue));

    auto& health = bar.AddComponent<HealthBar>();
    eng::GameObject& fill = eng::GameObject::Create("Fill", &bar.GetTransform());
    fill.GetTransform().SetLocalPosition(eng::Vec3(0.0f, 0.0f, -HealthBar::k_FillDepth));
    fill.GetTransform().SetLocalScale(eng::Vec3(width, height, 1.0f));
    health.fill = &fill;
    health.fillRenderer =
        &QuadRenderer(fill, FlatQuad("HealthBarFill", 1.0f, 1.0f), BarMaterial(health.fullColor, k_BarQueue + 1));
    health.width = width;
    return health;
}

WorldText& BuildLabel(eng::Transform& parent) {
    eng::GameObject& object = eng::GameObject::Create("NameLabel", &parent);
    object.GetTransform().SetLocalPosition(eng::Vec3(0.0f, k_LabelLift, 0.0f));
    auto& text = object.AddComponent<eng::TextRenderer>();
    text.SetAlignment(eng::TextAlign::Center);
    auto& label = object.AddComponent<WorldText>();
    label.lineHeight = k_LabelLineHeight;
    return label;
}

void BuildPlayer(eng::GameObject& root) {
    root.AddComponent<eng::NetEntity>();
    auto& player = root.AddComponent<NetworkPlayer>();
    auto& avatar = root.AddComponent<AvatarView>();
    player.avatar = avatar;
    auto& voice = root.AddComponent<PlayerVoice>();
    voice.player = player;
    voice.audibleRange = k_VoiceAudibleRange;
    voice.fullVolumeRange = k_VoiceFullVolume;

    // The bones hang under the root, but the display places each in the world itself.
    for (size_t i = 0; i < AvatarView::k_BoneCount; ++i) {
        const std::string name(CombatNames::Of(static_cast<Bone>(i)));
        avatar.bones[i] = &eng::GameObject::Create(name, &root.GetTransform());
    }

    eng::GameObject& blocker = eng::GameObject::Create("BodyBlocker", &root.GetTransform());
    blocker.SetLayer(Layers::RemoteBody);
    auto& capsule = blocker.AddComponent<eng::CapsuleCollider>();
    (void)capsule.SetRadius(k_BlockerRadius);
    (void)capsule.SetHeight(AvatarView::k_BlockerMinHeight);
    capsule.SetCenter(eng::Vec3(0.0f, AvatarView::k_BlockerMinHeight * 0.5f, 0.0f));
    avatar.bodyBlocker = capsule;
    // Nobody looks at a dedicated server's players: the rules need their bones and blocker, not
    // a painted body, bars or a name.
    if (DedicatedServer::Active()) return;
    AddAvatarBody(avatar);

    eng::Transform& head = avatar.bones[static_cast<size_t>(Bone::Head)].Get()->GetTransform();
    eng::Transform& hand = avatar.bones[static_cast<size_t>(Bone::HandL)].Get()->GetTransform();
    player.overheadBar =
        BuildBar("OverheadBar", head, eng::Vec3(0.0f, k_OverheadLift, 0.0f), k_OverheadWidth, k_OverheadHeight);
    player.wristBar = BuildBar("WristBar", hand, eng::Vec3(0.0f, k_WristBack, 0.0f), k_WristWidth, k_WristHeight);
    player.nameLabel = BuildLabel(head);
}

}  // namespace

void RegisterPlayerTemplate() {
    if (eng::Templates::Has(k_PlayerTemplate)) return;
    eng::Templates::Register(k_PlayerTemplate, BuildPlayer);
}

}  // namespace qm

#include "content/HeadEffects.h"

#include <array>
#include <memory>
#include <string>

#include "content/art/ShapeBuilder.h"
#include "engine/render/Font.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextRenderer.h"
#include "engine/scene/GameObject.h"
#include "game/core/Layers.h"
#include "game/player/DeathBlackout.h"
#include "game/player/EyeCover.h"
#include "game/player/VitalsFx.h"
#include "game/ui/WorldText.h"

namespace qm {
namespace {

// Quads just past the head camera's near plane, wide enough for a headset's field of view.
constexpr float k_VitalsDistance = 0.1f;  // m
constexpr float k_VitalsSize = 0.25f;     // m on a side
constexpr float k_FadeDistance = 0.09f;   // m; in front of the vitals overlay
constexpr float k_FadeSize = 0.6f;        // m on a side
constexpr float k_TextDistance = 0.8f;    // m, a comfortable reading distance
constexpr float k_LineHeight = 0.045f;    // m of the death line
constexpr float k_SmallLineHeight = 0.03f;
// Drawn after the world, in this order: the vitals overlay, the fade, the texts over the black.
constexpr int k_VitalsQueue = eng::k_QueueOverlay;
constexpr int k_FadeQueue = eng::k_QueueOverlay + 5;
constexpr int k_TextQueue = eng::k_QueueOverlay + 10;

// Whatever stands in front of the eyes is seen from both sides and never hidden behind the world.
std::shared_ptr<eng::Material> OverEverything(std::shared_ptr<eng::Material> material, int queue) {
    material->SetBlend(eng::BlendMode::Alpha);
    material->SetRenderQueue(queue);
    material->SetDepthWrite(false);
    material->SetDepthTest(false);
    material->SetCull(eng::CullMode::Off);
    return material;
}

eng::MeshRenderer& Quad(eng::GameObject& head, const char* name, float distance, float size,
                        std::shared_ptr<eng::Material> material) {
    eng::GameObject& object = eng::GameObject::Create(name, &head.GetTransform());
    object.SetLayer(Layers::Overlay);
    object.GetTransform().SetLocalPosition(eng::Vec3(0.0f, 0.0f, distance));
    object.AddComponent<eng::MeshFilter>(FlatQuad("HeadQuad", size, size));
    auto& renderer = object.AddComponent<eng::MeshRenderer>(std::move(material));
    renderer.SetCastShadows(false);
    renderer.SetReceiveShadows(false);
    return renderer;
}

WorldText& Line(eng::GameObject& head, const char* name, float y, float height) {
    eng::GameObject& object = eng::GameObject::Create(name, &head.GetTransform());
    object.SetLayer(Layers::Overlay);
    object.GetTransform().SetLocalPosition(eng::Vec3(0.0f, y, k_TextDistance));
    auto& text = object.AddComponent<eng::TextRenderer>();
    text.SetAlignment(eng::TextAlign::Center);
    if (const std::shared_ptr<eng::Font>& font = eng::Font::Default(); font && font->DefaultMaterial()) {
        text.SetMaterial(OverEverything(std::make_shared<eng::Material>(*font->DefaultMaterial()), k_TextQueue));
    }
    auto& label = object.AddComponent<WorldText>();
    label.billboard = false;  // it rides on the head already
    label.lineHeight = height;
    return label;
}

}  // namespace

void BuildHeadEffects(eng::GameObject& head) {
    auto& vitals = head.AddComponent<VitalsFx>();
    vitals.overlay = Quad(head, "VitalsOverlay", k_VitalsDistance, k_VitalsSize,
                          OverEverything(eng::Material::Create("Vitals"), k_VitalsQueue));

    auto& blackout = head.AddComponent<DeathBlackout>();
    blackout.fade =
        Quad(head, "Fade", k_FadeDistance, k_FadeSize, OverEverything(eng::Material::Create("Unlit"), k_FadeQueue));
    blackout.message = Line(head, "DeathLine", 0.06f, k_LineHeight);
    blackout.countdown = Line(head, "Countdown", -0.03f, k_SmallLineHeight);
    blackout.toast = Line(head, "Toast", -0.22f, k_SmallLineHeight);

    // A headset's eyes sit apart and see wider than the desktop's view the quads are sized for.
    auto& cover = head.AddComponent<EyeCover>();
    cover.quads = {{&vitals.overlay.Get()->Object(), k_VitalsSize}, {&blackout.fade.Get()->Object(), k_FadeSize}};
}

}  // namespace qm

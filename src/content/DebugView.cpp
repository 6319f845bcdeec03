#include "content/DebugView.h"

#include "engine/render/Material.h"
#include "engine/render/TextRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Template.h"
#include "game/core/Layers.h"
#include "game/debugging/CombatDebugView.h"
#include "game/debugging/DebugLines.h"
#include "game/ui/WorldText.h"

namespace qm {
namespace {

// The four or five lines of a hit stay readable from a couple of steps away, where one stands to
// watch a fight, and still leave the struck body in view.
constexpr float k_LabelLineHeight = 0.035f;  // m

void BuildHitLabel(eng::GameObject& root) {
    root.SetLayer(Layers::DebugViz);
    eng::TextRenderer& drawn = root.AddComponent<eng::TextRenderer>();
    drawn.SetCastShadows(false);
    // The text is the server's numbers, never markup.
    drawn.SetRichText(false);
    drawn.SetAlignment(eng::TextAlign::Center);
    WorldText& label = root.AddComponent<WorldText>();
    label.billboard = true;
    label.lineHeight = k_LabelLineHeight;
}

std::shared_ptr<eng::Material> LineMaterial() {
    // Unlit, the colour taken from each vertex; blended, since misses and trails are drawn faint.
    auto material = eng::Material::Create("Unlit");
    material->SetBlend(eng::BlendMode::Alpha);
    material->SetRenderQueue(eng::k_QueueTransparent);
    material->SetDepthWrite(false);
    return material;
}

}  // namespace

eng::GameObject& BuildDebugView() {
    eng::Templates::Register(k_DebugLabelTemplate, BuildHitLabel);
    eng::GameObject& object = eng::GameObject::Create("CombatDebugView");
    object.SetLayer(Layers::DebugViz);
    // The view first: it adds its lines late in the frame, before the lines are gathered into
    // this frame's mesh, so that what it draws is never a frame old.
    CombatDebugView& view = object.AddComponent<CombatDebugView>();
    view.labelTemplate.name = k_DebugLabelTemplate;
    DebugLines& lines = object.AddComponent<DebugLines>();
    lines.material = LineMaterial();
    return object;
}

}  // namespace qm

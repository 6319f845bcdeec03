/*
 * Assembles the boards' widgets from two basic pieces, a panel and a text label, each an object of
 * its own under the given parent. Buttons and sliders combine these, then store pointers to the
 * parts in the widget's component, and a tab strip is a row of such buttons. Layers are set apart
 * twice, by small steps toward -z and by sorting order, and the two must be changed together. The
 * functions return references to components that live on the scene's objects.
 */
#include "content/ui/UiKit.h"

#include <string>

#include "content/art/ShapeBuilder.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shader.h"
#include "engine/render/TextRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "game/core/Layers.h"
#include "game/ui/UiColors.h"
#include "game/ui/UiPanel.h"
#include "game/ui/UiSlider.h"
#include "game/ui/UiTabs.h"
#include "game/ui/WorldText.h"

namespace qm {
namespace {

constexpr float k_ButtonBorder = 0.0022f;  // m, the inked edge of a button
constexpr float k_ButtonRadius = 0.012f;   // m
constexpr float k_ButtonPad = 0.004f;      // m
constexpr float k_CaptionShare = 0.42f;    // of the button's height one caption line takes
constexpr float k_TrackHeight = 0.012f;    // m
constexpr float k_KnobSize = 0.03f;        // m across
constexpr float k_ValueGap = 0.05f;        // m from the track's right end to the value's centre

eng::GameObject& Child(std::string_view name, eng::GameObject& parent) {
    eng::GameObject& object = eng::GameObject::Create(std::string(name), &parent.GetTransform());
    object.SetLayer(Layers::UI);
    return object;
}

}  // namespace

std::shared_ptr<eng::Material> UiPanelMaterial() {
    // Only a weak reference is kept, so the material lives as long as someone holds it, and the
    // next call after that makes a new one. While it lives all callers share it, and a change to
    // it shows on every panel.
    static std::weak_ptr<eng::Material> s_Shared;
    if (auto material = s_Shared.lock()) return material;
    auto material = eng::Material::Create(eng::Shader::Find("Panel"), "UiPanel");
    material->SetBlend(eng::BlendMode::Alpha);
    material->SetCull(eng::CullMode::Off);
    s_Shared = material;
    return material;
}

UiPanel& MakePanel(eng::GameObject& parent, std::string_view name, eng::Vec2 size, eng::Vec3 at, int order) {
    eng::GameObject& object = Child(name, parent);
    object.GetTransform().SetLocalPosition(at);
    // Every panel uses the same one by one quad, and its real size goes into the UiPanel
    // component. The size cannot go into the material, which all panels share.
    object.AddComponent<eng::MeshFilter>(FlatQuad("UiPanelQuad", 1.0f, 1.0f));
    eng::MeshRenderer& renderer = object.AddComponent<eng::MeshRenderer>(UiPanelMaterial());
    renderer.SetCastShadows(false);
    renderer.SetSortingOrder(order);
    UiPanel& panel = object.AddComponent<UiPanel>();
    panel.size = size;
    return panel;
}

WorldText& MakeLabel(eng::GameObject& parent, std::string_view text, eng::Vec3 at, float lineHeight, eng::Color color) {
    eng::GameObject& object = Child("Label", parent);
    object.GetTransform().SetLocalPosition(at);
    eng::TextRenderer& drawn = object.AddComponent<eng::TextRenderer>();
    drawn.SetCastShadows(false);
    // Fixed for every label: above plates and fills, below a slider's knob.
    drawn.SetSortingOrder(k_TextOrder);
    WorldText& label = object.AddComponent<WorldText>();
    label.billboard = false;
    label.lineHeight = lineHeight;
    label.SetText(text, color);
    return label;
}

TouchButton& MakeButton(eng::GameObject& parent, std::string_view caption, eng::Vec3 at, ButtonLook look,
                        eng::Vec2 size) {
    // Stays open until the function returns, by which time the look, size and part pointers set
    // after AddComponent are in place.
    const eng::Scene::Batch batch;
    eng::GameObject& object = Child("Button", parent);
    object.GetTransform().SetLocalPosition(at);
    TouchButton& button = object.AddComponent<TouchButton>();
    button.look = look;
    button.size = {size.x, size.y, 0.08f};
    // The plate and caption hang under this face, not under the button itself, so the face can
    // move with both while the button's own position stays put.
    eng::GameObject& visual = Child("Face", object);
    visual.GetTransform().SetLocalPosition({0.0f, 0.0f, -k_UiLayerStep});
    // Shrunk by the pad on each side, so plate and pad together make up the full size: 0.2 by 0.06
    // m gives a plate of 0.192 by 0.052. The size must be more than twice the pad both ways.
    UiPanel& panel = MakePanel(visual, "Plate", {size.x - 2.0f * k_ButtonPad, size.y - 2.0f * k_ButtonPad},
                               eng::Vec3(0.0f), k_PlateOrder);
    panel.pad = k_ButtonPad;
    panel.radius = k_ButtonRadius;
    panel.border = k_ButtonBorder;
    // Starts empty, as the caption goes in through SetLabel below. For a button 0.06 m high the
    // line is about 0.025 m.
    WorldText& label = MakeLabel(visual, "", {0.0f, 0.0f, -k_UiLayerStep}, size.y * k_CaptionShare, UiColors::Ink);
    button.visual = &visual;
    button.panel = &panel;
    button.label = &label;
    // These two calls come last, when the look and the pointers to face, plate and label have all
    // been set.
    button.ApplyLook();
    button.SetLabel(caption);
    return button;
}

UiSlider& MakeSlider(eng::GameObject& parent, eng::Vec3 at, float width, float value) {
    const eng::Scene::Batch batch;
    eng::GameObject& object = Child("Slider", parent);
    object.GetTransform().SetLocalPosition(at);
    UiSlider& slider = object.AddComponent<UiSlider>();
    slider.width = width;
    // Stored as given, with no clamping here.
    slider.value = value;

    // From back to front the track stands at 0.002 m, the fill at 0.004 and the knob at 0.006,
    // with orders 1, 2 and 4 to match.
    UiPanel& track = MakePanel(object, "Track", {width, k_TrackHeight}, {0.0f, 0.0f, -k_UiLayerStep}, k_PlateOrder);
    track.pad = 0.003f;
    track.radius = 0.009f;
    track.border = 0.0015f;
    track.fill = UiColors::PaperShade;
    track.fillBottom = UiColors::Paper;
    track.trim = UiColors::InkSoft;
    track.glowColor = UiColors::Rubric;
    // Built at half the width whatever the value is, just as the knob is built at the middle; the
    // slider receives the value and pointers to both. With its pad the fill is 0.011 m high,
    // inside the track's 0.012.
    UiPanel& fill = MakePanel(object, "Fill", {width * 0.5f, k_TrackHeight - 0.004f},
                              {0.0f, 0.0f, -2.0f * k_UiLayerStep}, k_FillOrder);
    fill.pad = 0.0015f;
    fill.radius = 0.006f;
    fill.fill = UiColors::Rubric;
    fill.fillBottom = eng::Color{0.46f, 0.09f, 0.06f, 1.0f};
    // A bare object to be moved along the track, with the visible face as its child.
    eng::GameObject& knob = Child("Knob", object);
    knob.GetTransform().SetLocalPosition({0.0f, 0.0f, -3.0f * k_UiLayerStep});
    UiPanel& knobFace =
        MakePanel(knob, "KnobFace", {k_KnobSize - 0.006f, k_KnobSize - 0.006f}, eng::Vec3(0.0f), k_KnobOrder);
    knobFace.pad = 0.003f;
    // The face of 0.024 m plus 0.003 of pad on each side is 0.03 m across, so a radius of half
    // that makes it round.
    knobFace.radius = k_KnobSize * 0.5f;
    knobFace.border = 0.0025f;
    knobFace.fill = UiColors::Tag;
    knobFace.fillBottom = UiColors::Paper;
    knobFace.trim = UiColors::Ink;
    // Clear of the track's right end: on a slider 0.3 m wide the value is centred 0.2 m from the
    // middle.
    WorldText& text =
        MakeLabel(object, "", {width * 0.5f + k_ValueGap, 0.0f, -k_UiLayerStep}, 0.026f, UiColors::InkSoft);
    slider.track = &track;
    slider.fillBar = &fill;
    slider.knob = &knob;
    slider.valueText = &text;
    return slider;
}

UiTabs& MakeTabs(eng::GameObject& parent, const std::vector<std::string_view>& captions,
                 const std::vector<eng::GameObject*>& pages, eng::Vec3 at, eng::Vec2 tabSize) {
    const eng::Scene::Batch batch;
    eng::GameObject& object = Child("Tabs", parent);
    object.GetTransform().SetLocalPosition(at);
    UiTabs& tabs = object.AddComponent<UiTabs>();
    // Centres the row on `at`: three tabs 0.2 m wide stand at -0.2, 0 and 0.2, and a single tab
    // stands at 0. With no captions the loop does not run and this is not used.
    const float first = -0.5f * tabSize.x * static_cast<float>(captions.size() - 1);
    for (size_t i = 0; i < captions.size(); ++i) {
        // MakeButton opens a batch of its own inside this one, so batches have to nest.
        TouchButton& tab = MakeButton(object, captions[i], {first + tabSize.x * static_cast<float>(i), 0.0f, 0.0f},
                                      ButtonLook::Tab, tabSize);
        tab.frontOnly = true;
        tabs.buttons.emplace_back(&tab);
    }
    // Pages are matched to buttons by index alone and the counts are not compared, so pass one
    // page per caption in the same order. The pages are only pointed to; their parents and
    // positions stay as the caller set them.
    for (eng::GameObject* page : pages) tabs.pages.emplace_back(page);
    return tabs;
}

}  // namespace qm

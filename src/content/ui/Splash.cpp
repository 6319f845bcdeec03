/*
 * Builds the start splash as a tree of scene objects and hands the parts to one BootSplash
 * component through its fields. Letters, fish, motes and status line hang under a logo object
 * whose scale turns logo units into metres, while the fade quad hangs under the head camera
 * instead. The letters are laid out first, because the span of the last four gives the fish its
 * size and place. Fish, motes and fade start with their renderers off.
 */
#include "content/ui/Splash.h"

#include <algorithm>
#include <memory>

#include "content/art/ShapeBuilder.h"
#include "content/ui/SplashShapes.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "game/core/Layers.h"
#include "game/player/EyeCover.h"
#include "game/ui/BootSplash.h"
#include "game/ui/WorldText.h"

namespace qm {
namespace {

constexpr float k_Baseline = -0.3f;      // logo units
constexpr float k_StatusY = -0.72f;      // logo units, the connecting line under the word
constexpr float k_StatusLine = 0.2f;     // logo units, its line height
constexpr float k_FishFill = 0.95f;      // of the fish letters' width the fish's length takes
constexpr float k_FadeDistance = 0.12f;  // m in front of the eyes, inside any wall
constexpr float k_FadeSize = 1.0f;       // m on a side, before a headset's eyes widen it
constexpr int k_Motes = 150;
constexpr eng::Vec3 k_MoteSpread{2.6f, 0.9f, 0.5f};  // logo units
constexpr eng::Color k_LetterColor{0.96f, 0.90f, 0.76f, 1.0f};
constexpr eng::Color k_LetterGlow{1.0f, 0.58f, 0.22f, 1.0f};
constexpr eng::Color k_FishGlow{1.0f, 0.80f, 0.42f, 1.0f};

eng::GameObject& Child(const char* name, eng::GameObject& parent) {
    eng::GameObject& object = eng::GameObject::Create(name, &parent.GetTransform());
    object.SetLayer(Layers::Overlay);
    return object;
}

// The pointers are taken by value and moved into the components, so a caller that passes a named
// pointer keeps its own share. BuildSplash relies on this to give all the letters one material.
eng::MeshRenderer& Draw(eng::GameObject& object, std::shared_ptr<eng::Mesh> mesh,
                        std::shared_ptr<eng::Material> material) {
    object.AddComponent<eng::MeshFilter>(std::move(mesh));
    eng::MeshRenderer& renderer = object.AddComponent<eng::MeshRenderer>(std::move(material));
    renderer.SetCastShadows(false);
    renderer.SetReceiveShadows(false);
    return renderer;
}

std::shared_ptr<eng::Material> SplashMaterial(const char* name, eng::Color base, eng::Color glow) {
    auto material = eng::Material::Create(eng::Shader::Find("Splash"), name);
    material->SetColor("_BaseColor", base);
    material->SetColor("_GlowTint", glow);
    material->SetCull(eng::CullMode::Off);
    return material;
}

}  // namespace

BootSplash& BuildSplash(eng::Camera* head) {
    // It has to be a named local: an unnamed temporary would end on this very line, before the
    // parts exist.
    const eng::Scene::Batch batch;  // the splash takes its rest poses once all of it is built
    eng::GameObject& root = eng::GameObject::Create("BootSplash");
    root.SetLayer(Layers::Overlay);
    eng::GameObject& logo = Child("Logo", root);
    logo.GetTransform().SetLocalScale(eng::Vec3(k_SplashLogoScale));

    BootSplash& splash = root.AddComponent<BootSplash>();
    splash.headCamera = head;
    splash.logo = &logo;
    // Index of the first letter the fish stands in for: 0 to 3 stay outside its span, 4 to 7 are
    // measured for it below.
    splash.split = 4;

    // The word, centred on the logo's origin.
    const auto glyphs = BuildSplashGlyphs();
    float width = 0.0f;
    for (size_t i = 0; i < glyphs.size(); ++i) width += glyphs[i].advance;
    // Each advance is ink width plus a gap, so taking off the last advance and adding back its ink
    // width removes the trailing gap. The result runs from the first letter's left edge to the
    // last one's right edge, with seven gaps between.
    width -= glyphs.back().advance - (glyphs.back().right - glyphs.back().left);
    auto letterMaterial = SplashMaterial("SplashLetters", k_LetterColor, k_LetterGlow);
    float pen = -width * 0.5f;
    float fishFrom = 0.0f, fishTo = 0.0f;
    for (size_t i = 0; i < glyphs.size(); ++i) {
        const SplashGlyph& glyph = glyphs[i];
        eng::GameObject& letter = Child("Letter", logo);
        // The glyph's pen is the distance from its left ink edge to its mesh centre, so the ink
        // starts exactly at the running pen.
        const float x = pen + glyph.pen;
        // The meshes are centred on their own origins; centreY puts back the height above the
        // baseline that centring took away.
        letter.GetTransform().SetLocalPosition({x, k_Baseline + glyph.centreY, 0.0f});
        splash.letters.emplace_back(&Draw(letter, glyph.mesh, letterMaterial));
        splash.letterHeights.push_back(glyph.height);
        if (static_cast<int>(i) == splash.split) fishFrom = x + glyph.left;
        // Overwritten on each pass, so it ends as the right edge of the last letter.
        fishTo = x + glyph.right;
        pen += glyph.advance;
    }
    splash.fishLettersX = {fishFrom, fishTo};

    // The fish takes the place of the last letters, level with the word's middle.
    eng::GameObject& fish = Child("Fish", logo);
    const float fishLength = splash.fishLengthX.y - splash.fishLengthX.x;
    const float fishScale = (fishTo - fishFrom) * k_FishFill / fishLength;
    // The fish's origin need not be the middle of its length. With ends at -0.53 and 0.5 the
    // middle is -0.015, so the object moves right by 0.015 times the scale to centre the fish on
    // the letters' span.
    const float fishCentre = (splash.fishLengthX.x + splash.fishLengthX.y) * 0.5f * fishScale;
    fish.GetTransform().SetLocalPosition({(fishFrom + fishTo) * 0.5f - fishCentre, k_Baseline + 0.3f, 0.0f});
    fish.GetTransform().SetLocalScale(eng::Vec3(fishScale));
    eng::MeshRenderer& fishRenderer =
        Draw(fish, BuildSplashFish(), SplashMaterial("SplashFish", eng::Color::White(), k_FishGlow));
    fishRenderer.SetEnabled(false);
    splash.fish = &fishRenderer;

    eng::GameObject& motes = Child("Motes", logo);
    auto moteMaterial = eng::Material::Create(eng::Shader::Find("SplashMotes"), "SplashMotes");
    moteMaterial->SetBlend(eng::BlendMode::Premultiplied);
    // Motes overlap freely, and without depth writes a near one cannot cut a hole in those drawn
    // after it.
    moteMaterial->SetDepthWrite(false);
    moteMaterial->SetCull(eng::CullMode::Off);
    // At the logo's scale of 0.5 the spread becomes 1.3 m to either side, 0.45 m up and down and
    // 0.25 m in depth.
    eng::MeshRenderer& moteRenderer = Draw(motes, BuildSplashMotes(k_Motes, k_MoteSpread), moteMaterial);
    moteRenderer.SetEnabled(false);
    splash.particles = &moteRenderer;

    eng::GameObject& status = Child("Status", logo);
    status.GetTransform().SetLocalPosition({0.0f, k_StatusY, 0.0f});
    status.AddComponent<eng::TextRenderer>();
    WorldText& statusText = status.AddComponent<WorldText>();
    statusText.billboard = false;
    statusText.lineHeight = k_StatusLine;
    splash.status = &statusText;

    // The fade hangs in front of the eyes, so it covers the view wherever the head turns.
    if (head) {
        // Parented to the head, so it is not part of the root's tree. Without a head this block is
        // skipped and the rest of the splash is still built.
        eng::GameObject& fade = eng::GameObject::Create("SplashFade", &head->GetTransform());
        fade.SetLayer(Layers::Overlay);
        // The camera's near plane must be closer than this distance, or the quad is clipped away.
        fade.GetTransform().SetLocalPosition({0.0f, 0.0f, k_FadeDistance});
        auto fadeMaterial = eng::Material::Create("Unlit");
        fadeMaterial->SetColor("_BaseColor", eng::Color::Clear());
        fadeMaterial->SetBlend(eng::BlendMode::Alpha);
        // The late queue and the disabled depth test work together: the quad is drawn after the
        // logo and is not hidden by anything nearer.
        fadeMaterial->SetRenderQueue(eng::k_QueueOverlay + 100);
        fadeMaterial->SetDepthTest(false);
        fadeMaterial->SetCull(eng::CullMode::Off);
        // Half a metre to each side at 0.12 m covers about 76 degrees either way from straight
        // ahead.
        eng::MeshRenderer& quad = Draw(fade, FlatQuad("SplashFade", k_FadeSize, k_FadeSize), fadeMaterial);
        quad.SetEnabled(false);
        splash.fade = &quad;
        // Like the head's other quads, it grows to cover both of a headset's eyes.
        if (auto* cover = head->Object().GetComponent<EyeCover>()) cover->quads.push_back({&fade, k_FadeSize});
    }
    return splash;
}

}  // namespace qm

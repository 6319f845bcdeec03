#include "content/art/BodyMaterials.h"

#include "content/art/ArtSetup.h"
#include "content/art/BodyTextures.h"
#include "engine/render/Material.h"
#include "engine/render/Shader.h"

namespace qm {
namespace {

BodyMaterials Make() {
    const BodyTextures& t = BodyTextures::Get();
    BodyMaterials m;
    m.skin = LitMaterial("Skin", t.skin, eng::Color::White(), 0.32f);
    // Cut flesh is raw and wet, drawn as torn tissue: its light wraps round, so that the face of a
    // stump turned away from the sun still shows red flesh instead of a dark hole.
    m.flesh = eng::Material::Create(eng::Shader::Find("Tissue"), "Flesh");
    m.flesh->SetTexture("_BaseMap", t.flesh);
    m.flesh->SetColor("_BaseColor", eng::Color::White());
    m.flesh->SetFloat("_Smoothness", 0.55f);
    m.bone = LitMaterial("Bone", t.bone, eng::Color::White(), 0.35f);
    m.tissue = LitMaterial("Tissue", t.tissueAtlas, eng::Color::White(), 0.6f);
    m.gut = LitMaterial("Gut", t.gut, eng::Color::White(), 0.7f);
    m.leather = LitMaterial("BodyLeather", t.leather, eng::Color::White(), 0.3f);
    m.linen = LitMaterial("Linen", t.linen, eng::Color::White(), 0.08f);
    m.wound = eng::Material::Create(eng::Shader::Find("Wound"), "Wound");
    m.wound->SetBlend(eng::BlendMode::Alpha);
    m.wound->SetInstancing(false);
    return m;
}

}  // namespace

const BodyMaterials& BodyMaterials::Get() { return MadeOncePerProcess<BodyMaterials, Make>(); }

}  // namespace qm

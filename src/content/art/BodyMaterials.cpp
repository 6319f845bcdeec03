#include "content/art/BodyMaterials.h"

#include <optional>
#include <string>

#include "content/art/BodyTextures.h"
#include "engine/render/Material.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture.h"
#include "engine/system/ProcessState.h"

namespace qm {
namespace {

std::optional<BodyMaterials> s_Materials;

std::shared_ptr<eng::Material> Lit(const std::string& name, const std::shared_ptr<eng::Texture2D>& texture,
                                   float smoothness) {
    auto material = eng::Material::Create(eng::Shader::Find("Lit"), name);
    material->SetTexture("_BaseMap", texture);
    material->SetColor("_BaseColor", {1.0f, 1.0f, 1.0f, 1.0f});
    material->SetFloat("_Smoothness", smoothness);
    return material;
}

BodyMaterials Make() {
    const BodyTextures& t = BodyTextures::Get();
    BodyMaterials m;
    m.skin = Lit("Skin", t.skin, 0.32f);
    m.flesh = Lit("Flesh", t.flesh, 0.55f);  // cut flesh is wet
    m.bone = Lit("Bone", t.bone, 0.35f);
    m.tissue = Lit("Tissue", t.tissueAtlas, 0.6f);
    m.gut = Lit("Gut", t.gut, 0.7f);
    m.leather = Lit("BodyLeather", t.leather, 0.3f);
    m.linen = Lit("Linen", t.linen, 0.08f);
    m.wound = eng::Material::Create(eng::Shader::Find("Wound"), "Wound");
    m.wound->SetBlend(eng::BlendMode::Alpha);
    m.wound->SetInstancing(false);
    return m;
}

}  // namespace

const BodyMaterials& BodyMaterials::Get() {
    static const bool registered = [] {
        eng::RegisterProcessReset([] { s_Materials.reset(); });
        return true;
    }();
    (void)registered;
    if (!s_Materials) s_Materials = Make();
    return *s_Materials;
}

}  // namespace qm

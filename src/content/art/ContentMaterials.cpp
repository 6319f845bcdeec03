#include "content/art/ContentMaterials.h"

#include <optional>
#include <string>

#include "content/art/ContentTextures.h"
#include "engine/render/Material.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture.h"
#include "engine/system/ProcessState.h"

namespace qm {
namespace {

std::optional<ContentMaterials> s_Materials;

std::shared_ptr<eng::Material> Lit(const std::string& name, const std::shared_ptr<eng::Texture2D>& texture,
                                   eng::Color tint, float smoothness) {
    auto material = eng::Material::Create(eng::Shader::Find("Lit"), name);
    if (texture) material->SetTexture("_BaseMap", texture);
    material->SetColor("_BaseColor", tint);
    material->SetFloat("_Smoothness", smoothness);
    return material;
}

ContentMaterials Make() {
    const ContentTextures& t = ContentTextures::Get();
    ContentMaterials m;
    m.stone = Lit("Stone", t.stoneBlocks, {1.0f, 1.0f, 1.0f, 1.0f}, 0.12f);
    m.flagstone = Lit("Flagstone", t.flagstones, {0.95f, 0.93f, 0.9f, 1.0f}, 0.18f);
    m.timber = Lit("Timber", t.planks, {1.0f, 1.0f, 1.0f, 1.0f}, 0.2f);
    m.darkTimber = Lit("DarkTimber", t.planks, {0.62f, 0.5f, 0.42f, 1.0f}, 0.32f);
    m.iron = Lit("Iron", t.iron, {1.0f, 1.0f, 1.0f, 1.0f}, 0.42f);
    // Polished: no scale or rust of the wrought iron, only the sheen.
    m.steel = Lit("Steel", nullptr, {0.44f, 0.45f, 0.48f, 1.0f}, 0.8f);
    m.leather = Lit("Leather", t.leather, {1.0f, 1.0f, 1.0f, 1.0f}, 0.3f);
    m.parchment = Lit("Parchment", t.parchment, {1.0f, 1.0f, 1.0f, 1.0f}, 0.1f);
    m.cord = Lit("Cord", t.parchment, {0.8f, 0.74f, 0.6f, 1.0f}, 0.1f);
    m.coals = Lit("Coals", t.iron, {0.35f, 0.25f, 0.2f, 1.0f}, 0.05f);
    m.coals->SetColor("_EmissionColor", {1.6f, 0.45f, 0.08f, 1.0f});
    m.sky = eng::Material::Create(eng::Shader::Find("Unlit"), "Sky");
    m.sky->SetRenderQueue(eng::k_QueueBackground);
    return m;
}

}  // namespace

const ContentMaterials& ContentMaterials::Get() {
    static const bool registered = [] {
        eng::RegisterProcessReset([] { s_Materials.reset(); });
        return true;
    }();
    (void)registered;
    if (!s_Materials) s_Materials = Make();
    return *s_Materials;
}

}  // namespace qm

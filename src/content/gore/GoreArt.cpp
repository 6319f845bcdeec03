/*
 * Builds the shared art for blood and gibs on the first call of Get and hands out the same object
 * from then on. Make creates the blood textures first, then the materials that use them, and last
 * the list of gibs, which pairs meshes with materials taken mostly from the body. A process reset
 * drops the whole set and the next Get builds it anew, so a reference from Get must not be kept
 * across a reset.
 */
#include "content/gore/GoreArt.h"

#include <optional>
#include <string>

#include "content/art/BodyMaterials.h"
#include "content/art/BodyTextures.h"
#include "content/gore/GibMeshes.h"
#include "content/gore/GoreTextures.h"
#include "engine/physics/PhysicsMaterial.h"
#include "engine/render/Material.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture.h"
#include "engine/system/ProcessState.h"

namespace qm {
namespace {

std::optional<GoreArt> s_Art;

// Masses of the gibs at scale 1 (kg): a lump of meat, a splinter, a flap, a strand.
constexpr float k_MeatMass = 0.03f;
constexpr float k_BoneMass = 0.012f;
constexpr float k_FlapMass = 0.01f;
constexpr float k_StrandMass = 0.004f;
// The gib meshes choose their proportions by whether the variant is even or odd, so two cover
// both; each variant adds five entries, ten in all.
constexpr int k_Variants = 2;  // of each kind
// A splinter comes out of the wound wet with blood, never the clean ivory of a cut bone's face.
constexpr eng::Color k_SplinterTint{0.78f, 0.42f, 0.38f, 1.0f};
constexpr float k_SplinterSmoothness = 0.6f;

std::shared_ptr<eng::Material> ParticleMaterial(const std::string& name, std::shared_ptr<eng::Texture2D> texture,
                                                eng::BlendMode blend, eng::Vec4 tiles) {
    auto material = eng::Material::Create(eng::Shader::Find("Particle"), name);
    material->SetTexture("_BaseMap", std::move(texture));
    material->SetColor("_BaseColor", eng::Color::White());
    material->SetVector("_SheetTiles", tiles);
    material->SetBlend(blend);
    return material;
}

std::shared_ptr<eng::Material> Wet(const char* shader, const std::string& name,
                                   const std::shared_ptr<eng::Texture2D>& texture, float smoothness) {
    auto material = eng::Material::Create(eng::Shader::Find(shader), name);
    material->SetTexture("_BaseMap", texture);
    material->SetColor("_BaseColor", eng::Color::White());
    material->SetFloat("_Smoothness", smoothness);
    return material;
}

GoreArt Make() {
    GoreArt art;
    art.dropSheet = MakeDropSheet();
    art.bloodAtlas = MakeBloodAtlas();
    art.drop = ParticleMaterial("BloodDrop", art.dropSheet, eng::BlendMode::Alpha, {2.0f, 2.0f, 0.0f, 0.0f});
    art.mist = ParticleMaterial("BloodMist", eng::SoftDotTexture(), eng::BlendMode::Alpha, {1.0f, 1.0f, 0.0f, 0.0f});
    // Additive, so sparks only brighten what lies behind them, while the alpha-blended blood above
    // can darken it.
    art.spark = ParticleMaterial("Spark", eng::SoftDotTexture(), eng::BlendMode::Additive, {1.0f, 1.0f, 0.0f, 0.0f});

    art.decal = eng::Material::Create(eng::Shader::Find("BloodDecal"), "BloodDecal");
    art.decal->SetTexture("_BaseMap", art.bloodAtlas);
    art.decal->SetBlend(eng::BlendMode::Alpha);
    art.decal->SetCull(eng::CullMode::Off);

    art.bladeFilm = eng::Material::Create(eng::Shader::Find("BladeFilm"), "BladeFilm");
    art.bladeFilm->SetColor("_BaseColor", {0.36f, 0.01f, 0.01f, 1.0f});
    art.bladeFilm->SetBlend(eng::BlendMode::Alpha);
    art.bladeFilm->SetCull(eng::CullMode::Off);
    art.bladeFilm->SetInstancing(false);

    const BodyTextures& textures = BodyTextures::Get();
    art.gut = Wet("Gut", "GoreGut", textures.gut, 0.75f);
    art.tissue = Wet("Tissue", "GoreTissue", textures.tissueAtlas, 0.6f);

    art.gibPhysics = std::make_shared<eng::PhysicsMaterial>();
    art.gibPhysics->name = "Gib";
    art.gibPhysics->dynamicFriction = 0.8f;  // wet meat sticks where it lands
    art.gibPhysics->staticFriction = 0.9f;
    art.gibPhysics->bounciness = 0.05f;
    // The less bouncy side of a contact decides: against a floor of 0.5 a gib still bounces at
    // 0.05.
    art.gibPhysics->bounceCombine = eng::MaterialCombine::Minimum;

    const BodyMaterials& body = BodyMaterials::Get();
    // A copy, because the tint and smoothness set below would otherwise change the bone material
    // the body shares.
    auto splinter = std::make_shared<eng::Material>(*body.bone);
    splinter->SetColor("_BaseColor", k_SplinterTint);
    splinter->SetFloat("_Smoothness", k_SplinterSmoothness);
    for (int v = 0; v < k_Variants; ++v) {
        // Materials stand in submesh order, which differs by mesh: skinned meat has flesh first
        // and skin second, a flap the reverse. The number after them is the skin's place in that
        // list, 1 and 0 here, or -1 for a gib without skin.
        art.gibs.push_back({GibKind::Meat, MeatGibMesh(v, false), {body.flesh}, -1, k_MeatMass});
        art.gibs.push_back({GibKind::Meat, MeatGibMesh(v, true), {body.flesh, body.skin}, 1, k_MeatMass});
        art.gibs.push_back({GibKind::Bone, BoneGibMesh(v), {splinter}, -1, k_BoneMass});
        art.gibs.push_back({GibKind::Flap, FlapGibMesh(v), {body.skin, body.flesh}, 0, k_FlapMass});
        art.gibs.push_back({GibKind::Strand, StrandGibMesh(v), {body.flesh}, -1, k_StrandMass});
    }
    return art;
}

}  // namespace

const GoreArt& GoreArt::Get() {
    // The static makes the registration happen once, however often the art is rebuilt.
    static const bool registered = [] {
        eng::RegisterProcessReset([] { s_Art.reset(); });
        return true;
    }();
    (void)registered;
    if (!s_Art) s_Art = Make();
    return *s_Art;
}

}  // namespace qm

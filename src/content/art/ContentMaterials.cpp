/*
 * Pairs the shared pictures with tints to make the palette's materials. Make asks for
 * ContentTextures first, so the first call for materials also paints the pictures if nothing has
 * yet. Where that set holds no pictures, as on a dedicated server, the tints still tell the
 * materials apart.
 */
#include "content/art/ContentMaterials.h"

#include "content/art/ArtSetup.h"
#include "content/art/ContentTextures.h"
#include "engine/render/Material.h"
#include "engine/render/Shader.h"

namespace qm {
namespace {

ContentMaterials Make() {
    const ContentTextures& t = ContentTextures::Get();
    ContentMaterials m;
    m.stone = LitMaterial("Stone", t.stoneBlocks, {1.0f, 1.0f, 1.0f, 1.0f}, 0.12f);
    m.flagstone = LitMaterial("Flagstone", t.flagstones, {0.95f, 0.93f, 0.9f, 1.0f}, 0.18f);
    m.timber = LitMaterial("Timber", t.planks, {1.0f, 1.0f, 1.0f, 1.0f}, 0.2f);
    // Shares the planks picture with the plain timber; the tint, below 1 in each channel, makes it
    // darker.
    m.darkTimber = LitMaterial("DarkTimber", t.planks, {0.62f, 0.5f, 0.42f, 1.0f}, 0.32f);
    m.iron = LitMaterial("Iron", t.iron, {1.0f, 1.0f, 1.0f, 1.0f}, 0.42f);
    // Polished: no scale or rust of the wrought iron, only the sheen.
    m.steel = LitMaterial("Steel", nullptr, {0.44f, 0.45f, 0.48f, 1.0f}, 0.8f);
    m.leather = LitMaterial("Leather", t.leather, {1.0f, 1.0f, 1.0f, 1.0f}, 0.3f);
    m.parchment = LitMaterial("Parchment", t.parchment, {1.0f, 1.0f, 1.0f, 1.0f}, 0.1f);
    m.cord = LitMaterial("Cord", t.parchment, {0.8f, 0.74f, 0.6f, 1.0f}, 0.1f);
    m.coals = LitMaterial("Coals", t.iron, {0.35f, 0.25f, 0.2f, 1.0f}, 0.05f);
    // The base tint is dim, so the glow rests on this emission, whose red of 1.6 goes beyond the 0
    // to 1 of a tint.
    m.coals->SetColor("_EmissionColor", {1.6f, 0.45f, 0.08f, 1.0f});
    m.sky = eng::Material::Create(eng::Shader::Find("Unlit"), "Sky");
    m.sky->SetRenderQueue(eng::k_QueueBackground);
    return m;
}

}  // namespace

const ContentMaterials& ContentMaterials::Get() { return MadeOncePerProcess<ContentMaterials, Make>(); }

}  // namespace qm

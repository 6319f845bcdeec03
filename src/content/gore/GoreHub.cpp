/*
 * Assembles the scene object that carries the blood effects, and tells whether two blades share
 * one shape. The object is made inactive, given its particle system, collider and effects
 * component, filled from the shared art, and only then switched on. The shape test lets a caller
 * keep a film drawn for one profile off blades of another.
 */
#include "content/gore/GoreHub.h"

#include <cmath>

#include "content/art/BodyMaterials.h"
#include "content/gore/GoreArt.h"
#include "engine/particles/ParticleCollider.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/GameObject.h"
#include "game/config/SwordDefinition.h"
#include "game/gore/GoreFX.h"

namespace qm {
namespace {

constexpr float k_SameBlade = 0.001f;  // m of difference still the same blade

bool Near(float a, float b) { return std::fabs(a - b) <= k_SameBlade; }

}  // namespace

eng::GameObject& BuildGoreHub() {
    eng::GameObject& hub = eng::GameObject::Create("GoreFX");
    // Built switched off, so that the hub starts with its materials already in place.
    hub.SetActive(false);
    hub.AddComponent<eng::ParticleSystem>();
    hub.AddComponent<eng::ParticleCollider>();
    GoreFX& fx = hub.AddComponent<GoreFX>();
    const GoreArt& art = GoreArt::Get();
    fx.dropMaterial = art.drop;
    fx.mistMaterial = art.mist;
    fx.decalMaterial = art.decal;
    fx.woundMaterial = BodyMaterials::Get().wound;
    fx.gibs = art.gibs;
    fx.gibPhysics = art.gibPhysics;
    fx.tissueMaterial = art.tissue;
    fx.gutMaterial = art.gut;
    fx.sparkMaterial = art.spark;
    hub.SetActive(true);
    return hub;
}

bool SwordShapedBlade(const SwordDefinition& blade, const SwordDefinition& sword) {
    return blade.kind == sword.kind && Near(blade.bladeStartY, sword.bladeStartY) &&
           Near(blade.bladeLength, sword.bladeLength) && Near(blade.bladeWidth, sword.bladeWidth) &&
           Near(blade.bladeThickness, sword.bladeThickness) && Near(blade.bladeOffset.x, sword.bladeOffset.x) &&
           Near(blade.bladeOffset.y, sword.bladeOffset.y);
}

}  // namespace qm

/*
 * Sorts colliders into one of five surfaces and turns two surfaces meeting at a given speed into a
 * sound kind and a gain. The names, the friction and bounce table and the cache of built materials
 * share one index, which comes from the enum's value, so their order must follow the enum. A
 * physics material is built the first time its surface is asked for and handed out again after
 * that.
 */
#include "game/phys/PhysMats.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>

#include "engine/physics/Collider.h"
#include "engine/scene/GameObject.h"
#include "game/core/Layers.h"
#include "game/phys/PhysProp.h"

namespace qm {

namespace {

constexpr std::array<const char*, k_PhysMatCount> k_Names = {"Wood", "Steel", "Stone", "Flesh", "Cloth"};

// Only the searched name is lowered, so the pattern itself must stay in lower case.
// "Plywood_Floor" matches at offset 3.
bool ContainsWood(std::string_view name) {
    constexpr std::string_view k_Wood = "wood";
    if (name.size() < k_Wood.size()) return false;
    for (size_t at = 0; at + k_Wood.size() <= name.size(); ++at) {
        bool match = true;
        for (size_t i = 0; i < k_Wood.size() && match; ++i) {
            match = std::tolower(static_cast<unsigned char>(name[at + i])) == k_Wood[i];
        }
        if (match) return true;
    }
    return false;
}

}  // namespace

const std::array<PhysMats::Surface, k_PhysMatCount> PhysMats::s_Surface = {{
    {0.5f, 0.6f, 0.08f},    // wood
    {0.35f, 0.42f, 0.12f},  // steel
    {0.65f, 0.75f, 0.04f},  // stone
    {0.8f, 0.9f, 0.02f},    // flesh
    {0.9f, 1.0f, 0.0f},     // cloth
}};

// The enum is unsigned, so only the upper end needs a clamp: a stray value of 9 becomes 4, cloth.
int PhysMats::Index(PhysMat m) { return std::min(static_cast<int>(m), k_PhysMatCount - 1); }

const char* PhysMats::Name(PhysMat m) { return k_Names[Index(m)]; }

const std::shared_ptr<const eng::PhysicsMaterial>& PhysMats::Material(PhysMat m) {
    const int index = Index(m);
    std::shared_ptr<const eng::PhysicsMaterial>& made = s_Materials[index];
    if (!made) {
        auto material = std::make_shared<eng::PhysicsMaterial>();
        material->name = std::string("Phys_") + k_Names[index];
        material->dynamicFriction = s_Surface[index].dynamicFriction;
        material->staticFriction = s_Surface[index].staticFriction;
        material->bounciness = s_Surface[index].bounciness;
        material->frictionCombine = eng::MaterialCombine::Average;
        material->bounceCombine = eng::MaterialCombine::Average;
        made = std::move(material);
    }
    return made;
}

PhysMat PhysMats::Of(const eng::Collider* collider) {
    if (!collider) return PhysMat::Stone;
    // A prop's own material comes before the layer, so a wooden prop on the weapon layer still
    // counts as wood.
    if (const PhysProp* prop = collider->Object().GetComponentInParent<PhysProp>()) return prop->material;
    const int layer = collider->Object().Layer();
    if (layer == Layers::Weapon) return PhysMat::Steel;
    if (layer == Layers::RemoteBody || layer == Layers::Gib || layer == Layers::Hand) return PhysMat::Flesh;
    const std::shared_ptr<const eng::PhysicsMaterial>& shared = collider->SharedMaterial();
    return shared && ContainsWood(shared->name) ? PhysMat::Wood : PhysMat::Stone;
}

// The order of a and b makes no difference. Speed matters only when a soft surface is involved:
// flesh on wood gives a thud at 0.8 for 3 m/s and at 0.45 for 1 m/s. Among hard pairs wood is
// tested first, so steel on wood thuds instead of ringing.
PhysSound PhysMats::Sound(PhysMat a, PhysMat b, float speed) {
    const bool blow = speed >= BlowSpeed;
    const bool softA = Soft(a);
    const bool softB = Soft(b);
    if (softA && softB) return blow ? PhysSound{ImpactSound::Blunt, 0.85f} : PhysSound{ImpactSound::Grab, 0.4f};
    if (softA || softB) {
        const PhysMat hard = softA ? b : a;
        if (hard == PhysMat::Wood) return PhysSound{ImpactSound::Thud, blow ? 0.8f : 0.45f};
        return blow ? PhysSound{ImpactSound::Blunt, 0.7f} : PhysSound{ImpactSound::Grab, 0.4f};
    }
    if (a == PhysMat::Wood || b == PhysMat::Wood) return PhysSound{ImpactSound::Thud, 1.0f};
    if (a == PhysMat::Steel && b == PhysMat::Steel) return PhysSound{ImpactSound::Clash, 1.0f};
    if (a == PhysMat::Steel || b == PhysMat::Steel) return PhysSound{ImpactSound::Drop, 1.0f};
    return PhysSound{ImpactSound::Environment, 1.0f};
}

}  // namespace qm

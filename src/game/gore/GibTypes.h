#pragma once
// The kinds of gib, the authored definition of one gib mesh and the count of each kind that one
// wound throws.
//
// Sources: header only.

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace eng {
class Material;
class Mesh;
}  // namespace eng

namespace qm {

enum class GibKind : uint8_t { Meat = 0, Bone = 1, Flap = 2, Strand = 3 };
inline constexpr int k_GibKindCount = 4;

constexpr std::string_view GibKindName(GibKind kind) {
    switch (kind) {
        case GibKind::Meat:
            return "Meat";
        case GibKind::Bone:
            return "Bone";
        case GibKind::Flap:
            return "Flap";
        case GibKind::Strand:
            return "Strand";
    }
    return "Meat";
}

// One authored gib; a definition without a mesh is never used.
struct GibDef {
    GibKind kind = GibKind::Meat;
    std::shared_ptr<eng::Mesh> mesh;
    std::vector<std::shared_ptr<eng::Material>> materials;  // one per submesh
    int32_t skinSlot = -1;                                  // material slot tinted with the skin, -1 none
    float mass = 0.02f;                                     // kg at scale 1
};

// How many gibs of each kind to throw.
struct GibMix {
    int32_t meat = 0;
    int32_t bone = 0;
    int32_t flap = 0;
    int32_t strand = 0;

    constexpr int32_t Count(GibKind kind) const {
        switch (kind) {
            case GibKind::Meat:
                return meat;
            case GibKind::Bone:
                return bone;
            case GibKind::Flap:
                return flap;
            case GibKind::Strand:
                return strand;
        }
        return 0;
    }
    constexpr int32_t Total() const { return meat + bone + flap + strand; }
};

}  // namespace qm

#pragma once
// The surfaces that loose things of the world are made of: one shared physics material for each,
// what any collider counts as, and which impact sound two of them make when they meet, and how loud.

#include <array>
#include <cstdint>
#include <memory>

#include "engine/physics/PhysicsMaterial.h"
#include "game/feedback/ImpactSound.h"

namespace eng {
class Collider;
}

namespace qm {

enum class PhysMat : uint8_t { Wood = 0, Steel = 1, Stone = 2, Flesh = 3, Cloth = 4 };

inline constexpr int k_PhysMatCount = 5;

// An impact sound kind and the gain it is played with.
struct PhysSound {
    ImpactSound kind = ImpactSound::Environment;
    float gain = 1.0f;
};

class PhysMats {
public:
    static constexpr float BlowSpeed = 2.6f;  // m/s of contact at which a soft touch becomes a blow

    struct Surface {
        float dynamicFriction;
        float staticFriction;
        float bounciness;
    };

    // The shared material of m, made on first use and named "Phys_" and the surface's name. A value
    // beyond the table takes its last entry.
    static const std::shared_ptr<const eng::PhysicsMaterial>& Material(PhysMat m);
    // What a collider is made of; none is the world's stone.
    static PhysMat Of(const eng::Collider* collider);
    static bool Soft(PhysMat m) { return m == PhysMat::Flesh || m == PhysMat::Cloth; }
    // The sound of a and b meeting at `speed` (m/s).
    static PhysSound Sound(PhysMat a, PhysMat b, float speed);

    static const char* Name(PhysMat m);

private:
    static int Index(PhysMat m);

    static const std::array<Surface, k_PhysMatCount> s_Surface;
    static inline std::array<std::shared_ptr<const eng::PhysicsMaterial>, k_PhysMatCount> s_Materials{};
};

}  // namespace qm

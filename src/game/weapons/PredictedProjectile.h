#pragma once
// The shooter's own arrow or bolt, flying the moment the string is let go, before the server's
// projectile exists. It flies on the launch alone, sticks at the first world surface in its way and
// is removed as soon as the server's projectile of the same shot spawns, or after 1.5 s.
//
// Sources: PredictedProjectile.cpp.

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/math/Vector.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

namespace qm {

class PredictedProjectile final : public eng::Component {
public:
    static constexpr float k_Lifetime = 1.5f;         // s of game time
    static constexpr float k_MinMoveSquared = 1e-8f;  // m^2 a step must move to be tested
    static constexpr const char* k_Name = "PredictedShot";

    // Every living prediction on this peer.
    static const std::vector<eng::Ref<PredictedProjectile>>& Live() { return s_Live; }

    // Makes the model of template `visual` fly from origin with velocity; nothing without a model
    // or on a dedicated server.
    static PredictedProjectile* Spawn(std::string_view visual, eng::Vec3 origin, eng::Vec3 velocity, uint64_t shooter,
                                      uint16_t shotId);
    // Removes the predictions of that shooter and shot, and forgets those that are gone.
    static void Claim(uint64_t shooter, uint16_t shotId);

    bool Stuck() const { return m_Stuck; }

protected:
    void OnFrame() override;
    void OnDestroy() override;

private:
    static inline std::vector<eng::Ref<PredictedProjectile>> s_Live;

    eng::Vec3 m_Origin{0.0f};
    eng::Vec3 m_Velocity{0.0f};
    float m_Born = 0.0f;  // game time
    uint64_t m_Shooter = 0;
    uint16_t m_Shot = 0;
    bool m_Stuck = false;
};

}  // namespace qm

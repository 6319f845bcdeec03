#pragma once
// The replicated arrow or bolt that the server spawns for every accepted shot. The server flies it
// and writes its state when it launches and when it sticks in the world, a body or a shield; every
// peer shows it from that state alone: while it flies its place is computed from the launch at the
// peer's display time, once stuck it is placed relative to what it stuck in. On the shooter's peer
// its spawn removes the predicted arrow of the same shot.
//
// Lists: All holds raw pointers that spawn adds and despawn removes.
//
// Sources: Projectile.cpp.

#include <cstdint>
#include <vector>

#include "engine/replication/NetComponent.h"
#include "engine/replication/NetVar.h"
#include "game/net/records/ProjectileState.h"

namespace eng {
class Transform;
}

namespace qm {

class Projectile final : public eng::NetComponent {
public:
    static constexpr float k_MinLookSpeed = 0.01f;  // m/s below which a flying arrow looks along world forward
    static constexpr float k_ShieldThud = 0.9f;     // intensity of the knock when it sticks in a shield
    static constexpr float k_WorldThud = 0.5f;      // and in the world

    // Leaves the list of all projectiles however it goes, as an item does.
    ~Projectile() override;

    static const std::vector<Projectile*>& All() { return s_All; }

    // Set on the template.
    bool IsBolt = false;
    float length = 0.72f;  // m

    // Written by the server, read by everyone.
    eng::NetVar<ProjectileState> State{this, eng::NetWrite::Server};

    // Moves the object where the state says it is now.
    void Place();
    // The transform a stuck projectile hangs from; none when it cannot be found here.
    eng::Transform* ResolveAnchor(const ProjectileState& s) const;

protected:
    void OnSpawned() override;
    void OnDespawned() override;
    void OnLateFrame() override;

private:
    void OnStateChanged(const ProjectileState& previous, const ProjectileState& current);

    static inline std::vector<Projectile*> s_All;

    uint8_t m_SeenPhase = 255;  // the last phase reacted to
};

}  // namespace qm

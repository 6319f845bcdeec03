#pragma once
// Keeps a room's loose props in place on the server: sets one out per entry when the server starts,
// makes a broken or vanished prop again at its spot once it has been missing a while and nobody
// stands on the spot, and puts every prop back once the room has been without humans for a while.
// Idle on every other peer.
//
// Sources: PropSpawner.cpp.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/math/Vector.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

namespace qm {

class NetworkProp;

class PropSpawner final : public eng::Component {
public:
    static constexpr float k_CheckEvery = 0.5f;  // s of unscaled time
    static constexpr float k_SpotClear = 1.2f;   // m, horizontal, from a head to a spot

    struct Entry {
        std::string prop;  // template of the prop; it must carry a network object and a NetworkProp
        eng::Vec3 position{0.0f};
        float yaw = 0.0f;  // degrees about the vertical
    };

    std::vector<Entry> entries;
    float remakeAfter = 45.0f;  // s a prop must have been missing before it is made again
    float tidyAfter = 20.0f;    // s without humans before every prop is reset

    // Entries whose prop exists and is spawned.
    int Count() const;
    // No living displayed player's head is within 1.2 m of the spot, on the horizontal.
    static bool SpotFree(eng::Vec3 position);

protected:
    void OnFrame() override;

private:
    void Make(size_t index);
    void Check(double now);

    std::optional<std::vector<eng::Ref<NetworkProp>>> m_Live;  // none while not serving
    std::vector<double> m_GoneAt;  // unscaled s an entry's prop was found missing; 0 present
    double m_EmptySince = -1.0;    // unscaled s since which no human is in the room
    double m_NextCheck = 0.0;
    bool m_Untidy = false;
};

}  // namespace qm

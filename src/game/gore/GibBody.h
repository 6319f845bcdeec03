#pragma once
// One flying bit of a body. It squelches and marks the floor where it lands (its first few
// impacts only), shrinks away at the end of its life and then removes itself.
//
// Sources: GibBody.cpp.

#include "engine/math/Vector.h"
#include "engine/scene/Component.h"
#include "engine/scene/Event.h"

namespace eng {
struct Collision;
}  // namespace eng

namespace qm {

class GibBody final : public eng::Component {
public:
    static constexpr float k_MinImpactSpeed = 0.7f;   // m/s
    static constexpr float k_ImpactInterval = 0.12f;  // s between handled impacts
    static constexpr int k_MarkingImpacts = 3;        // impacts that may still mark the floor
    static constexpr float k_ShrinkTime = 1.5f;       // s at the end of life

    float lifetime = 40.0f;  // s; the spawner sets it

    int Impacts() const { return m_Impacts; }

    // What the gib does when its collider first touches something.
    void OnContact(const eng::Collision& c);

protected:
    void OnStart() override;
    // Ends the gib's life, shrinking it away over the last moments.
    void OnFrame() override;

private:
    double m_Born = 0.0;         // game time at the first frame
    double m_LastImpact = -1.0;  // game time
    int m_Impacts = 0;
    eng::Vec3 m_Scale{1.0f};  // local scale at the first frame
    eng::Subscription m_Contact;
};

}  // namespace qm

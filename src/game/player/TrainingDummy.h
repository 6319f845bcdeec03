#pragma once
// A practice figure: a full body that stands on its own as an actively held ragdoll, can be cut
// and struck like a corpse, falls over when hit hard enough, lies limp for a while and gets up
// again. Local physics on each peer, never replicated.
//
// Sources: TrainingDummy.cpp (build, impact, report), TrainingDummyDrive.cpp (the stand drive
// each physics step).

#include <array>
#include <string>

#include "engine/math/Rotation.h"
#include "engine/math/Vector.h"
#include "engine/scene/Component.h"
#include "engine/scene/Event.h"
#include "engine/scene/Ref.h"
#include "game/body/pose/Skeleton.h"
#include "game/core/Enums.h"

namespace eng {
class Rigidbody;
class Transform;
struct Collision;
}  // namespace eng

namespace qm {

class AvatarView;
class Corpse;

class TrainingDummy final : public eng::Component {
public:
    static constexpr float k_HeadHeight = 1.68f;    // m above the dummy's origin
    static constexpr float k_LegThreshold = 0.75f;  // share of the knock-down impulse for legs
    static constexpr float k_MaxDownScale = 1.8f;   // of downTime for the hardest blows
    static constexpr float k_MinRiseTime = 0.2f;    // s
    static constexpr float k_FallSound = 0.9f;
    static constexpr float k_StruckImpulse = 3.2f;  // impulse per m/s of a weapon strike

    eng::Ref<AvatarView> avatar;
    float downTime = 3.2f;  // s
    float riseTime = 1.6f;  // s
    float knockdownImpulse = 38.0f;
    float stiffness = 190.0f;  // 1/s², acceleration per metre
    float damping = 22.0f;     // 1/s

    bool Down() const { return m_Down; }
    float Strength() const { return m_Strength; }
    void Impact(eng::Transform* part, float impulse);
    std::string Report() const;
    void OnStruck(eng::Transform& part, eng::Vec3 point, float speed);
    static float PartWeight(Bone bone);
    Corpse* Body() const;

protected:
    void OnStart() override;        // build
    void OnPhysicsStep() override;  // drive (TrainingDummyDrive.cpp)
    void OnDestroy() override;

private:
    eng::Ref<Corpse> m_Body;
    std::array<eng::Ref<eng::Rigidbody>, 16> m_Rbs{};
    std::array<BonePose, 16> m_Stand{};
    float m_Strength = 1.0f;
    double m_DownUntil = -1.0;
    bool m_Down = false;
    eng::Subscription m_Struck;
};

// Marks a dummy's part, so a blow can find its dummy.
class DummyPart final : public eng::Component {
public:
    eng::Ref<TrainingDummy> dummy;

protected:
    void OnStart() override;  // subscribes the part's body
    void OnDestroy() override;

private:
    void OnContact(const eng::Collision& collision);

    eng::Subscription m_Contact;
};

}  // namespace qm

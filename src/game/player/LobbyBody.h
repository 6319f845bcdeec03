#pragma once
// The local player's own body in the lobby, where no replicated player exists yet. Late each frame,
// after the rig and the physical hands, it poses its avatar from the rig the way the replicated
// player would: head and hands from tracking, torso, pelvis and feet from the estimator, fingers
// from the grips. It is drawn only while the player stands in the lobby without a room's player.
//
// Sources: LobbyBody.cpp.

#include <optional>

#include "engine/math/Rotation.h"
#include "engine/math/Vector.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "game/body/pose/BodyStateEstimator.h"
#include "game/body/pose/Skeleton.h"
#include "game/core/Enums.h"
#include "game/player/IPoseSource.h"

namespace eng {
class Transform;
}  // namespace eng

namespace qm {

class AvatarView;
class LocalPlayerRig;

class LobbyBody final : public eng::Component {
public:
    // After the rig (100) and the gore grabber (110), so the figure shows this frame's hands.
    static constexpr int k_ExecutionOrder = 210;

    eng::Ref<AvatarView> avatar;  // the lobby figure, authored

    // Every renderer under the avatar is forced off while hidden; showing resets the estimator.
    void Show(bool on);
    bool Shown() const { return m_Shown; }
    // The pose to show for a hand: the prop or physical hand that holds it, else the controller,
    // else the rest pose of an untracked hand.
    TrackedPoint HandPose(LocalPlayerRig& rig, Hand hand, eng::Vec3 headPos, eng::Quat headRot, bool& holding,
                          eng::Transform*& held);
    const Skeleton& LastSkeleton() const { return m_Skeleton; }

protected:
    int ExecutionOrder() const override { return k_ExecutionOrder; }
    // Off on a dedicated server or without an avatar; else the estimator, the own view, hidden.
    void OnStart() override;
    void OnLateFrame() override;

private:
    // 1 for a loaded profile whose body is "female", else 0.
    static int WantedBodyType();

    std::optional<BodyStateEstimator> m_Estimator;  // made at scene start
    Skeleton m_Skeleton;
    bool m_Shown = true;
    bool m_HasType = false;
    int m_Type = 0;  // applied body type: 1 female, 0 male
};

}  // namespace qm

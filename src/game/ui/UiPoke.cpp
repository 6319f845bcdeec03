/*
 * Finds the local rig's fingertip closest to a widget by moving each controller's tip into the
 * widget's space and keeping the smaller squared length.
 */
#include "game/ui/UiPoke.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "game/player/LocalPlayerRig.h"

namespace qm {

eng::Vec3 UiPoke::Tip(const eng::Transform& controller) {
    // The offset turns with the controller, so the tip stays ahead of the grip however the hand is
    // held.
    return controller.Position() + controller.Rotation() * k_TipOffset;
}

bool UiPoke::NearestTip(const eng::Transform& element, eng::Vec3& local, Hand& hand) {
    local = eng::Vec3(0.0f);
    hand = Hand::None;
    const LocalPlayerRig* rig = LocalPlayerRig::Instance();
    if (!rig) return false;
    // Means nothing until hand is set: the first controller present is taken at whatever distance.
    float best = 0.0f;
    const auto consider = [&](const eng::GameObject* controller, Hand which) {
        if (!controller) return;
        const eng::Vec3 p = element.InverseTransformPoint(Tip(controller->GetTransform()));
        const float distance = eng::LengthSquared(p);
        // Strictly nearer, so the left hand, looked at first, keeps a tie.
        if (hand != Hand::None && !(distance < best)) return;
        best = distance;
        local = p;
        hand = which;
    };
    consider(rig->leftController.Get(), Hand::Left);
    consider(rig->rightController.Get(), Hand::Right);
    return hand != Hand::None;
}

}  // namespace qm

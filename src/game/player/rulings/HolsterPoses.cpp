/*
 * Works out where a holstered item hangs in two stages. The first picks an offset and two axes in
 * the pelvis frame and turns them by the torso's yaw; the second swings a finished place rigidly
 * about a pivot. Neither keeps state, so the tilt can be applied afresh to the same standing
 * place.
 */
#include "game/player/rulings/HolsterPoses.h"

namespace qm {

HolsterPlace HolsterPoses::Standing(eng::Vec3 pelvis, float yawDegrees, bool shield, HolsterStyle style, bool ranged,
                                    LoadoutSlot slot) {
    const eng::Quat yawRot = eng::AngleAxis(yawDegrees, eng::k_Up);
    // Mirrors the item across the body: a melee hip item hangs at x = -0.3 for Secondary and at x
    // = 0.3 for other slots.
    const float side = slot == LoadoutSlot::Secondary ? -1.0f : 1.0f;
    eng::Vec3 offset;
    eng::Vec3 forward;
    eng::Vec3 up;
    bool turnUp = true;
    if (shield) {
        // The sling on the left hip, the face outward, standing upright whatever the torso does.
        offset = eng::Vec3(-0.3f, 0.12f, 0.02f);
        forward = eng::Vec3(-1.0f, 0.0f, 0.0f);
        up = eng::k_Up;
        turnUp = false;
    } else if (style == HolsterStyle::Back && ranged) {
        offset = eng::Vec3(0.0f, 0.42f, -0.2f);
        forward = eng::Vec3(0.0f, 0.0f, -1.0f);
        up = eng::Vec3(side * 0.5f, 0.86f, 0.0f);
    } else if (style == HolsterStyle::Back) {
        // The offset takes the opposite sign to the lean of `up`, so the item slants across the
        // spine: with side 1 it sits at x = -0.12 and leans towards +x.
        offset = eng::Vec3(side * -0.12f, 0.3f, -0.2f);
        forward = eng::Vec3(0.0f, 0.0f, -1.0f);
        up = eng::Vec3(side * 0.5f, 0.86f, 0.0f);
    } else if (ranged) {
        offset = eng::Vec3(side * 0.3f, 0.02f, 0.05f);
        forward = eng::Vec3(0.0f, -1.0f, 0.25f);
        up = eng::Vec3(side, 0.0f, 0.0f);
    } else {
        offset = eng::Vec3(side * 0.3f, 0.05f, 0.18f);
        forward = eng::Vec3(side, 0.0f, 0.0f);
        up = eng::Vec3(0.0f, -0.86193424f, 0.5070201f);
    }
    HolsterPlace place;
    place.position = pelvis + yawRot * offset;
    place.rotation = eng::LookRotation(yawRot * forward, turnUp ? yawRot * up : up);
    return place;
}

HolsterPlace HolsterPoses::Tilted(const HolsterPlace& standing, eng::Vec3 pivot, const eng::Quat& turn,
                                  eng::Vec3 lift) {
    HolsterPlace place;
    // The lift is added after the turn, so it is not itself rotated.
    place.position = pivot + turn * (standing.position - pivot) + lift;
    place.rotation = turn * standing.rotation;
    return place;
}

}  // namespace qm

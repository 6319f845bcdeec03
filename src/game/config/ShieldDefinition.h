#pragma once
// The plate of a shield and how it follows the hand. Metres, kilograms, degrees; the plate faces
// along the item's local +z.

#include "engine/math/Rotation.h"
#include "engine/math/Vector.h"

namespace qm {

struct ShieldDefinition {
    float radius = 0.29f;       // of the plate
    float thickness = 0.022f;   // of the plate
    float plateOffset = 0.03f;  // plate centre along local z from the grip
    float bossRadius = 0.08f;
    float bossHeight = 0.055f;
    float rimWidth = 0.02f;
    float mass = 3.2f;                               // kg
    eng::Vec3 centerOfMass{0.0f, 0.0f, 0.035f};      // local
    eng::Vec3 inertiaTensor{0.075f, 0.075f, 0.14f};  // kg m², principal moments
    eng::Vec3 gripPositionOffset{0.0f, 0.0f, 0.0f};  // grip from the hand
    float faceTilt = 0.0f;                           // degrees about the hand's right axis
    float forceScale = 1.3f;                         // on the following force
    float torqueScale = 3.0f;                        // on the following torque
    bool bladesCanBite = true;                       // blades may bite into the plate
    float biteMinSpeed = 4.5f;                       // m/s of a blade that bites
    float biteDepth = 0.016f;

    eng::Vec3 PlateCenterLocal() const { return eng::Vec3(0.0f, 0.0f, plateOffset); }
    float HalfThickness() const { return thickness * 0.5f; }
    // The shield in the hand: its face (+z) along the hand's down axis and its +y along the hand's
    // forward axis, then tilted by faceTilt about the hand's right axis.
    eng::Quat GripRotation() const;

    template <class V>
    void Visit(V& v) {
        v("radius", radius);
        v("thickness", thickness);
        v("plateOffset", plateOffset);
        v("bossRadius", bossRadius);
        v("bossHeight", bossHeight);
        v("rimWidth", rimWidth);
        v("mass", mass);
        v("centerOfMass", centerOfMass);
        v("inertiaTensor", inertiaTensor);
        v("gripPositionOffset", gripPositionOffset);
        v("faceTilt", faceTilt);
        v("forceScale", forceScale);
        v("torqueScale", torqueScale);
        v("bladesCanBite", bladesCanBite);
        v("biteMinSpeed", biteMinSpeed);
        v("biteDepth", biteDepth);
    }
};

}  // namespace qm

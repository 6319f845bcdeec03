#pragma once
// How every held item follows the hand and behaves in flesh, and the haptics and sounds of held
// items. Metres, seconds, newtons, degrees; a haptic is (amplitude 0..1, duration s).

#include "engine/math/Rotation.h"
#include "engine/math/Vector.h"
#include "game/core/Enums.h"

namespace qm {

struct SwordHandlingConfig {
    // The grip.
    GripMode gripMode = GripMode::Hold;
    eng::Vec3 gripPositionOffset{0.0f, 0.0f, 0.0f};  // grip from the hand
    float bladeTiltUp = 0.0f;                        // degrees
    float bladeYaw = 0.0f;                           // degrees
    float bladeRoll = 0.0f;                          // degrees

    // Following the hand.
    float positionFrequency = 14.0f;  // Hz of the position spring
    float positionDamping = 1.0f;     // damping ratio
    float maxForce = 450.0f;          // N
    bool gravityCompensation = true;
    float rotationFrequency = 14.0f;  // Hz of the rotation spring
    float rotationDamping = 1.0f;     // damping ratio
    float maxTorque = 60.0f;          // N m

    // A second, supporting hand.
    bool twoHanded = true;
    float supportForce = 0.75f;          // strength of its pull
    float supportLeverForce = 320.0f;    // N
    float supportMinSeparation = 0.07f;  // m between the hands before support acts
    float supportBlendTime = 0.12f;      // s
    float supportBreakDistance = 0.3f;   // m at which support lets go

    bool fingerPhysics = true;        // fingers curl around held items
    float disarmDamage = 9.0f;        // least damage on a hand that disarms it
    float disarmRegripDelay = 0.45f;  // s before a disarmed hand grips again
    bool grabGore = true;             // hands may grab severed parts and corpses
    float grabRadius = 0.1f;          // m

    // The held body.
    float maxAngularVelocity = 60.0f;  // rad/s
    int solverIterations = 12;
    int solverVelocityIterations = 4;
    float linearDamping = 0.05f;
    float angularDamping = 0.05f;
    float maxDepenetrationVelocity = 1.5f;  // m/s
    float breakDistance = 0.6f;             // m from the hand beyond which the hold starts to break
    float breakTime = 0.4f;                 // s beyond it before the hold breaks
    float ghostShowDistance = 0.06f;        // m from the hand at which a ghost hand shows
    float bodyContactStrength = 0.55f;      // following strength after touching a body
    float bodyContactDuration = 0.08f;      // s
    float parryStunStrength = 0.25f;        // following strength of a parried item
    float parryImpulse = 2.5f;              // on a parried item

    // Flesh.
    bool fleshPhysics = true;
    float bodySoftDepth = 0.012f;  // m of soft give
    float bluntFriction = 0.45f;
    float cutResistanceScale = 1.0f;
    float cutDepthStiffening = 2.5f;  // growth of the resistance with depth
    float planeHoldForce = 1800.0f;   // N holding a lodged blade in its cut plane
    float twistHoldTorque = 45.0f;    // N m against a twist of a lodged blade

    // Lodging.
    bool enableLodging = true;
    float lodgeMinDepth = 0.025f;  // m
    float lodgeStallSpeed = 0.4f;  // m/s below which a cut stalls and lodges
    float lodgeStaticFriction = 140.0f;
    float lodgeSlideDamping = 260.0f;
    float lodgeHoldTorque = 30.0f;      // N m
    float lodgeMaxAngle = 9.0f;         // degrees
    float lodgeYankDistance = 0.3f;     // m of hand pull that yanks the blade out
    float lodgeExitDepth = 0.004f;      // m at which a withdrawing blade is free
    float lodgeMaxDuration = 10.0f;     // s while held
    float unheldLodgeDuration = 25.0f;  // s when let go
    float boneGrip = 2.4f;              // extra hold in bone
    float boneWrenchRate = 0.9f;        // rate at which wrenching frees a blade from bone
    float flatBounce = 0.3f;
    float impaledMoveScale = 0.4f;   // movement of a player with a blade lodged in him
    float pulledOutHoldTime = 3.0f;  // s a pulled-out blade stays with the puller
    float pullReach = 0.5f;          // m

    // The guard against blades passing through each other.
    float bladeCollisionRadius = 0.012f;  // m
    bool sweptBladeGuard = true;
    float guardBounce = 0.2f;

    // Haptics (amplitude, s) and sounds.
    eng::Vec2 clashHaptic{0.6f, 0.06f};
    eng::Vec2 bodyContactHaptic{0.45f, 0.05f};
    eng::Vec2 confirmedHitHaptic{0.8f, 0.08f};
    eng::Vec2 takenHitHaptic{1.0f, 0.15f};
    eng::Vec2 parryHaptic{1.0f, 0.2f};
    float swingSoundSpeed = 6.5f;       // m/s of a blade that plays a swing sound
    float swingSoundRearmSpeed = 3.5f;  // m/s below which the next swing sound is armed
    float clashFullImpulse = 3.0f;      // of a full-strength clash effect
    float clashMinImpulse = 0.15f;      // least impulse with a clash effect

    // The held blade's rotation in the hand: tilted up and turned by the settings, rolled last.
    eng::Quat GripRotation() const;

    template <class V>
    void Visit(V& v) {
        v("gripMode", gripMode);
        v("gripPositionOffset", gripPositionOffset);
        v("bladeTiltUp", bladeTiltUp);
        v("bladeYaw", bladeYaw);
        v("bladeRoll", bladeRoll);
        v("positionFrequency", positionFrequency);
        v("positionDamping", positionDamping);
        v("maxForce", maxForce);
        v("gravityCompensation", gravityCompensation);
        v("rotationFrequency", rotationFrequency);
        v("rotationDamping", rotationDamping);
        v("maxTorque", maxTorque);
        v("twoHanded", twoHanded);
        v("supportForce", supportForce);
        v("supportLeverForce", supportLeverForce);
        v("supportMinSeparation", supportMinSeparation);
        v("supportBlendTime", supportBlendTime);
        v("supportBreakDistance", supportBreakDistance);
        v("fingerPhysics", fingerPhysics);
        v("disarmDamage", disarmDamage);
        v("disarmRegripDelay", disarmRegripDelay);
        v("grabGore", grabGore);
        v("grabRadius", grabRadius);
        v("maxAngularVelocity", maxAngularVelocity);
        v("solverIterations", solverIterations);
        v("solverVelocityIterations", solverVelocityIterations);
        v("linearDamping", linearDamping);
        v("angularDamping", angularDamping);
        v("maxDepenetrationVelocity", maxDepenetrationVelocity);
        v("breakDistance", breakDistance);
        v("breakTime", breakTime);
        v("ghostShowDistance", ghostShowDistance);
        v("bodyContactStrength", bodyContactStrength);
        v("bodyContactDuration", bodyContactDuration);
        v("parryStunStrength", parryStunStrength);
        v("parryImpulse", parryImpulse);
        v("fleshPhysics", fleshPhysics);
        v("bodySoftDepth", bodySoftDepth);
        v("bluntFriction", bluntFriction);
        v("cutResistanceScale", cutResistanceScale);
        v("cutDepthStiffening", cutDepthStiffening);
        v("planeHoldForce", planeHoldForce);
        v("twistHoldTorque", twistHoldTorque);
        v("enableLodging", enableLodging);
        v("lodgeMinDepth", lodgeMinDepth);
        v("lodgeStallSpeed", lodgeStallSpeed);
        v("lodgeStaticFriction", lodgeStaticFriction);
        v("lodgeSlideDamping", lodgeSlideDamping);
        v("lodgeHoldTorque", lodgeHoldTorque);
        v("lodgeMaxAngle", lodgeMaxAngle);
        v("lodgeYankDistance", lodgeYankDistance);
        v("lodgeExitDepth", lodgeExitDepth);
        v("lodgeMaxDuration", lodgeMaxDuration);
        v("unheldLodgeDuration", unheldLodgeDuration);
        v("boneGrip", boneGrip);
        v("boneWrenchRate", boneWrenchRate);
        v("flatBounce", flatBounce);
        v("impaledMoveScale", impaledMoveScale);
        v("pulledOutHoldTime", pulledOutHoldTime);
        v("pullReach", pullReach);
        v("bladeCollisionRadius", bladeCollisionRadius);
        v("sweptBladeGuard", sweptBladeGuard);
        v("guardBounce", guardBounce);
        v("clashHaptic", clashHaptic);
        v("bodyContactHaptic", bodyContactHaptic);
        v("confirmedHitHaptic", confirmedHitHaptic);
        v("takenHitHaptic", takenHitHaptic);
        v("parryHaptic", parryHaptic);
        v("swingSoundSpeed", swingSoundSpeed);
        v("swingSoundRearmSpeed", swingSoundRearmSpeed);
        v("clashFullImpulse", clashFullImpulse);
        v("clashMinImpulse", clashMinImpulse);
    }
};

}  // namespace qm

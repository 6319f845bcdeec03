/*
 * Builds a man's or a woman's body as a field of solids placed on the rig's bones, and answers
 * questions about points in bind space: which material is there, how far cloth or hair stands off
 * the skin, how long a mesh edge should be. MakeCharacterShape makes the rig first, because the
 * solids are placed from it, then sets the garment and hair lines and fills the field. StuffAt and
 * LayerAt share soft masks from 0 to 1: one cuts them at a half, the other scales depths by them,
 * so material and relief change along the same lines. BindLayers comes last, once the shape has
 * its final address.
 */
#include "content/characters/gen/CharacterShape.h"

#include <algorithm>
#include <cmath>

#include "engine/math/Scalar.h"

namespace qm::chargen {
namespace {

// The edge constants are targets for EdgeSize, which takes the smallest that applies at a point;
// this one is the ceiling.
constexpr float k_BodyEdge = 0.0176f;   // m, trunk and limbs
constexpr float k_HeadEdge = 0.011f;    // m, scalp and neck top
constexpr float k_FaceEdge = 0.0058f;   // m, eyes, nose and mouth
constexpr float k_HandEdge = 0.006f;    // m, fingers and palm
constexpr float k_FootEdge = 0.0125f;   // m
// Metres of edge per metre of distance: 2 cm outside a fine region the wanted edge is 7 mm longer
// than inside it.
constexpr float k_SizeGrowth = 0.35f;   // how fast the wanted edge grows away from a fine region
// The depths are full heights. LayerAt scales them by a mask and keeps the largest, so they do not
// add up where garments overlap.
constexpr float k_ShirtDepth = 0.003f;  // m above the skin
constexpr float k_TrouserDepth = 0.004f;
constexpr float k_BootDepth = 0.006f;
constexpr float k_BeltDepth = 0.008f;
constexpr float k_BeltHalf = 0.022f;    // m, half the belt's width
// Most garment lines ramp this far to both sides, 8 mm in all with the half value on the line
// itself. The belt ramps only outside its half width.
constexpr float k_Hem = 0.004f;         // m over which a hem rises
constexpr float k_BrowDepth = 0.0015f;  // m
constexpr float k_HairFade = 0.012f;    // m over which the hair's depth fades at its line
constexpr float k_LipEdge = 0.0042f;    // m, around the parted lips
constexpr float k_FingerFlesh = 1.08f;  // the fingers' flesh over the probes' radius

// The edges may be given in falling order, which turns the ramp round: Smooth(0.1, 0.085, d) is 1
// up to d = 0.085 and 0 from 0.1 on. The masks rely on this. Equal edges would divide by zero.
float Smooth(float e0, float e1, float x) {
    const float t = eng::Clamp01((x - e0) / (e1 - e0));
    return t * t * (3.0f - 2.0f * t);
}

// Clamping t makes the ends round, so points past an end measure to that end. The floor under the
// divisor covers a segment of no length, where t becomes 0 and the result is the distance to `a`.
float SegmentDistance(eng::Vec3 p, eng::Vec3 a, eng::Vec3 b) {
    const eng::Vec3 ab = b - a;
    const float t = eng::Clamp01(eng::Dot(p - a, ab) / std::max(eng::LengthSquared(ab), 1e-12f));
    return eng::Length(p - (a + ab * t));
}

// Works by using the game bone's enum value as an index into the skin bones, so the game bones
// must stay first in skinRest, in enum order.
eng::Vec3 BonePos(const CharacterRig& rig, Bone b) { return rig.Rest(b).position; }

// A turn whose +y runs along `axis`, +z as close to `front` as it can be.
eng::Quat Along(eng::Vec3 axis, eng::Vec3 front) {
    const eng::Vec3 y = eng::Normalized(axis);
    eng::Vec3 z = front - y * eng::Dot(front, y);
    // When `front` runs along the axis, nothing is left of it after the projection and normalising
    // would fail, so the right axis stands in.
    if (eng::LengthSquared(z) < 1e-8f) z = eng::k_Right;
    return eng::LookRotation(eng::Normalized(z), y);
}

void AddTrunk(CharacterShape& c, bool man) {
    const CharacterRig& rig = c.rig;
    auto& prims = c.field.prims;
    const eng::Vec3 P = BonePos(rig, Bone::Pelvis);
    const eng::Vec3 C = BonePos(rig, Bone::Chest);
    const eng::Vec3 N = BonePos(rig, Bone::Neck);
    const eng::Vec3 H = BonePos(rig, Bone::Head);
    const int pelvis = static_cast<int>(Bone::Pelvis);
    const int chest = static_cast<int>(Bone::Chest);
    const int neck = static_cast<int>(Bone::Neck);
    const eng::Quat none = eng::Quat::Identity();
    const float f = man ? 1.0f : 0.0f;  // 1 for the man's measure, 0 for the woman's
    // Each call gives the man's measure first and the woman's second; f is only ever 1 or 0, so
    // one of the two comes back whole.
    auto mix = [f](float m, float w) { return w + (m - w) * f; };

    prims.push_back(Ellipsoid(P + eng::Vec3(0.0f, 0.0f, -0.006f), {mix(0.156f, 0.17f), 0.115f, mix(0.1f, 0.104f)}, none,
                              pelvis, 0.04f));
    prims.push_back(Ellipsoid(P + eng::Vec3(0.0f, 0.15f, 0.002f), {mix(0.142f, 0.124f), 0.14f, mix(0.1f, 0.09f)}, none,
                              pelvis, 0.06f));
    prims.push_back(Ellipsoid(C + eng::Vec3(0.0f, 0.035f, -0.004f), {mix(0.158f, 0.142f), 0.185f, mix(0.104f, 0.097f)},
                              none, chest, 0.06f));
    // Half the length of the bar across the shoulders. It hangs from the neck bone but is bound to
    // the chest, so it follows the chest when the skeleton moves.
    const float girdle = mix(0.15f, 0.133f);
    prims.push_back(Cone(N + eng::Vec3(-girdle, -0.047f, -0.012f), N + eng::Vec3(girdle, -0.047f, -0.012f),
                         mix(0.06f, 0.053f), mix(0.06f, 0.053f), chest, eng::k_Forward, 0.9f, 0.05f));
    // Mirrors the paired masses about the middle. The offsets are along the bind axes, which works
    // because the avatar faces +z.
    for (float x : {-1.0f, 1.0f}) {
        if (man) {
            prims.push_back(
                Ellipsoid(C + eng::Vec3(x * 0.068f, 0.1f, 0.052f), {0.07f, 0.052f, 0.045f}, none, chest, 0.04f));
        } else {
            prims.push_back(
                Ellipsoid(C + eng::Vec3(x * 0.07f, 0.065f, 0.062f), {0.06f, 0.057f, 0.052f}, none, chest, 0.035f));
        }
        prims.push_back(Ellipsoid(P + eng::Vec3(x * mix(0.068f, 0.074f), -0.045f, -0.046f),
                                  {mix(0.085f, 0.09f), 0.09f, mix(0.068f, 0.074f)}, none, pelvis, 0.04f));
        prims.push_back(Ellipsoid(N + eng::Vec3(x * 0.07f, -0.012f, -0.026f), {mix(0.075f, 0.066f), 0.04f, 0.05f}, none,
                                  chest, 0.04f));
    }
    // Both ends lie inside their neighbours, 3 cm below the neck bone and 4.5 cm below the head's
    // centre, so the neck leaves no gap at the trunk or the skull.
    prims.push_back(Cone(N + eng::Vec3(0.0f, -0.03f, -0.01f), H + eng::Vec3(0.0f, -0.045f, -0.022f),
                         mix(0.056f, 0.049f), mix(0.05f, 0.045f), neck, eng::k_Right, 0.95f, 0.03f));
}

void AddHead(CharacterShape& c, bool man) {
    const Frame& head = c.rig.Head();
    auto& prims = c.field.prims;
    const int h = static_cast<int>(Bone::Head);
    const float f = man ? 1.0f : 0.0f;
    auto mix = [f](float m, float w) { return w + (m - w) * f; };
    // Measures in this function are in head space, and `at` carries them to bind space. Solids
    // that are not round also take head.rotation, or they would stay upright if the head's bind
    // frame were tilted.
    auto at = [&](float x, float y, float z) { return head.Point({x, y, z}); };

    prims.push_back(Ellipsoid(at(0.0f, 0.02f, -0.008f), {mix(0.074f, 0.071f), mix(0.094f, 0.091f), mix(0.096f, 0.093f)},
                              head.rotation, h, 0.02f));
    prims.push_back(Ellipsoid(at(0.0f, -0.028f, 0.03f), {mix(0.058f, 0.054f), 0.058f, mix(0.066f, 0.063f)},
                              head.rotation, h, 0.03f));
    for (float x : {-1.0f, 1.0f}) {
        prims.push_back(Cone(at(x * 0.055f, -0.014f, -0.01f), at(x * 0.021f, -0.067f, 0.057f), mix(0.014f, 0.012f),
                             mix(0.012f, 0.0095f), h, eng::k_Forward, 1.0f, 0.025f));
        prims.push_back(Ellipsoid(at(x * 0.045f, 0.0f, 0.057f), {0.02f, 0.013f, 0.02f}, head.rotation, h, 0.02f));
    }
    prims.push_back(
        Ellipsoid(at(0.0f, -0.069f, 0.066f), {mix(0.021f, 0.018f), 0.016f, 0.018f}, head.rotation, h, 0.02f));
    prims.push_back(Cone(at(-0.046f, 0.034f, 0.071f), at(0.046f, 0.034f, 0.071f), mix(0.011f, 0.009f),
                         mix(0.011f, 0.009f), h, eng::k_Up, 1.0f, 0.02f));
    prims.push_back(Cone(at(0.0f, 0.018f, 0.087f), at(0.0f, -0.018f, mix(0.113f, 0.109f)), 0.0088f,
                         mix(0.0122f, 0.0116f), h, eng::k_Right, 1.0f, 0.012f));
    prims.push_back(Ellipsoid(at(0.0f, -0.022f, 0.1f), {mix(0.017f, 0.015f), 0.009f, 0.011f}, head.rotation, h, 0.01f));
    // The lips leave a gap for the mouth: this one ends at y = -0.0425 - 0.0055 = -0.048 and the
    // lower one starts at -0.0565 + 0.006 = -0.0505. The slot and the cavity are both centred at
    // -0.0495, inside that gap, so moving a lip means moving them and the mouth box in StuffAt
    // too.
    Prim upper = Ellipsoid(at(0.0f, -0.0425f, 0.094f), {0.02f, 0.0055f, 0.0078f}, head.rotation, h, 0.01f);
    // StuffAt reads the material from the nearest prim, so tagging the solid is what colours the
    // lips.
    upper.stuff = Stuff::Lips;
    prims.push_back(upper);
    Prim lower = Ellipsoid(at(0.0f, -0.0565f, 0.091f), {0.018f, 0.006f, 0.0078f}, head.rotation, h, 0.01f);
    lower.stuff = Stuff::Lips;
    prims.push_back(lower);
    // The lips are parted over a mouth that runs back into the head.
    Prim slot = RoundBox(at(0.0f, -0.0495f, 0.102f), {0.0135f, 0.0021f, 0.026f}, 0.0014f, head.rotation, h, 0.004f);
    slot.carve = true;
    prims.push_back(slot);
    Prim cavity = Ellipsoid(at(0.0f, -0.0495f, 0.066f), {0.0145f, 0.0075f, 0.015f}, head.rotation, h, 0.004f);
    cavity.carve = true;
    prims.push_back(cavity);
    for (float x : {-1.0f, 1.0f}) {
        // The socket reaches back to z = 0.09 - 0.017 = 0.073 while the eyeball's front is at
        // 0.066 + 0.0125 = 0.0785, so about 5.5 mm of the ball shows in the hollow.
        Prim socket = Ellipsoid(at(x * k_EyeSide, k_EyeHeight + 0.001f, 0.09f), {0.0175f, 0.0125f, 0.017f},
                                head.rotation, h, 0.007f);
        socket.carve = true;
        prims.push_back(socket);
    }
    for (float x : {-1.0f, 1.0f}) {
        Prim eye =
            Ellipsoid(at(x * k_EyeSide, k_EyeHeight, k_EyeDepth), eng::Vec3(k_EyeRadius), head.rotation, h, 0.003f);
        eye.stuff = Stuff::EyeWhite;
        prims.push_back(eye);
        // The ears turn by opposite angles about the head's up axis, which keeps them mirror
        // images.
        prims.push_back(Ellipsoid(at(x * mix(0.074f, 0.071f), 0.004f, -0.008f), {0.012f, 0.029f, 0.017f},
                                  head.rotation * eng::AngleAxis(-x * 12.0f, eng::k_Up), h, 0.018f));
    }
    if (!man) {
        Prim bun = Ellipsoid(at(0.0f, 0.035f, -0.104f), {0.04f, 0.037f, 0.033f}, head.rotation, h, 0.02f);
        // The tag makes the bun hair by its own solid, whatever the hairline says at that point.
        bun.stuff = Stuff::Hair;
        prims.push_back(bun);
    }
}

void AddArm(CharacterShape& c, bool left, bool man, float handScale) {
    const CharacterRig& rig = c.rig;
    auto& prims = c.field.prims;
    const HandAxes& hand = rig.hands[left ? 0 : 1];
    const Bone upperBone = left ? Bone::UpperArmL : Bone::UpperArmR;
    const Bone foreBone = left ? Bone::ForearmL : Bone::ForearmR;
    const Bone handBone = left ? Bone::HandL : Bone::HandR;
    const int upper = static_cast<int>(upperBone);
    const int fore = static_cast<int>(foreBone);
    const int handIndex = static_cast<int>(handBone);
    const eng::Vec3 S = BonePos(rig, upperBone);
    const eng::Vec3 E = BonePos(rig, foreBone);
    const eng::Vec3 W = BonePos(rig, handBone);
    const eng::Vec3 along = hand.along;
    const float side = left ? -1.0f : 1.0f;
    const float f = man ? 1.0f : 0.0f;
    auto mix = [f](float m, float w) { return w + (m - w) * f; };
    // Puts a solid's y radius along the arm, so the middle value in the ellipsoids below is their
    // length and the others their thickness.
    const eng::Quat armTurn = Along(along, eng::k_Forward);

    // Set a little outward and up from the joint to round off the shoulder; `side` flips the
    // outward part for the left arm.
    prims.push_back(Ellipsoid(S + along * 0.035f + eng::Vec3(side * 0.008f, 0.012f, 0.0f),
                              {mix(0.056f, 0.048f), mix(0.062f, 0.056f), mix(0.055f, 0.048f)}, armTurn, upper, 0.035f));
    prims.push_back(Cone(S, E, mix(0.05f, 0.045f), mix(0.039f, 0.035f), upper, eng::k_Forward, 1.0f, 0.03f));
    prims.push_back(Ellipsoid(S + along * 0.14f + eng::k_Forward * 0.008f,
                              {mix(0.046f, 0.04f), 0.085f, mix(0.047f, 0.041f)}, armTurn, upper, 0.03f));
    prims.push_back(Cone(E, W, mix(0.041f, 0.037f), mix(0.03f, 0.027f), fore, hand.thumbSide, 0.72f, 0.03f));
    // Turned by the palm instead of forward, so that the forearm's flesh follows the way the hand
    // faces.
    prims.push_back(Ellipsoid(E + along * 0.07f, {mix(0.043f, 0.038f), 0.075f, mix(0.039f, 0.035f)},
                              Along(along, hand.palm), fore, 0.03f));

    // The palm: a rounded slab from the wrist to the knuckles, its thickness out of the palm.
    const eng::Quat palmTurn = eng::LookRotation(hand.palm, along);
    // Offsets, size and rounding all carry handScale, so a smaller hand keeps its proportions. The
    // blend at the end does not.
    prims.push_back(RoundBox(W + (along * 0.045f + hand.palm * 0.002f) * handScale,
                             eng::Vec3(0.028f, 0.03f, 0.0035f) * handScale, 0.0145f * handScale, palmTurn, handIndex,
                             0.012f));
    for (int finger = 0; finger < 5; ++finger) {
        for (int seg = 1; seg <= 3; ++seg) {
            const int skin = rig.FingerBone(left, finger, seg);
            // FingerBone gives a skin index, and the fingers follow directly after the game bones
            // in skin order. With 16 of those, skin index 20 is fingers[4], the second segment of
            // the left hand's finger 1. Putting other bones between them would break this lookup.
            const RigFinger& bone = rig.fingers[static_cast<size_t>(skin - k_BoneCount)];
            const eng::Vec3 dir = bone.rest.rotation * eng::k_Up;
            eng::Vec3 from = bone.rest.position;
            // The four fingers start 12 mm behind the knuckle, inside the palm, so their roots
            // merge with it. The thumb starts at its own joint.
            if (seg == 1) from -= dir * (finger == 0 ? 0.0f : 0.012f * handScale);
            // Measured from the joint and not from `from`, so that pulling the root back does not
            // shorten the finger.
            const eng::Vec3 to = bone.rest.position + dir * bone.length;
            // Each segment narrows toward its far end, the last one more. A joint radius of 10 mm
            // gives 10.8 mm at the near end and about 10 mm at the far end, or 9.5 mm at the tip.
            const float r1 = (seg == 3 ? bone.radius * 0.88f : bone.radius * 0.93f) * k_FingerFlesh;
            float r0 = bone.radius * k_FingerFlesh;
            float blend = seg == 1 ? 0.008f : 0.005f;
            // The thumb's root gets a fixed thick radius and a wide blend to form the ball of the
            // thumb. It needs handScale here because it does not come from the rig's finger
            // radius.
            if (finger == 0 && seg == 1) {
                r0 = 0.016f * handScale;
                blend = 0.016f;
            }
            // Bound to the finger's own skin bone rather than to the hand, so that the flesh can
            // curl with that segment.
            prims.push_back(Cone(from, to, r0, r1, skin, bone.rest.rotation * eng::k_Right, 0.9f, blend));
        }
    }
}

void AddLeg(CharacterShape& c, bool left, bool man) {
    const CharacterRig& rig = c.rig;
    auto& prims = c.field.prims;
    const Bone thighBone = left ? Bone::ThighL : Bone::ThighR;
    const Bone shinBone = left ? Bone::ShinL : Bone::ShinR;
    const Bone footBone = left ? Bone::FootL : Bone::FootR;
    const eng::Vec3 Hh = BonePos(rig, thighBone);
    const eng::Vec3 K = BonePos(rig, shinBone);
    const eng::Vec3 A = BonePos(rig, footBone);
    const int thigh = static_cast<int>(thighBone);
    const int shin = static_cast<int>(shinBone);
    const int foot = static_cast<int>(footBone);
    const float f = man ? 1.0f : 0.0f;
    auto mix = [f](float m, float w) { return w + (m - w) * f; };
    // The muscle solids are placed by distance along these directions and so stay on the bones
    // when the leg is not quite vertical.
    const eng::Vec3 legDir = eng::Normalized(K - Hh);
    const eng::Vec3 shinDir = eng::Normalized(A - K);
    const eng::Quat none = eng::Quat::Identity();

    prims.push_back(Cone(Hh, K, mix(0.077f, 0.08f), 0.05f, thigh, eng::k_Right, 1.0f, 0.03f));
    prims.push_back(Ellipsoid(Hh + legDir * 0.17f + eng::k_Forward * 0.014f, {mix(0.066f, 0.068f), 0.15f, 0.064f},
                              Along(legDir, eng::k_Forward), thigh, 0.04f));
    // The kneecap belongs to the shin, whose joint is the knee.
    prims.push_back(Ellipsoid(K + eng::k_Forward * 0.008f, eng::Vec3(0.05f), none, shin, 0.03f));
    prims.push_back(Cone(K, A, 0.049f, 0.033f, shin, eng::k_Right, 1.0f, 0.03f));
    prims.push_back(Ellipsoid(K + shinDir * 0.12f - eng::k_Forward * 0.018f, {mix(0.05f, 0.046f), 0.1f, 0.05f},
                              Along(shinDir, eng::k_Forward), shin, 0.035f));
    // Heel and foot take no rotation: the foot points along +z whatever the slope of the shin.
    prims.push_back(Ellipsoid(A + eng::Vec3(0.0f, -0.029f, -0.018f), {0.034f, 0.034f, 0.043f}, none, foot, 0.02f));
    prims.push_back(RoundBox(A + eng::Vec3(0.0f, -0.034f, 0.06f), {mix(0.026f, 0.023f), 0.012f, mix(0.085f, 0.078f)},
                             0.018f, none, foot, 0.025f));
}

}  // namespace

// A rigid change of frame, so lengths measured in head space are still metres.
eng::Vec3 CharacterShape::HeadLocal(eng::Vec3 p) const { return rig.Head().Inverse().Point(p); }

// Treats the arm as one straight line from the shoulder to 20 cm past the wrist, which covers the
// fingers. This holds only for the straight arms of the bind pose.
float CharacterShape::ArmDistance(eng::Vec3 p) const {
    float d = 1e9f;
    for (int side = 0; side < 2; ++side) {
        const HandAxes& h = rig.hands[static_cast<size_t>(side)];
        const eng::Vec3 S = BonePos(rig, side == 0 ? Bone::UpperArmL : Bone::UpperArmR);
        d = std::min(d, SegmentDistance(p, S, h.wrist + h.along * 0.2f));
    }
    return d;
}

float CharacterShape::ArmMask(eng::Vec3 p) const {
    // Beyond the shoulder's round the arm is what lies near the arm's line.
    float best = 0.0f;
    for (int side = 0; side < 2; ++side) {
        const Bone ub = side == 0 ? Bone::UpperArmL : Bone::UpperArmR;
        const HandAxes& h = rig.hands[static_cast<size_t>(side)];
        const eng::Vec3 S = BonePos(rig, ub);
        const float along = eng::Dot(p - S, h.along);
        const float d = SegmentDistance(p, S, h.wrist + h.along * 0.2f);
        best = std::max(best, Smooth(0.1f, 0.085f, d) * Smooth(0.02f, 0.05f, along));
        // The hand reaches further from the arm's line: the thumb and the spread fingers.
        const float dh = SegmentDistance(p, h.wrist, h.wrist + h.along * 0.2f);
        // ClothMask takes trousers and leather away wherever this mask is set, so a wider reach
        // could strip cloth from a thigh that the hand hangs beside.
        best = std::max(best, Smooth(0.14f, 0.12f, dh));
    }
    return best;
}

// Uses ScalpMask's default width, while LayerAt passes the wider k_HairFade. Both cross one half
// on the same line.
float CharacterShape::HairMask(eng::Vec3 p) const { return std::max(ScalpMask(p), BrowMask(p)); }

float CharacterShape::BrowMask(eng::Vec3 p) const {
    const eng::Vec3 q = HeadLocal(p);
    float m = 0.0f;
    for (float x : {-1.0f, 1.0f}) {
        // Dividing by the radii turns the brow into a unit ball. The mask reaches one half at 0.9
        // of it, so the brow StuffAt sees is about 4 mm to either side of its middle height.
        const eng::Vec3 d = (q - eng::Vec3(x * 0.03f, 0.037f, 0.08f)) / eng::Vec3(0.019f, 0.0045f, 0.02f);
        m = std::max(m, Smooth(1.0f, 0.8f, eng::Length(d)));
    }
    return m;
}

// `width` is the fade to each side of the hairline and must be above zero.
float CharacterShape::ScalpMask(eng::Vec3 p, float width) const {
    const eng::Vec3 q = HeadLocal(p);
    // The line below tests only direction and height, so without this limit a point far off to the
    // side but above the line would count as hair.
    if (eng::Length(q) > 0.17f) return 0.0f;
    const float angle = std::abs(std::atan2(q.x, q.z));  // 0 at the front, pi at the back
    // The line runs from the front height to the back height as the angle grows, then is pulled to
    // the side height around 1.6 rad. On the man the sweep alone gives about 0.010 m there, and
    // the side term lifts it to 0.03 m.
    float line = hairlineFront + (hairlineBack - hairlineFront) * Smooth(0.55f, 2.7f, angle);
    // Over the ears the hair is cut higher.
    line += (hairlineSide - line) * Smooth(0.55f, 0.0f, std::abs(angle - 1.6f));
    return Smooth(line - width, line + width, q.y);
}

// Gives 0 to 1 for one garment, without regard to the others; overlaps are settled by the order in
// StuffAt and by the maximum in LayerAt.
float CharacterShape::ClothMask(eng::Vec3 p, Stuff stuff) const {
    const float arm = ArmMask(p);
    const float notArm = 1.0f - arm;
    const float neckBaseY = BonePos(rig, Bone::Neck).y;
    switch (stuff) {
        case Stuff::Leather: {
            const float boot = Smooth(bootTopY + k_Hem, bootTopY - k_Hem, p.y);
            // The height test keeps the belt's part to the waist. LayerAt splits belt from boots
            // at the same 0.6 m, so the boot tops must stay below that height and the belt above
            // it.
            const float belt =
                Smooth(k_BeltHalf + k_Hem, k_BeltHalf, std::abs(p.y - waistY)) * (p.y > 0.6f ? 1.0f : 0.0f);
            return std::max(boot, belt) * notArm;
        }
        case Stuff::Trousers:
            // Uses the boots' ramp turned round, so along the boot top one mask falls just as the
            // other rises. The shirt meets the trousers at waistY in the same way.
            return Smooth(waistY + k_Hem, waistY - k_Hem, p.y) * Smooth(bootTopY - k_Hem, bootTopY + k_Hem, p.y) *
                   notArm;
        case Stuff::Shirt: {
            // A round neck, lower in front.
            const float front = std::max(p.z, 0.0f);
            // Only points in front of z = 0 lower the neckline: at z = 0.1 it lies 0.022 + 0.045 =
            // 0.067 m under the neck bone, at the back 0.022 m.
            const float neckline = neckBaseY - 0.022f - 0.45f * front;
            const eng::Vec3 n = BonePos(rig, Bone::Neck);
            const float fromNeck = std::sqrt((p.x - n.x) * (p.x - n.x) + (p.z - n.z) * (p.z - n.z));
            // Off the neck the shirt reaches up over the shoulders, but never onto the head.
            const float shoulders =
                Smooth(0.068f, 0.078f, fromNeck) * Smooth(neckBaseY + 0.03f, neckBaseY + 0.01f, p.y);
            // Both terms can be full at the same point, so the sum may reach 2; it is capped at 1
            // below.
            const float collar = Smooth(neckline + k_Hem, neckline - k_Hem, p.y) + shoulders;
            const float body = Smooth(waistY - k_Hem, waistY + k_Hem, p.y) * std::min(collar, 1.0f);
            // The sleeve of the arm the point is on: left of the middle the left one.
            const int side = p.x < 0.0f ? 0 : 1;
            const eng::Vec3 S = BonePos(rig, side == 0 ? Bone::UpperArmL : Bone::UpperArmR);
            const float along = eng::Dot(p - S, rig.hands[static_cast<size_t>(side)].along);
            // Measured from the shoulder joint down the arm. With the man's 0.15 a point at 0.10
            // is covered and one at 0.20 is bare.
            const float sleeve = Smooth(sleeveEnd + k_Hem, sleeveEnd - k_Hem, along);
            // The sleeve counts only as far as the point belongs to the arm. On the trunk `arm` is
            // 0 and the factor is 1, so the sleeve's end cannot cut into the body of the shirt.
            return body * (notArm + arm * sleeve);
        }
        default:
            return 0.0f;
    }
}

// The first match wins, so the order is part of the result: mouth, eyes and lips come before hair,
// and hair before cloth.
Stuff CharacterShape::StuffAt(eng::Vec3 p) const {
    const int nearest = field.Nearest(p);
    // A negative index means no nearest prim was found, and the point falls back to skin.
    const Stuff own = nearest >= 0 ? field.prims[static_cast<size_t>(nearest)].stuff : Stuff::Skin;
    const eng::Vec3 q = HeadLocal(p);
    // The inside of the mouth, behind the lips.
    if (std::abs(q.x) < 0.022f && q.y > -0.06f && q.y < -0.039f && q.z > 0.044f && q.z < 0.086f) return Stuff::Mouth;
    if (own == Stuff::EyeWhite) {
        for (float x : {-1.0f, 1.0f}) {
            const eng::Vec3 d = q - eng::Vec3(x * k_EyeSide, k_EyeHeight, k_EyeDepth);
            // The iris is the front cap of the ball. On the surface the depth limit of 0.86 radii
            // leaves a disc of about 0.51 radii, or 6.4 mm. The 1.3 lets points slightly off the
            // ball pass too.
            if (eng::Length(d) < k_EyeRadius * 1.3f && d.z > k_EyeRadius * 0.86f) return Stuff::Iris;
        }
        return Stuff::EyeWhite;
    }
    if (own == Stuff::Lips) return Stuff::Lips;
    if (own == Stuff::Hair || HairMask(p) > 0.5f) return Stuff::Hair;
    // Leather has to come first: the belt lies across the waistline, where trousers and shirt are
    // also set.
    for (Stuff s : {Stuff::Leather, Stuff::Trousers, Stuff::Shirt}) {
        if (ClothMask(p, s) > 0.5f) return s;
    }
    return Stuff::Skin;
}

// Every fine region offers its own edge plus growth with distance, and the smallest offer wins.
// Sizes therefore change gradually between regions, stay at or above k_LipEdge and never exceed
// k_BodyEdge.
float CharacterShape::EdgeSize(eng::Vec3 p) const {
    float size = k_BodyEdge;
    for (int side = 0; side < 2; ++side) {
        const HandAxes& h = rig.hands[static_cast<size_t>(side)];
        const float d = SegmentDistance(p, h.wrist + h.along * 0.01f, h.wrist + h.along * 0.17f);
        // Full detail holds within 4 cm of the hand's line. At 6 cm the wanted edge is 0.006 +
        // 0.35 * 0.02 = 0.013 m, and from about 7.3 cm the body's edge is the smaller one.
        size = std::min(size, k_HandEdge + k_SizeGrowth * std::max(d - 0.04f, 0.0f));
        const eng::Vec3 A = BonePos(rig, side == 0 ? Bone::FootL : Bone::FootR);
        const float df = SegmentDistance(p, A + eng::Vec3(0.0f, -0.04f, -0.02f), A + eng::Vec3(0.0f, -0.04f, 0.14f));
        size = std::min(size, k_FootEdge + k_SizeGrowth * std::max(df - 0.05f, 0.0f));
    }
    const eng::Vec3 q = HeadLocal(p);
    size = std::min(size, k_HeadEdge + k_SizeGrowth * std::max(eng::Length(q) - 0.12f, 0.0f));
    const eng::Vec3 face = (q - eng::Vec3(0.0f, -0.015f, 0.08f)) / eng::Vec3(0.052f, 0.062f, 0.04f);
    // `face` is in units of the ellipsoid's radii, so the excess over 1 is multiplied by 0.04 to
    // get rough metres before the growth applies. The lips do the same with 0.02.
    size = std::min(size, k_FaceEdge + k_SizeGrowth * std::max((eng::Length(face) - 1.0f) * 0.04f, 0.0f));
    const float lips = eng::Length((q - eng::Vec3(0.0f, -0.0495f, 0.09f)) / eng::Vec3(0.026f, 0.014f, 0.03f));
    size = std::min(size, k_LipEdge + k_SizeGrowth * std::max((lips - 1.0f) * 0.02f, 0.0f));
    return size;
}

// An upright column of 12 cm radius with no limit in height, so points of the head and trunk close
// to the axis pass as well.
bool CharacterShape::NearNeck(eng::Vec3 p) const {
    const eng::Vec3 n = BonePos(rig, Bone::Neck);
    const float dx = p.x - n.x;
    const float dz = p.z - n.z;
    return dx * dx + dz * dz < 0.12f * 0.12f;
}

CharacterShape MakeCharacterShape(Figure figure) {
    const bool man = figure == Figure::Man;
    const float handScale = man ? 1.0f : 0.92f;
    CharacterShape c;
    c.figure = figure;
    // Has to come before the heights below and the Add functions, which all read bone positions
    // from it.
    c.rig = MakeRig(handScale);
    const eng::Vec3 P = BonePos(c.rig, Bone::Pelvis);
    const eng::Vec3 N = BonePos(c.rig, Bone::Neck);
    // Half the neck's length above the neck bone.
    c.seamY = N.y + c.rig.cfg.neckLength * 0.5f;
    c.waistY = P.y + (man ? 0.085f : 0.1f);
    // A height in bind space, while sleeveEnd is a distance along the arm and the hairlines are
    // heights in head space.
    c.bootTopY = man ? 0.27f : 0.3f;
    c.sleeveEnd = man ? 0.15f : 0.34f;
    c.hairDepth = man ? 0.006f : 0.01f;
    c.hairlineFront = man ? 0.062f : 0.056f;
    c.hairlineSide = man ? 0.03f : 0.012f;
    c.hairlineBack = man ? -0.045f : -0.06f;

    AddTrunk(c, man);
    AddHead(c, man);
    for (bool left : {true, false}) {
        AddArm(c, left, man, handScale);
        AddLeg(c, left, man);
    }
    // Called once the last prim is in the list; solids added later would miss it.
    c.field.Finish();
    return c;
}

// Reads the rig, the garment lines and the masks but not the field. It can thus serve as the
// field's own layer function without calling back into it.
float CharacterShape::LayerAt(eng::Vec3 p) const {
    float depth = k_ShirtDepth * ClothMask(p, Stuff::Shirt);
    depth = std::max(depth, k_TrouserDepth * ClothMask(p, Stuff::Trousers));
    const float leather = ClothMask(p, Stuff::Leather);
    // At the waistline the shirt offers 1.5 mm, the trousers 2 mm and the belt 8 mm, so the belt's
    // depth stands alone.
    depth = std::max(depth, leather * (p.y > 0.6f ? k_BeltDepth : k_BootDepth));
    // The hair thins out toward its line rather than standing off the skin in a step.
    depth = std::max(depth, hairDepth * ScalpMask(p, k_HairFade));
    depth = std::max(depth, k_BrowDepth * BrowMask(p));
    return depth;
}

// The field keeps a plain pointer to `c`, so the shape must outlive its use and stay where it is.
// A copied or moved shape would still ask the old object and has to be bound again; this is why
// MakeCharacterShape, which returns by value, leaves the layer unset.
void BindLayers(CharacterShape& c) {
    const CharacterShape* shape = &c;
    c.field.layer = [shape](eng::Vec3 p) { return shape->LayerAt(p); };
}

}  // namespace qm::chargen

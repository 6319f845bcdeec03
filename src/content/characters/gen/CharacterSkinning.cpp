/*
 * Finds the bones that one surface point follows and their weights. The shapes nearest to the
 * point seed a weight per skin bone, and ordered passes then move that weight about: first the
 * joints, then the face bones out of the head, last the twist bones out of the arm bones. Each
 * pass divides only what the earlier ones left, so the order matters and the total stays the same.
 * At the end the four heaviest bones are kept and scaled to sum to 1.
 */
#include "content/characters/gen/CharacterSkinning.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "engine/math/Scalar.h"

namespace qm::chargen {
namespace {

constexpr float k_ShareWidth = 0.006f;  // m; shapes whose surfaces lie this close share a point
constexpr float k_ShareReach = 6.0f;    // widths beyond which a shape takes nothing

// Also works with e0 above e1: the result then falls from 1 to 0 as x grows, which Weigh uses for
// patches that fade with distance. The two edges must differ, or the division is by zero.
float Smooth(float e0, float e1, float x) {
    const float t = eng::Clamp01((x - e0) / (e1 - e0));
    return t * t * (3.0f - 2.0f * t);
}

struct Joint {
    int parent;
    int child;
    eng::Vec3 at;
    eng::Vec3 axis;
    float width;    // m over which the weight passes from parent to child
    float lateral;  // m; beyond this distance from the child's line the joint does not apply (0: always)
};

// The order of the list counts. Weigh applies the joints one after another, and each one divides
// what the joint before gave to its child: upper arm to forearm, forearm to hand, hand to the
// first finger bone and so on outward.
std::vector<Joint> Joints(const CharacterRig& rig) {
    std::vector<Joint> joints;
    for (int side = 0; side < 2; ++side) {
        const bool left = side == 0;
        const HandAxes& h = rig.hands[static_cast<size_t>(side)];
        const Bone upper = left ? Bone::UpperArmL : Bone::UpperArmR;
        const Bone fore = left ? Bone::ForearmL : Bone::ForearmR;
        const Bone hand = left ? Bone::HandL : Bone::HandR;
        const Bone thigh = left ? Bone::ThighL : Bone::ThighR;
        const Bone shin = left ? Bone::ShinL : Bone::ShinR;
        const Bone foot = left ? Bone::FootL : Bone::FootR;
        const eng::Vec3 shinDir = eng::Normalized(rig.Rest(foot).position - rig.Rest(shin).position);
        joints.push_back(
            {static_cast<int>(upper), static_cast<int>(fore), rig.Rest(fore).position, h.along, 0.03f, 0.0f});
        joints.push_back(
            {static_cast<int>(fore), static_cast<int>(hand), rig.Rest(hand).position, h.along, 0.012f, 0.0f});
        joints.push_back(
            {static_cast<int>(thigh), static_cast<int>(shin), rig.Rest(shin).position, shinDir, 0.035f, 0.0f});
        joints.push_back(
            {static_cast<int>(shin), static_cast<int>(foot), rig.Rest(foot).position, shinDir, 0.015f, 0.0f});
        for (int finger = 0; finger < 5; ++finger) {
            int parent = static_cast<int>(hand);
            for (int seg = 1; seg <= 3; ++seg) {
                // Finger bones are numbered after the game bones, so k_BoneCount is taken off to
                // index rig.fingers.
                const int skin = rig.FingerBone(left, finger, seg);
                const RigFinger& bone = rig.fingers[static_cast<size_t>(skin - k_BoneCount)];
                // The first joints of all five fingers share the hand as parent. Without this
                // limit a point on one finger would also lie past its neighbours' joints and hand
                // its weight to them.
                const float lateral = bone.radius * (seg > 1 ? 1.9f : (finger == 0 ? 2.4f : 1.7f));
                joints.push_back({parent, skin, bone.rest.position, bone.rest.rotation * eng::k_Up,
                                  seg == 1 ? 0.006f : 0.004f, lateral});
                parent = skin;
            }
        }
    }
    return joints;
}

}  // namespace

// Adds to the weights already there and shares amount linearly between the two twist bones on
// either side of the point. The twist bones of one bone must have consecutive indices, since only
// the first is looked up.
void TwistShares(const CharacterRig& rig, Bone bone, eng::Vec3 p, std::vector<float>& weights, float amount) {
    const int first = rig.TwistBone(bone, 0);
    int count = 0;
    while (rig.TwistBone(bone, count) >= 0) ++count;
    if (first < 0 || count < 2) {
        weights[static_cast<size_t>(bone)] += amount;
        return;
    }
    const eng::Vec3 local = rig.Rest(bone).Inverse().Point(p);
    // With three twist bones and a point at 0.75 of the length, y is 1.5, so the second and third
    // get half each. Points beyond either end count as at that end.
    const float y = eng::Clamp01(local.y / rig.cfg.BoneLength(bone)) * static_cast<float>(count - 1);
    // At the far end y equals count - 1. Holding i at count - 2 makes f 1 there, so the write to i
    // + 1 stays on the last twist bone.
    const int i = std::min(static_cast<int>(std::floor(y)), count - 2);
    const float f = y - static_cast<float>(i);
    weights[static_cast<size_t>(first + i)] += amount * (1.0f - f);
    weights[static_cast<size_t>(first + i + 1)] += amount * f;
}

Influences Weigh(const CharacterShape& c, eng::Vec3 p) {
    const CharacterRig& rig = c.rig;
    // Scratch buffer reused from call to call, one per thread so that calls on several threads
    // don't write into the same one.
    static thread_local std::vector<float> values;
    c.field.Values(p, values);
    float lowest = 1e9f;
    for (float v : values) lowest = std::min(lowest, v);
    std::vector<float> w(static_cast<size_t>(rig.SkinBoneCount()), 0.0f);
    bool onEye = false;
    for (size_t i = 0; i < values.size(); ++i) {
        // A shape whose surface lies 6 mm farther than the nearest has an excess of 1 and gets
        // exp(-1) = 0.37 against the nearest one's 1. At the cut-off of 36 mm the share would be
        // about 0.0025.
        const float excess = (values[i] - lowest) / k_ShareWidth;
        if (excess > k_ShareReach) continue;
        w[static_cast<size_t>(c.field.prims[i].bone)] += std::exp(-excess);
        // The exact comparison holds because the lowest value minus itself is 0. The flag later
        // keeps the eyeball from moving with the lid.
        if (excess == 0.0f && c.field.prims[i].stuff == Stuff::EyeWhite) onEye = true;
    }
    float total = std::accumulate(w.begin(), w.end(), 0.0f);
    // The nearest shape has added exp(0) = 1, so the total is at least 1 as long as the field has
    // a shape.
    for (float& x : w) x /= total;

    // Only the sum of parent and child survives from the seeding; position along the axis decides
    // the split anew. At the elbow (width 0.03), a point 15 mm past the joint has t = 0.75 and
    // gives the forearm 0.84 of the sum.
    for (const Joint& j : Joints(rig)) {
        float& wp = w[static_cast<size_t>(j.parent)];
        float& wc = w[static_cast<size_t>(j.child)];
        const float sum = wp + wc;
        if (sum <= 0.0f) continue;
        const float along = eng::Dot(p - j.at, j.axis);
        if (j.lateral > 0.0f) {
            const eng::Vec3 off = (p - j.at) - j.axis * along;
            if (eng::Length(off) > j.lateral) continue;
        }
        const float s = Smooth(-j.width, j.width, along);
        wc = sum * s;
        wp = sum * (1.0f - s);
    }

    // The face bones take their share of the head.
    const int head = static_cast<int>(Bone::Head);
    if (w[static_cast<size_t>(head)] > 0.0f) {
        const eng::Vec3 q = c.HeadLocal(p);
        const int jaw = rig.FaceBone("Jaw");
        float& wh = w[static_cast<size_t>(head)];
        // The jaw: below the parting of the lips in front, rising toward the angle of the jaw.
        const float z = eng::Clamp(q.z, 0.0f, 0.085f);
        // In front, at z = 0.085, the line lies at -0.0495 and blends over 0.8 mm to each side, so
        // the lips part sharply. At z = 0 it has risen to about -0.028 and blends over 11 mm.
        const float line = -0.0495f + (0.085f - z) * 0.25f;
        const float soft = 0.0008f + 0.12f * (0.085f - z);
        const float jawShare = Smooth(line + soft, line - soft, q.y) * Smooth(-0.03f, -0.004f, q.z);
        w[static_cast<size_t>(jaw)] += wh * jawShare;
        wh *= 1.0f - jawShare;
        for (int side = 0; side < 2; ++side) {
            const float x = side == 0 ? -1.0f : 1.0f;
            const int corner = rig.FaceBone(side == 0 ? "MouthL" : "MouthR");
            const float d = eng::Length(q - eng::Vec3(x * 0.024f, -0.0495f, 0.09f));
            const float share = 0.85f * Smooth(0.016f, 0.005f, d);
            float& wj = w[static_cast<size_t>(jaw)];
            // The corner takes from the head and the jaw alike, so the jaw must have its share
            // first. At most 0.85 is taken, which leaves the corner partly tied to both.
            w[static_cast<size_t>(corner)] += (wh + wj) * share;
            wh *= 1.0f - share;
            wj *= 1.0f - share;

            const int lid = rig.FaceBone(side == 0 ? "LidL" : "LidR");
            const eng::Vec3 e = q - eng::Vec3(x * k_EyeSide, k_EyeHeight, k_EyeDepth);
            const float r = eng::Length(e);
            if (!onEye && r > 1e-6f) {
                const eng::Vec3 u = e / r;
                // The lid is a piece of shell on the upper front around the eye's centre: full
                // between 13.8 and 18 mm, gone below 12.8 and above 27 mm.
                const float lidShare = Smooth(0.1f, 0.4f, u.y) * Smooth(-0.1f, 0.3f, u.z) * Smooth(0.027f, 0.018f, r) *
                                       Smooth(0.0128f, 0.0138f, r);
                w[static_cast<size_t>(lid)] += wh * lidShare;
                wh *= 1.0f - lidShare;
            }
            const int brow = rig.FaceBone(side == 0 ? "BrowL" : "BrowR");
            // Dividing by the three half-axes turns the patch into a unit sphere: full share
            // inside 0.45, none from 1 outward.
            const eng::Vec3 b = (q - eng::Vec3(x * 0.03f, 0.037f, 0.078f)) / eng::Vec3(0.028f, 0.016f, 0.03f);
            const float browShare = Smooth(1.0f, 0.45f, eng::Length(b));
            w[static_cast<size_t>(brow)] += wh * browShare;
            wh *= 1.0f - browShare;
        }
    }

    // The arms' own weight moves onto their twist bones.
    for (Bone b : {Bone::UpperArmL, Bone::ForearmL, Bone::UpperArmR, Bone::ForearmR}) {
        float& x = w[static_cast<size_t>(b)];
        if (x <= 0.0f) continue;
        const float amount = x;
        // Cleared before the call, because TwistShares adds the amount back to this same entry
        // when the bone has no twist bones.
        x = 0.0f;
        TwistShares(rig, b, p, w, amount);
    }

    std::vector<int> order(w.size());
    std::iota(order.begin(), order.end(), 0);
    // Stable, so bones of equal weight stay in index order and the choice of four is repeatable.
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return w[static_cast<size_t>(a)] > w[static_cast<size_t>(b)]; });
    Influences out;
    float kept = 0.0f;
    for (int k = 0; k < 4; ++k) {
        out.bone[static_cast<size_t>(k)] = order[static_cast<size_t>(k)];
        out.weight[static_cast<size_t>(k)] = w[static_cast<size_t>(order[static_cast<size_t>(k)])];
        kept += out.weight[static_cast<size_t>(k)];
    }
    for (int k = 0; k < 4; ++k) {
        float& x = out.weight[static_cast<size_t>(k)];
        x = kept > 0.0f ? x / kept : (k == 0 ? 1.0f : 0.0f);
        if (x < 1e-4f) {
            x = 0.0f;
            out.bone[static_cast<size_t>(k)] = 0;
        }
    }
    // Dropping the tiny weights above has lowered the sum slightly, so it is scaled to 1 once
    // more.
    float sum = 0.0f;
    for (float x : out.weight) sum += x;
    for (float& x : out.weight) x /= sum;
    return out;
}

}  // namespace qm::chargen

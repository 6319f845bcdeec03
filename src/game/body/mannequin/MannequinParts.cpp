// The procedural mannequin: lathed trunk and limb segments, ellipsoid head, feet and palms, joint
// spheres and finger chains of tapered capsules, all shaped by the avatar's proportions.

#include <fmt/format.h>

#include <cfloat>

#include "engine/math/Scalar.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "engine/scene/GameObject.h"
#include "game/body/mannequin/Mannequin.h"
#include "game/body/mannequin/MannequinShape.h"
#include "game/body/mesh/MannequinMesh.h"

namespace qm {

using eng::Vec3;

namespace {

constexpr int k_SphereBands = 12, k_SphereSectors = 20;
constexpr float k_PhalanxTaper = 0.9f;  // each phalanx 90 percent of the one before

// One row of the finger table. Lengths and curls run from the palm outwards, and BuildHand moves
// the root into the hand bone's space for its side.
struct FingerRow {
    Vec3 root;  // before the hand offset and mirroring
    std::array<float, 3> lengths;
    float radius;
    std::array<float, 3> maxCurl;  // degrees
};

// Index, middle, ring and little finger, then the thumb.
constexpr std::array<FingerRow, 5> k_Fingers{{
    {{0.034f, -0.027f, 0.028f}, {0.04f, 0.025f, 0.021f}, 0.0094f, {80.0f, 100.0f, 70.0f}},
    {{0.034f, -0.027f, 0.008f}, {0.044f, 0.028f, 0.022f}, 0.0098f, {80.0f, 100.0f, 70.0f}},
    {{0.034f, -0.027f, -0.012f}, {0.041f, 0.026f, 0.021f}, 0.0092f, {80.0f, 100.0f, 70.0f}},
    {{0.031f, -0.022f, -0.031f}, {0.033f, 0.02f, 0.018f}, 0.0082f, {80.0f, 100.0f, 70.0f}},
    {{0.022f, 0.016f, 0.036f}, {0.032f, 0.029f, 0.025f}, 0.0108f, {35.0f, 55.0f, 45.0f}},
}};

}  // namespace

std::shared_ptr<eng::Mesh> Mannequin::Cached(const std::string& key,
                                             const std::function<std::shared_ptr<eng::Mesh>()>& make) {
    // The reference stays good while make runs, because map entries do not move when others are
    // added. On a hit make is not called, so the key must tell apart all meshes that differ in
    // shape; a null result is tried again next time.
    std::shared_ptr<eng::Mesh>& slot = s_MeshCache[key];
    if (!slot) slot = make();
    return slot;
}

std::shared_ptr<eng::Mesh> Mannequin::CachedMesh(const std::string& key) {
    // Uses find because indexing would leave an empty entry behind for an unknown key.
    const auto found = s_MeshCache.find(key);
    return found == s_MeshCache.end() ? nullptr : found->second;
}

// Bodies already wearing the mesh keep it through their own shared pointers; only later requests
// make a new one.
void Mannequin::ForgetCachedMesh(const std::string& key) { s_MeshCache.erase(key); }

std::shared_ptr<eng::Mesh> Mannequin::Sphere(const std::string& name, float r) {
    // Keyed on the radius alone: spheres of one size share the first mesh made, whatever its name.
    return Cached(MannequinShape::SphereKey(r),
                  [&] { return MannequinMesh::Ellipsoid(name, Vec3(0.0f), Vec3(r), k_SphereBands, k_SphereSectors); });
}

// Adds one renderer and records it in the lists that Teardown, ApplyState and the owner's view
// work from. The mesh must not be null, as its submeshes are counted to choose the materials.
eng::MeshRenderer& Mannequin::NewPart(Bone b, const std::string& name, std::shared_ptr<eng::Mesh> mesh,
                                      bool ownerHidden, eng::Transform* parent) {
    // A given parent decides only where the object hangs. The part is still recorded under b, and
    // that is the bone cuts look at.
    eng::Transform* at = parent ? parent : B(b);
    // A body whose avatar lacks this bone keeps the part under itself rather than loose in the world.
    if (!at) at = &GetTransform();
    eng::GameObject& object = eng::GameObject::Create(name, at);
    object.SetLayer(Object().Layer());
    auto& filter = object.AddComponent<eng::MeshFilter>(mesh);
    auto& renderer = object.AddComponent<eng::MeshRenderer>();
    renderer.SetMaterials(MaterialsFor(*mesh));
    m_Skin.emplace_back(renderer);
    if (ownerHidden) m_OwnerHidden.emplace_back(renderer);
    Part part;
    part.bone = b;
    part.filter = filter;
    part.renderer = renderer;
    // ApplyState returns to this mesh when a cut is undone, so it must stay the uncut one.
    part.intact = std::move(mesh);
    m_Parts.push_back(std::move(part));
    return renderer;
}

void Mannequin::Seg(Bone b, const std::string& name, const SegmentProfile& profile, bool ownerHidden) {
    // Name and profile form the key, so mannequins of equal proportions share a segment.
    auto mesh = Cached(MannequinShape::SegmentKey(name, profile),
                       [&] { return MannequinMesh::Segment(name, profile, std::nullopt, false, k_BoneFraction); });
    NewPart(b, name, std::move(mesh), ownerHidden);
    // Must directly follow NewPart, since it writes to the part just added. Having a profile is
    // what lets ApplyState give this part a stump; parts without one are shown whole or hidden.
    m_Parts.back().profile = profile;
    // An index rather than a pointer, because m_Parts may move its elements as it grows.
    m_Segments[b] = m_Parts.size() - 1;
}

// Neck and head are the only parts marked as hidden from their owner. Each limb bone gets a joint
// sphere at its origin and a lathed segment as separate parts, so a cut replaces the segment while
// the sphere stays.
void Mannequin::BuildProcedural(const AvatarConfig& cfg) {
    Seg(Bone::Pelvis, "Pelvis", MannequinShape::Pelvis(), false);
    Seg(Bone::Chest, "Chest", MannequinShape::Chest(), false);
    Seg(Bone::Neck, "Neck", MannequinShape::Neck(cfg), true);

    // The head's ellipsoids are made for each body.
    for (const MannequinShape::Blob& blob : MannequinShape::HeadBlobs()) {
        NewPart(Bone::Head, blob.part,
                MannequinMesh::Ellipsoid(blob.mesh, blob.centre, blob.radii, blob.bands, blob.sectors), true);
    }

    // Side 0 is left, matching the slot SetHandPose picks in m_Hands; sx mirrors the hand across
    // x.
    for (int side = 0; side < 2; ++side) {
        const bool left = side == 0;
        const float sx = left ? -1.0f : 1.0f;
        const Bone upper = left ? Bone::UpperArmL : Bone::UpperArmR;
        const Bone fore = left ? Bone::ForearmL : Bone::ForearmR;
        const Bone hand = left ? Bone::HandL : Bone::HandR;
        const Bone thigh = left ? Bone::ThighL : Bone::ThighR;
        const Bone shin = left ? Bone::ShinL : Bone::ShinR;
        const Bone foot = left ? Bone::FootL : Bone::FootR;
        NewPart(upper, "Shoulder", Sphere("Shoulder", MannequinShape::k_ShoulderRadius), false);
        Seg(upper, "UpperArm", MannequinShape::UpperArm(cfg), false);
        NewPart(fore, "Elbow", Sphere("Elbow", MannequinShape::k_ElbowRadius), false);
        Seg(fore, "Forearm", MannequinShape::Forearm(cfg), false);
        BuildHand(hand, sx, side, cfg);
        NewPart(thigh, "Hip", Sphere("Hip", MannequinShape::k_HipRadius), false);
        Seg(thigh, "Thigh", MannequinShape::Thigh(cfg), false);
        NewPart(shin, "Knee", Sphere("Knee", MannequinShape::k_KneeRadius), false);
        Seg(shin, "Shin", MannequinShape::Shin(cfg), false);
        NewPart(foot, "Ankle", Sphere("Ankle", MannequinShape::k_AnkleRadius), false);
        // Made afresh for each foot, outside the cache, from the same unmirrored blobs.
        for (const MannequinShape::Blob& blob : MannequinShape::FootBlobs()) {
            NewPart(foot, blob.part,
                    MannequinMesh::Ellipsoid(blob.mesh, blob.centre, blob.radii, blob.bands, blob.sectors), false);
        }
    }
}

void Mannequin::BuildHand(Bone handBone, float sx, int handIndex, const AvatarConfig& cfg) {
    const Vec3 w = MannequinShape::HandOffset(cfg, sx);
    // Takes a point of the shared hand layout to this hand, applying the offset w and the side.
    const auto P = [&](Vec3 p) { return MannequinShape::HandPoint(p, w, sx); };

    NewPart(handBone, "Wrist", Sphere("Wrist", MannequinShape::k_WristRadius), false);
    auto palm = Cached(MannequinShape::PalmKey(sx), [] {
        return MannequinMesh::Ellipsoid("Palm", Vec3(0.0f), MannequinShape::k_PalmRadii, 10, 16);
    });
    // The mesh is centred on zero, so the palm's place comes from its transform alone.
    NewPart(handBone, "Palm", std::move(palm), false).GetTransform().SetLocalPosition(P({0.031f, 0.012f, -0.002f}));
    auto heel = Cached(MannequinShape::PalmHeelKey(sx), [] {
        return MannequinMesh::Ellipsoid("PalmHeel", Vec3(0.0f), MannequinShape::k_PalmHeelRadii, 8, 12);
    });
    NewPart(handBone, "PalmHeel", std::move(heel), false).GetTransform().SetLocalPosition(P({0.026f, 0.04f, -0.012f}));

    eng::Transform* hand = B(handBone);
    // The same fallback as in NewPart, so the fingers land beside the palm when the bone is
    // missing.
    if (!hand) hand = &GetTransform();
    HandRig rig;
    rig.side = sx;
    // Open fingers point down the hand bone's -y with a slight lean in x: about (-0.148, -0.989,
    // 0) on the right, with x reversed on the left.
    const Vec3 open = eng::Normalized(Vec3(-0.15f * sx, -1.0f, 0.0f));
    const Vec3 wrap{0.0f, 0.0f, 1.0f};
    const Vec3 thumbOpen = eng::Normalized(Vec3(-0.35f * sx, -0.7f, 0.62f));
    const Vec3 thumbWrap = eng::Normalized(Vec3(0.25f * sx, -0.15f, 1.0f));
    for (size_t i = 0; i < k_Fingers.size(); ++i) {
        const FingerRow& row = k_Fingers[i];
        // The thumb is the last row of the table. SetHandPose finds it by its flag, but finds the
        // index finger by its position at 0.
        const bool thumb = i == 4;
        const std::string name = thumb ? std::string("Thumb") : fmt::format("Finger{}", i);
        rig.fingers.push_back(MakeFinger(handBone, *hand, name, P(row.root), thumb ? thumbOpen : open,
                                         thumb ? thumbWrap : wrap, row.lengths, row.radius, thumb, row.maxCurl));
    }
    // The slot is replaced whole, so the smoothed curls start again from zero.
    m_Hands[static_cast<size_t>(handIndex)] = std::move(rig);
}

Finger Mannequin::MakeFinger(Bone handBone, eng::Transform& hand, const std::string& name, Vec3 root, Vec3 open,
                             Vec3 wrapAxis, const std::array<float, 3>& lengths, float radius, bool thumb,
                             const std::array<float, 3>& maxCurl) {
    Finger finger;
    finger.thumb = thumb;
    finger.maxCurl.assign(maxCurl.begin(), maxCurl.end());
    // The finger extends along the joint's +y (open) and bends about its +z.
    Vec3 forward = wrapAxis;
    if (eng::LengthSquared(open) >= FLT_EPSILON)
        forward = forward - open * (eng::Dot(forward, open) / eng::LengthSquared(open));
    const float length = eng::Length(forward);
    // An axis parallel to the finger leaves almost nothing here, so zero is used rather than
    // dividing by a tiny length.
    forward = length > 1e-5f ? forward / length : Vec3(0.0f);
    const eng::Quat rest = eng::LookRotation(forward, open);

    eng::Transform* parent = &hand;
    for (size_t i = 0; i < lengths.size(); ++i) {
        eng::GameObject& joint = eng::GameObject::Create(fmt::format("{}_{}", name, i), parent);
        joint.SetLayer(Object().Layer());
        // Each later joint sits at the end of the phalanx before it: on the index finger, joint 1
        // is 0.04 m along joint 0 and joint 2 is 0.025 m along joint 1.
        joint.GetTransform().SetLocalPosition(i == 0 ? root : Vec3(0.0f, lengths[i - 1], 0.0f));
        // Only the first joint carries the rest rotation. SetHandPose depends on this, as it
        // overwrites the later joints with the bend alone.
        joint.GetTransform().SetLocalRotation(i == 0 ? rest : eng::Quat::Identity());
        finger.joints.emplace_back(joint);
        // The far radius of one phalanx equals the near radius of the next, so the chain has no
        // steps: the index finger starts at 0.0094 m, then 0.00846, then about 0.0076.
        const float r0 = radius * std::pow(k_PhalanxTaper, static_cast<float>(i));
        const float r1 = r0 * k_PhalanxTaper;
        // Length and near radius are enough for the key, because r1 follows from r0. Matching
        // phalanges of both hands therefore share a mesh.
        auto mesh = Cached(MannequinShape::PhalanxKey(lengths[i], r0),
                           [&] { return MannequinMesh::Capsule("Phalanx", lengths[i], r0, r1); });
        // Hangs on the joint so that it follows the curl, but counts as part of the hand bone so
        // that a cut hand takes its fingers along.
        NewPart(handBone, "Phalanx", std::move(mesh), false, &joint.GetTransform());
        // Nesting the joints makes the curls add up towards the tip.
        parent = &joint.GetTransform();
    }
    return finger;
}

}  // namespace qm

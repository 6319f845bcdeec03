#pragma once
// Where a body's hit volumes can be over a stretch of rewound time, bounded from the tracked points
// of its stored poses alone (head, hands, pelvis and feet) and the avatar's proportions, without
// solving a pose. A blade whose swept bound stays clear of it cannot come near any volume, so the
// sweeps of that body can be passed over whole.
//
// The bound follows where the body solver can put each bone: the head, the neck's base and the
// wrists are carried by the tracked head and hands, the chest lies on the spine between pelvis and
// neck, a shoulder sits off the neck in the chest's frame (or anywhere at its distance when that
// frame turns too much over the window), a hip is a fixed distance from the pelvis, and the elbow or
// knee of a two-bone limb lies within the shorter bone's length of the straight line from the
// limb's root to where it ends, and within the height of the bones' triangle once root and end
// stay far enough apart. Every volume gets two capsules, each holding its centre at every
// pose the window blends, padded by its bounding radius and a rounding margin.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/math/Vector.h"
#include "game/net/SnapshotBuffer.h"
#include "game/net/records/PoseSnapshot.h"

namespace qm {

struct AnatomyConfig;
struct AvatarConfig;
struct VolumeRotations;

class BodyReach {
public:
    static constexpr size_t k_MaxVolumes = 64;  // a larger anatomy is never bounded

    // The bound of one body over one window of time: for each volume two capsules, each holding
    // the volume's bounding sphere, so that the sphere lies where they overlap.
    struct Window {
        bool known = false;
        double from = 0.0;  // s, the window bounded
        double to = 0.0;
        size_t count = 0;  // volumes
        eng::Vec3 center;  // a sphere holding every volume
        float radius = 0.0f;
        // Capsule 2i and 2i + 1 hold volume i: a segment and the pad about it.
        std::array<eng::Vec3, 2 * k_MaxVolumes> a{};
        std::array<eng::Vec3, 2 * k_MaxVolumes> b{};
        std::array<float, 2 * k_MaxVolumes> pad{};
        // The volumes in the order Clear tries them: those that most often come near a blade first,
        // so that a body in reach is told so after few of them.
        std::array<uint8_t, k_MaxVolumes> order{};

        // True only when the window is known and every hit volume's bounding sphere is surely
        // further than `reach` from the segment p-q at every time of it.
        bool Clear(eng::Vec3 p, eng::Vec3 q, float reach) const;
    };

    BodyReach() = default;
    // `rotations` made from the same anatomy.
    BodyReach(const AvatarConfig& avatar, const AnatomyConfig& anatomy, const VolumeRotations& rotations);

    // Bounds the body of every pose that body.Sample gives with `maxExtrapolation` at a time in
    // t0..t1, standing and uncut. False, with an unknown window, when it cannot: no stored pose, a
    // value that is not finite or lies far out, a rotation off unit length.
    bool Bound(const SnapshotBuffer<PoseSnapshot>& body, double t0, double t1, float maxExtrapolation,
               Window& out) const;

private:
    enum class Part : uint8_t { Head, Neck, Chest, Pelvis, Hand, UpperArm, Forearm, Thigh, Shin, Foot };
    // Which tracked point carries a point rigidly with its rotation.
    enum class Track : uint8_t { Head, Left, Right };
    struct Carried {
        Track track = Track::Head;
        eng::Vec3 offset;  // in the tracked point's frame
    };
    struct Volume {
        Part part = Part::Pelvis;
        bool left = false;
        int carried = -1;     // head and hand volumes: their centre's carried point
        eng::Vec3 center;     // in its bone's frame
        float radius = 0.0f;  // bounding, m
        // What the window's bound adds about its anchors, worked out once: the centre's distance
        // from its bone's root and across the bone, its pad about the limb's line (a fixed part and
        // a share of how far the middle joint stands off it), and (lower limb bones) its distance
        // from the limb's end.
        float offset = 0.0f;
        float across = 0.0f;
        float line = 0.0f;
        float bendShare = 0.0f;
        float end = 0.0f;
    };
    static constexpr size_t k_MaxCarried = k_MaxVolumes + 3;

    std::vector<Volume> m_Volumes;     // empty when the anatomy cannot be bounded
    std::vector<uint8_t> m_Order;      // of m_Volumes, for Window::order
    std::vector<Carried> m_Carried;    // the neck's base, the two wrists, then the volume centres
    float m_NeckLength = 0.0f;         // m
    float m_ChestFraction = 0.0f;      // of the way from pelvis to neck
    float m_Shoulder = 0.0f;           // m, shoulder from the neck's base
    float m_ShoulderHalfWidth = 0.0f;  // m, the same across the chest
    float m_ShoulderDrop = 0.0f;       // m, and down the spine
    float m_Hip = 0.0f;                // m, hip from the pelvis
    float m_UpperArm = 0.0f;           // m, the limbs' bones
    float m_Forearm = 0.0f;
    float m_Thigh = 0.0f;
    float m_Shin = 0.0f;
};

}  // namespace qm

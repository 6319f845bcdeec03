#include "game/combat/BodyReach.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/math/Rotation.h"
#include "engine/math/Scalar.h"
#include "game/body/pose/BodySolver.h"
#include "game/body/pose/TwoBoneIK.h"
#include "game/combat/BodyVolumes.h"
#include "game/config/AnatomyConfig.h"
#include "game/config/AvatarConfig.h"
#include "game/core/Geometry.h"

namespace qm {

namespace {
// m added to every pad: far above the rounding of the solver, the blends and the distances, so
// that only sure misses are skipped.
constexpr float k_RoundingSlack = 0.01f;
// How far from unit length a stored rotation may be; the pads hold for rotations this close.
constexpr float k_UnitSlack = 1e-3f;
// m; a body further out than this from the origin is never bounded, so the rounding of its
// coordinates stays far below the slack.
constexpr float k_FarOut = 1000.0f;
// rad; a pose run on past the newest along a turn longer than this is not bounded, so that the
// turn's chord stays a fair measure of its arc.
constexpr float k_MaxRunTurn = 1.0f;
// m; a spine or neck shorter than this takes another direction in the solver.
constexpr float k_MinAxis = 1e-3f;
// degrees; the same for the torso's heading, so that its blend stays the short way round
constexpr float k_MaxRunYaw = 90.0f;
// Below this share of its length, what the spine's direction may be off by, and above this sine of
// the angle between the spine and the heading, the chest's frame is known well enough to place the
// shoulders by it.
constexpr float k_MaxSpineDoubt = 0.5f;
constexpr float k_MinHeadingSine = 0.2f;
// m closer than the least root-to-end distance that a limb's bend is worked out for
constexpr float k_JointSlack = 1e-3f;

// An axis-aligned box of points, read as a sphere.
struct Box {
    eng::Vec3 lo{std::numeric_limits<float>::max()};
    eng::Vec3 hi{-std::numeric_limits<float>::max()};
    void Add(eng::Vec3 p) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    eng::Vec3 Center() const { return (lo + hi) * 0.5f; }
    float Radius() const { return eng::Length(hi - lo) * 0.5f; }
};

struct Sphere {
    eng::Vec3 c;
    float r = 0.0f;
};

bool Near(eng::Vec3 p) {
    // Written so that a value that is not a number fails.
    return std::fabs(p.x) < k_FarOut && std::fabs(p.y) < k_FarOut && std::fabs(p.z) < k_FarOut;
}

float NormSq(const eng::Quat& q) { return q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w; }

bool Unit(const eng::Quat& q) { return std::fabs(NormSq(q) - 1.0f) < k_UnitSlack; }

// rad between two rotations, the short way round, as a blend between them turns.
float Turn(const eng::Quat& a, const eng::Quat& b) {
    const float d = std::fabs(eng::Dot(a, b)) / std::sqrt(NormSq(a) * NormSq(b));
    return 2.0f * std::acos(std::min(1.0f, d));
}

float Across(eng::Vec3 c) { return std::sqrt(c.x * c.x + c.z * c.z); }

// The pad that holds a limb bone's volume centre, `c` in the bone's frame, near the straight line
// from the limb's root to its end: a fixed part, and a share of how far the middle joint stands off
// that line. The upper bone is rooted at the limb's root, the lower at the middle joint, and each
// bone's +y runs toward the next joint, `length` away. The root and end lie on the line.
struct LimbPad {
    float fixed = 0.0f;  // m
    float bendShare = 0.0f;
};

LimbPad LimbPadOf(eng::Vec3 c, float length, bool upper) {
    const float across = Across(c);
    const float y = c.y;
    if (!(length > 0.0f)) return LimbPad{std::fabs(y) + across, 1.0f};
    const float share = y / length;  // of the way along the bone
    if (upper) {
        if (share >= 0.0f && share <= 1.0f) return LimbPad{across, share};
        return LimbPad{std::fabs(y) + across, 0.0f};
    }
    if (share > 1.0f) return LimbPad{y - length + across, 0.0f};  // beyond the limb's end
    if (share >= 0.0f) return LimbPad{across, 1.0f - share};
    return LimbPad{std::fabs(y) + across, 1.0f};  // behind the middle joint
}

// m the middle joint of a two-bone limb (bones `upper` and `lower` long) can stand off the line from
// its root to its end, when the root and target stay at least `apart` from each other. It always
// lies within the shorter bone's length of the line. Once the two stay far enough apart that the
// solver neither folds the limb up to its shortest nor has the joint's foot fall outside the line,
// the joint sits at the height of the triangle of the two bones and the root-to-end distance, which
// only shrinks as that distance grows.
float MiddleOffset(float apart, float upper, float lower) {
    const float bend = std::min(upper, lower);
    const float shortest = std::fabs(upper - lower) + twobone::k_ReachMargin;
    const float longest = upper + lower - twobone::k_ReachMargin;
    // Taken a little closer than the least distance, for the rounding of the solver's own.
    const float d = std::min(apart, longest) - k_JointSlack;
    const float ease = upper * upper - lower * lower;
    if (!(apart >= shortest + k_JointSlack) || !(d > 0.0f) || !(d * d >= std::fabs(ease))) return bend;
    const float foot = (ease + d * d) / (2.0f * d);  // the joint's distance along the line
    return std::min(bend, std::sqrt(std::max(0.0f, upper * upper - foot * foot)));
}
}  // namespace

BodyReach::BodyReach(const AvatarConfig& avatar, const AnatomyConfig& anatomy, const VolumeRotations& rotations) {
    const size_t count = anatomy.volumes.size();
    // The limbs' bounds take each bone to have a length.
    const bool lengths = avatar.upperArmLength > 0.0f && avatar.forearmLength > 0.0f && avatar.thighLength > 0.0f &&
                         avatar.shinLength > 0.0f && avatar.neckLength >= 0.0f && std::isfinite(avatar.chestFraction);
    if (count > k_MaxVolumes || rotations.regionShapes.size() < count || !lengths) return;

    m_NeckLength = avatar.neckLength;
    m_ChestFraction = eng::Clamp01(avatar.chestFraction);
    m_Shoulder = eng::Length(eng::Vec3(avatar.shoulderHalfWidth, avatar.shoulderDrop, 0.0f));
    m_ShoulderHalfWidth = avatar.shoulderHalfWidth;
    m_ShoulderDrop = avatar.shoulderDrop;
    m_Hip = eng::Length(eng::Vec3(avatar.hipHalfWidth, avatar.hipDrop, 0.0f));
    m_UpperArm = avatar.upperArmLength;
    m_Forearm = avatar.forearmLength;
    m_Thigh = avatar.thighLength;
    m_Shin = avatar.shinLength;

    // The wrist sits off the controller, mirrored for the left hand.
    const eng::Vec3 wristR = avatar.wristOffset;
    const eng::Vec3 wristL(-wristR.x, wristR.y, wristR.z);
    m_Carried.reserve(k_MaxCarried);
    m_Carried.push_back(Carried{Track::Head, avatar.eyeToNeckTop});
    m_Carried.push_back(Carried{Track::Left, wristL});
    m_Carried.push_back(Carried{Track::Right, wristR});

    m_Volumes.resize(count);
    for (size_t i = 0; i < count; ++i) {
        const HitVolumeDef& def = anatomy.volumes[i];
        Volume& v = m_Volumes[i];
        v.center = def.shape.center;
        v.radius = rotations.regionShapes[i].boundRadius;
        const Bone bone = def.bone;
        v.left = bone == Bone::UpperArmL || bone == Bone::ForearmL || bone == Bone::HandL || bone == Bone::ThighL ||
                 bone == Bone::ShinL || bone == Bone::FootL;
        switch (bone) {
            case Bone::Head:
                // The head bone hangs off the eyes with the head's rotation, and the volume off it.
                v.part = Part::Head;
                v.carried = static_cast<int>(m_Carried.size());
                m_Carried.push_back(Carried{Track::Head, avatar.eyeToHeadCenter + v.center});
                break;
            case Bone::HandL:
            case Bone::HandR:
                // The hand bone is at the wrist with the controller's rotation.
                v.part = Part::Hand;
                v.carried = static_cast<int>(m_Carried.size());
                m_Carried.push_back(
                    Carried{v.left ? Track::Left : Track::Right, (v.left ? wristL : wristR) + v.center});
                break;
            case Bone::Neck:
                v.part = Part::Neck;
                break;
            case Bone::Chest:
                v.part = Part::Chest;
                break;
            case Bone::Pelvis:
                v.part = Part::Pelvis;
                break;
            case Bone::UpperArmL:
            case Bone::UpperArmR:
                v.part = Part::UpperArm;
                break;
            case Bone::ForearmL:
            case Bone::ForearmR:
                v.part = Part::Forearm;
                break;
            case Bone::ThighL:
            case Bone::ThighR:
                v.part = Part::Thigh;
                break;
            case Bone::ShinL:
            case Bone::ShinR:
                v.part = Part::Shin;
                break;
            case Bone::FootL:
            case Bone::FootR:
                v.part = Part::Foot;
                break;
            default:
                m_Volumes.clear();
                return;
        }
        const eng::Vec3 c = v.center;
        v.offset = eng::Length(c);
        v.across = Across(c);
        switch (v.part) {
            case Part::UpperArm:
            case Part::Thigh:
            case Part::Forearm:
            case Part::Shin: {
                const bool upper = v.part == Part::UpperArm || v.part == Part::Thigh;
                const bool arm = v.part == Part::UpperArm || v.part == Part::Forearm;
                const float length = arm ? (upper ? m_UpperArm : m_Forearm) : (upper ? m_Thigh : m_Shin);
                const LimbPad pad = LimbPadOf(c, length, upper);
                v.line = pad.fixed;
                v.bendShare = pad.bendShare;
                if (!upper) v.end = std::fabs(length - c.y) + v.across;
                break;
            }
            case Part::Foot:
                v.line = v.offset;
                break;
            default:
                break;
        }
        if (!std::isfinite(v.radius) || !Near(v.center)) {
            m_Volumes.clear();
            return;
        }
    }
    // The arms reach furthest from the body and meet blades most; the legs least.
    auto rank = [](Part part) {
        switch (part) {
            case Part::Forearm:
                return 0;
            case Part::Hand:
                return 1;
            case Part::UpperArm:
                return 2;
            case Part::Head:
                return 3;
            case Part::Neck:
                return 4;
            case Part::Chest:
                return 5;
            case Part::Pelvis:
                return 6;
            default:
                return 7;
        }
    };
    m_Order.resize(count);
    for (size_t i = 0; i < count; ++i) m_Order[i] = static_cast<uint8_t>(i);
    std::stable_sort(m_Order.begin(), m_Order.end(),
                     [&](uint8_t x, uint8_t y) { return rank(m_Volumes[x].part) < rank(m_Volumes[y].part); });
}

bool BodyReach::Bound(const SnapshotBuffer<PoseSnapshot>& body, double t0, double t1, float maxExtrapolation,
                      Window& out) const {
    out.known = false;
    out.from = t0;
    out.to = t1;
    const int count = body.Count();
    if (m_Volumes.empty() || count == 0 || !(t0 <= t1)) return false;

    // The stored poses that the samples of the window blend: the oldest before the span, the two
    // on either side inside it, and past the newest the run along the last step.
    const double oldest = body.Item(0).time;
    const double latest = body.Item(count - 1).time;
    int first = 0;
    int last = 0;
    if (count > 1) {
        first = t0 <= oldest ? 0 : std::min(body.FirstIndexAfter(t0), count) - 1;
        last = t1 >= latest ? count - 1 : t1 <= oldest ? 0 : body.FirstIndexAfter(t1);
    }
    const bool runs = count > 1 && t1 > latest;

    // Each pose of the window is a blend of two neighbouring poses of this chain: positions along a
    // straight line, rotations along the short arc between. A point carried at an offset by a
    // tracked point then lies in the hull of the four ways of putting either pose's offset on
    // either pose's position, or off it by at most the arc's bulge.
    Box pelvis;
    Box footL;
    Box footR;
    std::array<Box, k_MaxCarried> carried;
    std::array<float, 3> turns{};  // rad, the most each track's rotation turns within one blend
    // The torso's heading over the window, in degrees from the first pose's, as the blends turn it.
    const float yawFrom = body.Item(first).torsoYaw;
    float yawLow = 0.0f;
    float yawHigh = 0.0f;
    const size_t carriedCount = m_Carried.size();
    bool fine = true;
    auto track = [](const PoseSnapshot& p, Track t, eng::Vec3& pos, eng::Quat& rot) {
        pos = t == Track::Head ? p.headPos : t == Track::Left ? p.leftPos : p.rightPos;
        rot = t == Track::Head ? p.headRot : t == Track::Left ? p.leftRot : p.rightRot;
    };
    auto blend = [&](const PoseSnapshot& pa, const PoseSnapshot& pb) {
        for (const PoseSnapshot* p : {&pa, &pb}) {
            fine = fine && Near(p->headPos) && Near(p->pelvisPos) && Near(p->leftPos) && Near(p->rightPos) &&
                   Near(p->leftFoot) && Near(p->rightFoot) && Unit(p->headRot) && Unit(p->leftRot) &&
                   Unit(p->rightRot) && std::isfinite(p->torsoYaw);
            pelvis.Add(p->pelvisPos);
            footL.Add(p->leftFoot);
            footR.Add(p->rightFoot);
        }
        const float yawA = eng::DeltaAngle(yawFrom, pa.torsoYaw);
        const float yawB = yawA + eng::DeltaAngle(pa.torsoYaw, pb.torsoYaw);
        yawLow = std::min({yawLow, yawA, yawB});
        yawHigh = std::max({yawHigh, yawA, yawB});
        for (size_t t = 0; t < turns.size(); ++t) {
            eng::Vec3 pos;
            eng::Quat ra;
            eng::Quat rb;
            track(pa, static_cast<Track>(t), pos, ra);
            track(pb, static_cast<Track>(t), pos, rb);
            turns[t] = std::max(turns[t], Turn(ra, rb));
        }
        for (size_t k = 0; k < carriedCount; ++k) {
            const Carried& c = m_Carried[k];
            eng::Vec3 posA;
            eng::Vec3 posB;
            eng::Quat rotA;
            eng::Quat rotB;
            track(pa, c.track, posA, rotA);
            track(pb, c.track, posB, rotB);
            const eng::Vec3 offA = rotA * c.offset;
            const eng::Vec3 offB = rotB * c.offset;
            carried[k].Add(posA + offA);
            carried[k].Add(posA + offB);
            carried[k].Add(posB + offA);
            carried[k].Add(posB + offB);
        }
    };
    if (first == last) blend(body.Item(first), body.Item(first));
    for (int i = first; i < last; ++i) blend(body.Item(i), body.Item(i + 1));
    if (runs) {
        const PoseSnapshot prev = body.Item(count - 2);
        const PoseSnapshot newest = body.Item(count - 1);
        PoseSnapshot run;
        if (!body.Sample(t1, maxExtrapolation, run)) return false;
        // The run turns each rotation on along its last step, by that step's turn times the share.
        const double step = newest.time - prev.time;
        const double ahead = std::min(t1 - newest.time, static_cast<double>(maxExtrapolation));
        if (step > 0.0) {
            const float share = static_cast<float>(ahead / step);
            const bool gentle = Turn(prev.headRot, newest.headRot) * share < k_MaxRunTurn &&
                                Turn(prev.leftRot, newest.leftRot) * share < k_MaxRunTurn &&
                                Turn(prev.rightRot, newest.rightRot) * share < k_MaxRunTurn &&
                                std::fabs(eng::DeltaAngle(prev.torsoYaw, newest.torsoYaw)) * share < k_MaxRunYaw;
            if (!gentle) return false;
        }
        blend(newest, run);
    }
    if (!fine) return false;

    auto sphereOf = [](const Box& box, float grow) { return Sphere{box.Center(), box.Radius() + grow}; };
    auto carriedSphere = [&](size_t k) {
        const Carried& c = m_Carried[k];
        const float turn = turns[static_cast<size_t>(c.track)];
        return sphereOf(carried[k], eng::Length(c.offset) * (1.0f - std::cos(turn * 0.5f)));
    };
    Sphere neck = carriedSphere(0);
    neck.c -= eng::k_Up * m_NeckLength;
    const Sphere wristL = carriedSphere(1);
    const Sphere wristR = carriedSphere(2);
    const Sphere hips = sphereOf(pelvis, 0.0f);
    const Sphere ankleL = sphereOf(footL, 0.0f);
    const Sphere ankleR = sphereOf(footR, 0.0f);
    // The shoulders hang off the neck's base in the chest's frame, whose +y runs up the spine and
    // whose +z is the heading made square to it. Over the window the spine's direction and the
    // heading stay near their middle ones, and so does the frame: each axis moves by at most what
    // follows from how far the two can stray.
    Sphere shoulderL{neck.c, neck.r + m_Shoulder};
    Sphere shoulderR = shoulderL;
    {
        const eng::Vec3 spine = neck.c - hips.c;
        const float length = eng::Length(spine);
        const float doubt = hips.r + neck.r;
        const float yawMid = yawFrom + (yawLow + yawHigh) * 0.5f;
        const float yawHalf = (yawHigh - yawLow) * 0.5f * eng::k_DegToRad;  // rad
        if (length > k_MinAxis && doubt < k_MaxSpineDoubt * length) {
            const eng::Vec3 up = spine / length;
            const eng::Vec3 heading = eng::Euler(0.0f, yawMid, 0.0f) * eng::k_Forward;
            const float upMove = 2.0f * doubt / length;
            const float headingMove = yawHalf;  // a chord is no longer than its arc
            const eng::Vec3 square = heading - up * eng::Dot(up, heading);
            const float squareLength = eng::Length(square);
            const float squareMove = 2.0f * headingMove + 2.0f * upMove;
            if (squareLength > k_MinHeadingSine && squareMove < 0.5f * squareLength) {
                const float forwardMove = 2.0f * squareMove / squareLength;
                const float sideMove = upMove + forwardMove;
                const eng::Quat frame = BodySolver::AxisRotation(up, heading);
                const float spread =
                    neck.r + std::fabs(m_ShoulderHalfWidth) * sideMove + std::fabs(m_ShoulderDrop) * upMove;
                if (spread < shoulderL.r) {
                    shoulderL = Sphere{neck.c + frame * eng::Vec3(-m_ShoulderHalfWidth, -m_ShoulderDrop, 0.0f), spread};
                    shoulderR = Sphere{neck.c + frame * eng::Vec3(m_ShoulderHalfWidth, -m_ShoulderDrop, 0.0f), spread};
                }
            }
        }
    }
    const Sphere hipJoints{hips.c, hips.r + m_Hip};
    const float armShort = std::fabs(m_UpperArm - m_Forearm) + twobone::k_ReachMargin;
    const float legShort = std::fabs(m_Thigh - m_Shin) + twobone::k_ReachMargin;
    const float armLongest = m_UpperArm + m_Forearm - twobone::k_ReachMargin;
    const float legLongest = m_Thigh + m_Shin - twobone::k_ReachMargin;
    // How far a limb's end can fall short of its target, the target being out of reach.
    auto shortfall = [](const Sphere& root, const Sphere& target, float longest, float folded) {
        return std::max(folded, eng::Distance(root.c, target.c) + root.r + target.r - longest);
    };
    // The spine's length, for where along it the chest's volumes sit.
    const float spineGap = eng::Distance(hips.c, neck.c);
    const float spineMin = spineGap - hips.r - neck.r;
    const float spineMax = spineGap + hips.r + neck.r;

    // How far each limb's middle joint can stand off its line, from how close root and end can come.
    auto bendOf = [](const Sphere& root, const Sphere& end, float upper, float lower) {
        return MiddleOffset(eng::Distance(root.c, end.c) - root.r - end.r, upper, lower);
    };
    const float bendArmL = bendOf(shoulderL, wristL, m_UpperArm, m_Forearm);
    const float bendArmR = bendOf(shoulderR, wristR, m_UpperArm, m_Forearm);
    const float bendLegL = bendOf(hipJoints, ankleL, m_Thigh, m_Shin);
    const float bendLegR = bendOf(hipJoints, ankleR, m_Thigh, m_Shin);

    Box all;
    float widest = 0.0f;
    for (size_t i = 0; i < m_Volumes.size(); ++i) {
        const Volume& v = m_Volumes[i];
        const eng::Vec3 c = v.center;
        const float offset = v.offset;
        const float across = v.across;
        const Sphere& wrist = v.left ? wristL : wristR;
        const Sphere& ankle = v.left ? ankleL : ankleR;
        const Sphere& shoulders = v.left ? shoulderL : shoulderR;
        Sphere limbRoot = shoulders;
        Sphere limbEnd = wrist;
        float shortLimb = armShort;
        float bend = v.left ? bendArmL : bendArmR;
        if (v.part == Part::Thigh || v.part == Part::Shin || v.part == Part::Foot) {
            limbRoot = hipJoints;
            limbEnd = ankle;
            shortLimb = legShort;
            bend = v.left ? bendLegL : bendLegR;
        }
        // The straight line of the limb, from its root toward its target.
        const float lineR = std::max(limbRoot.r, limbEnd.r) + shortLimb;
        eng::Vec3 a1;
        eng::Vec3 b1;
        float r1 = 0.0f;
        eng::Vec3 a2;
        eng::Vec3 b2;
        float r2 = -1.0f;  // none
        auto sphere1 = [&](const Sphere& s, float grow) {
            a1 = s.c;
            b1 = s.c;
            r1 = s.r + grow;
        };
        auto sphere2 = [&](const Sphere& s, float grow) {
            a2 = s.c;
            b2 = s.c;
            r2 = s.r + grow;
        };
        auto line1 = [&](float grow) {
            a1 = limbRoot.c;
            b1 = limbEnd.c;
            r1 = lineR + grow + v.bendShare * bend;
        };
        switch (v.part) {
            case Part::Head:
            case Part::Hand:
                sphere1(carriedSphere(static_cast<size_t>(v.carried)), 0.0f);
                break;
            case Part::Neck:
                // The neck runs straight up from its base.
                if (m_NeckLength > k_MinAxis) {
                    sphere1(Sphere{neck.c + eng::k_Up * c.y, neck.r}, across);
                } else {
                    sphere1(neck, offset);
                }
                break;
            case Part::Chest: {
                const Sphere root{hips.c + (neck.c - hips.c) * m_ChestFraction,
                                  (1.0f - m_ChestFraction) * hips.r + m_ChestFraction * neck.r};
                sphere1(root, offset);
                // The chest's +y runs along the spine, so a centre on its axis lies on the spine
                // when its share of the way from pelvis to neck stays within 0..1.
                if (spineMin > k_MinAxis) {
                    const float near = m_ChestFraction + c.y / spineMin;
                    const float far = m_ChestFraction + c.y / spineMax;
                    if (std::min(near, far) >= 0.0f && std::max(near, far) <= 1.0f) {
                        a2 = hips.c;
                        b2 = neck.c;
                        r2 = std::max(hips.r, neck.r) + across;
                    }
                }
                break;
            }
            case Part::Pelvis:
                sphere1(hips, offset);
                break;
            case Part::UpperArm:
                line1(v.line);
                sphere2(shoulders, offset);
                break;
            case Part::Thigh:
                line1(v.line);
                sphere2(hipJoints, offset);
                break;
            case Part::Forearm:
            case Part::Shin: {
                // The lower bone runs to the limb's end, which is its target unless that is out of
                // reach.
                const float longest = v.part == Part::Forearm ? armLongest : legLongest;
                line1(v.line);
                sphere2(limbEnd, shortfall(limbRoot, limbEnd, longest, shortLimb) + v.end);
                break;
            }
            case Part::Foot:
                line1(v.line);
                sphere2(ankle, shortfall(limbRoot, limbEnd, legLongest, shortLimb) + offset);
                break;
        }
        const float grow = v.radius + k_RoundingSlack;
        out.a[2 * i] = a1;
        out.b[2 * i] = b1;
        out.pad[2 * i] = r1 + grow;
        // A volume with one bound takes it twice.
        out.a[2 * i + 1] = r2 >= 0.0f ? a2 : a1;
        out.b[2 * i + 1] = r2 >= 0.0f ? b2 : b1;
        out.pad[2 * i + 1] = (r2 >= 0.0f ? r2 : r1) + grow;
        all.Add(a1);
        all.Add(b1);
        widest = std::max(widest, r1 + grow);
    }
    out.count = m_Volumes.size();
    std::copy(m_Order.begin(), m_Order.end(), out.order.begin());
    out.center = all.Center();
    out.radius = all.Radius() + widest;
    out.known = std::isfinite(out.radius);
    return out.known;
}

bool BodyReach::Window::Clear(eng::Vec3 p, eng::Vec3 q, float reach) const {
    if (!known) return false;
    const eng::Vec3 pq = q - p;
    auto apart = [&](size_t i) {
        const eng::Vec3 ab = b[i] - a[i];
        const eng::Vec3 r = p - a[i];
        const SegmentParameters t = ClosestSegmentParameters(pq, ab, r);
        const eng::Vec3 gap = r + pq * t.s - ab * t.t;
        const float within = reach + pad[i];
        // Written so that a value that is not a number clears nothing.
        return glm::dot(gap, gap) > within * within;
    };
    // The whole body's sphere first.
    {
        const eng::Vec3 rel = center - p;
        const float lengthSq = glm::dot(pq, pq);
        const float along = lengthSq > 0.0f ? std::clamp(glm::dot(rel, pq) / lengthSq, 0.0f, 1.0f) : 0.0f;
        const eng::Vec3 gap = rel - pq * along;
        const float whole = reach + radius;
        if (glm::dot(gap, gap) > whole * whole) return true;
    }
    for (size_t k = 0; k < count; ++k) {
        const size_t i = order[k];
        if (!apart(2 * i) && !apart(2 * i + 1)) return false;
    }
    return true;
}

}  // namespace qm

// What every code path of the skinned body relies on in the two generated characters: the bind
// frames, the neck seam, a closed surface, even edges, thickness, where each bone takes over, the
// finger, twist and face bones, the submeshes and the hair. Each property is one test run over both
// characters.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <unordered_map>
#include <vector>

#include "content/characters/Characters.h"
#include "engine/math/Rotation.h"
#include "engine/render/Mesh.h"
#include "game/body/pose/BodySolver.h"
#include "game/body/skin/SkinMeshData.h"
#include "game/net/records/PoseSnapshot.h"
#include "support/MeshChecks.h"

namespace qm {
namespace {

constexpr float k_Eps = 1e-4f;

// All that the tests read of one model, worked out once from its meshes. The meshes are copied
// into parts, the body at index 0 and the head at index 1, and the tests rely on that order.
// Positions are in the space of the meshes, and Origin, Rotation and Local go between that space
// and the bones through bindWorld.
struct Character {
    BodyType type;
    std::shared_ptr<CharacterModel> model;
    SkinBoneLayout layout;
    // Inverses of the bind poses, by skin bone index: the last column is the bone's origin and the
    // upper 3x3 its rotation. The first k_BoneCount entries can be indexed by Bone.
    std::vector<eng::Mat4> bindWorld;
    std::vector<SkinPart> parts;

    explicit Character(BodyType t) : type(t), model(MakeCharacterMeshes(t)) {
        for (const FingerBone& f : model->fingers)
            layout.fingerHand.push_back(f.hand == Hand::Left ? Bone::HandL : Bone::HandR);
        for (size_t k = 0; k < model->twists.size(); ++k) {
            const auto b = static_cast<size_t>(model->twists[k].bone);
            // The count is still zero only at a bone's first twist, so twistFirst keeps the lowest
            // index. With three twists of one bone followed by three of another, the second bone
            // gets a first index of 3.
            if (layout.twistCount[b]++ == 0) layout.twistFirst[b] = static_cast<int>(k);
            layout.twistBone.push_back(model->twists[k].bone);
        }
        layout.faceCount = static_cast<int>(model->face.size());
        for (const eng::Mat4& b : model->body->BindPoses()) bindWorld.push_back(glm::inverse(b));
        for (const auto& mesh : {model->body, model->head}) {
            SkinPart p;
            p.pos = mesh->Vertices();
            p.nrm = mesh->Normals();
            p.bw = mesh->BoneWeights();
            for (int s = 0; s < mesh->SubMeshCount(); ++s) p.tris.push_back(mesh->GetSubMesh(s).indices);
            // DominantBone reads the layout, so the finger, twist and face entries above must be
            // filled in before this loop.
            for (const auto& w : p.bw) p.dom.push_back(DominantBone(w, layout));
            parts.push_back(std::move(p));
        }
    }
    eng::Vec3 Origin(Bone b) const { return eng::Vec3(bindWorld[static_cast<size_t>(b)][3]); }
    eng::Quat Rotation(Bone b) const {
        return eng::Normalized(eng::Quat(glm::quat_cast(eng::Mat3(bindWorld[static_cast<size_t>(b)]))));
    }
    // Gives a mesh-space point in the bone's own frame, where +y runs along a limb, so heights and
    // distances from the bone's axis can be read straight from the result.
    eng::Vec3 Local(Bone b, eng::Vec3 p) const {
        return eng::Vec3(glm::inverse(bindWorld[static_cast<size_t>(b)]) * eng::Vec4(p, 1.0f));
    }
    // The view keeps pointers to cfg and to this object's layout, so both must outlive it. Callers
    // also pass bind as a named vector and not as a temporary.
    SkinBodyView View(const AvatarConfig& cfg, const std::vector<eng::Mat4>& bind) const {
        SkinBodyView v;
        v.parts = parts;
        v.bind = bind;
        v.bindWorld = bindWorld;
        v.cfg = &cfg;
        v.layout = &layout;
        return v;
    }
    std::vector<test::MeshChecks::Surface> Surfaces() const {
        return {{parts[0].pos, parts[0].tris}, {parts[1].pos, parts[1].tris}};
    }
    template <class F>
    void EachVertex(F&& f) const {
        for (const SkinPart& p : parts)
            for (size_t v = 0; v < p.pos.size(); ++v) f(p, v);
    }
};

class CharacterShapeTest : public ::testing::TestWithParam<BodyType> {
protected:
    // Builds each character at its first use and keeps it for the rest of the run, because
    // generating and unpacking the meshes for every test would be slow. The tests share the
    // object, so it is handed out const and no test can disturb another.
    static const Character& Get(BodyType t) {
        static std::map<BodyType, std::unique_ptr<Character>> all;
        auto& c = all[t];
        if (!c) c = std::make_unique<Character>(t);
        return *c;
    }
    const Character& C() const { return Get(GetParam()); }
};

// The pose that the bind frames say the body stood in, solved again from scratch.
TEST_P(CharacterShapeTest, BindFramesAreTheSolvedAPoseOfTheStandardAvatar) {
    const Character& c = C();
    const AvatarConfig cfg;
    PoseSnapshot s;
    s.headRot = c.Rotation(Bone::Head);
    // The snapshot holds tracked poses and not bone positions, so each offset that the solver adds
    // is taken off here: the eye offset for the head and the wrist offset for the hands.
    s.headPos = c.Origin(Bone::Head) - s.headRot * cfg.eyeToHeadCenter;
    s.pelvisPos = c.Origin(Bone::Pelvis);
    for (Hand h : {Hand::Left, Hand::Right}) {
        const Bone hb = h == Hand::Left ? Bone::HandL : Bone::HandR;
        eng::Vec3 off = cfg.wristOffset;
        // The wrist offset is given for the right hand; the left hand uses its mirror image in x.
        if (h == Hand::Left) off.x = -off.x;
        const eng::Quat r = c.Rotation(hb);
        (h == Hand::Left ? s.leftRot : s.rightRot) = r;
        (h == Hand::Left ? s.leftPos : s.rightPos) = c.Origin(hb) - r * off;
    }
    s.leftFoot = c.Origin(Bone::FootL);
    s.rightFoot = c.Origin(Bone::FootR);
    Skeleton solved;
    BodySolver::Solve(s, cfg, solved);
    for (int b = 0; b < k_BoneCount; ++b) {
        // Every game bone must come back within a tenth of a millimetre and a twentieth of a
        // degree. A change to the solver, the default avatar or the generated bind pose that is
        // not matched in the others shows up here.
        EXPECT_LT(eng::Length(solved.bones[static_cast<size_t>(b)].position - c.Origin(static_cast<Bone>(b))), 1e-4f)
            << b;
        EXPECT_LT(eng::Angle(solved.bones[static_cast<size_t>(b)].rotation, c.Rotation(static_cast<Bone>(b))), 0.05f)
            << b;
    }
    // Facing +z, standing on the floor, arms hanging out from the body with the elbows straight.
    EXPECT_GT(eng::Dot(c.Rotation(Bone::Chest) * eng::k_Forward, eng::k_Forward), 0.999f);
    for (Bone upper : {Bone::UpperArmL, Bone::UpperArmR}) {
        // Relies on the Bone enum listing upper arm, forearm and hand one after another on each
        // side.
        const Bone fore = static_cast<Bone>(static_cast<int>(upper) + 1);
        const Bone hand = static_cast<Bone>(static_cast<int>(upper) + 2);
        const eng::Vec3 a = c.Origin(fore) - c.Origin(upper);
        const eng::Vec3 b = c.Origin(hand) - c.Origin(fore);
        // As straight as the solver makes an arm: it stops a tenth of a millimetre short of full stretch.
        EXPECT_LT(eng::AngleBetween(a, b), 3.0f);
        const float fromDown = eng::AngleBetween(a, -eng::k_Up);
        EXPECT_GT(fromDown, 25.0f);
        EXPECT_LT(fromDown, 60.0f);
    }
    // The starting value only has to be above the soles; the lowest vertex of both meshes must
    // then lie within a centimetre of y = 0.
    float lowest = 1.0f;
    c.EachVertex([&](const SkinPart& p, size_t v) { lowest = std::min(lowest, p.pos[v].y); });
    EXPECT_NEAR(lowest, 0.0f, 0.01f);
}

TEST_P(CharacterShapeTest, HeadBoneIsTheCentreOfTheHead) {
    const Character& c = C();
    eng::Vec3 lo(1e9f), hi(-1e9f);
    const SkinPart& head = c.parts[1];
    for (size_t v = 0; v < head.pos.size(); ++v) {
        // The head mesh also holds the upper half of the neck, which would pull the box downward.
        if (head.dom[v] != Bone::Head) continue;
        const eng::Vec3 q = c.Local(Bone::Head, head.pos[v]);
        // The nose and the ears stand out of the head's round; its middle is that of the skull.
        lo = glm::min(lo, q);
        hi = glm::max(hi, q);
    }
    // The middle of the bounding box and not the mean of the vertices, so that the dense vertices
    // of the face do not drag it forward.
    const eng::Vec3 mid = (lo + hi) * 0.5f;
    EXPECT_LT(std::abs(mid.x), 0.005f);
    EXPECT_LT(std::abs(mid.y), 0.02f);
    EXPECT_LT(std::abs(mid.z), 0.02f);
}

TEST_P(CharacterShapeTest, BodyAndHeadShareTheBonesAndMeetOnOneSeamAtMidNeck) {
    const Character& c = C();
    const CharacterModel& m = *c.model;
    ASSERT_TRUE(m.head);
    ASSERT_EQ(m.body->BindPoses().size(), m.head->BindPoses().size());
    // The skin's bones are the game bones, then fingers, twists and face bones, and nothing else.
    // Other tests compute skin indices from that order.
    EXPECT_EQ(m.body->BindPoses().size(), k_BoneCount + m.fingers.size() + m.twists.size() + m.face.size());
    // Compared exactly, because even a small difference between the two bind poses would move the
    // two sides of the seam apart when the bones move.
    for (size_t i = 0; i < m.body->BindPoses().size(); ++i) EXPECT_EQ(m.body->BindPoses()[i], m.head->BindPoses()[i]);

    using test::MeshChecks;
    const MeshChecks::Surface body{c.parts[0].pos, c.parts[0].tris};
    const MeshChecks::Surface head{c.parts[1].pos, c.parts[1].tris};
    // Taken alone, each mesh is open only where the other one joins it, so its open edges are the
    // neck seam.
    auto bodyOpen = MeshChecks::OpenEdges(std::span(&body, 1));
    auto headOpen = MeshChecks::OpenEdges(std::span(&head, 1));
    // Without this, two meshes with no open edges at all would agree as empty lists and the test
    // would prove nothing.
    ASSERT_GT(bodyOpen.size(), 20u);
    // The two meshes list their edges in different orders, so both lists are sorted before they
    // are compared.
    std::sort(bodyOpen.begin(), bodyOpen.end());
    std::sort(headOpen.begin(), headOpen.end());
    EXPECT_EQ(bodyOpen, headOpen);
    const AvatarConfig cfg;
    for (const auto& e : bodyOpen) {
        const eng::Vec3 p = c.Local(Bone::Neck, MeshChecks::FromKey(e.first));
        EXPECT_NEAR(p.y, cfg.neckLength * 0.5f, 2e-4f);
    }
}

TEST_P(CharacterShapeTest, TogetherTheyAreOneClosedSurfaceWithoutTJunctions) {
    const Character& c = C();
    // Both surfaces are checked in one call, so that the seam edges of the body find their
    // partners in the head. Checked singly, each mesh would report its neck ring as open.
    const auto surfaces = c.Surfaces();
    EXPECT_TRUE(test::MeshChecks::OpenEdges(surfaces).empty());
    EXPECT_EQ(test::MeshChecks::OverusedEdges(surfaces), 0) << "overused";
    EXPECT_EQ(test::MeshChecks::TJunctions(surfaces), 0);
}

TEST_P(CharacterShapeTest, EdgesAreAboutAHalfCentimetreOnTheHandsAndFaceAndOneAndAHalfElsewhere) {
    const Character& c = C();
    std::vector<float> trunk;
    for (const SkinPart& p : c.parts) {
        for (const auto& list : p.tris) {
            for (size_t k = 0; k + 2 < list.size(); k += 3) {
                // The first corner decides for the whole triangle, so a triangle across a wrist
                // can fall on either side. Hands and head are left out because their finer edges
                // would pull the median down.
                const Bone d = p.dom[list[k]];
                if (d == Bone::HandL || d == Bone::HandR || d == Bone::Head) continue;
                for (int e = 0; e < 3; ++e) {
                    // An edge between two counted triangles is entered twice, once from each side,
                    // which hardly moves the median or the percentile.
                    trunk.push_back(eng::Length(p.pos[list[k + static_cast<size_t>(e)]] -
                                                p.pos[list[k + static_cast<size_t>((e + 1) % 3)]]));
                }
            }
        }
    }
    std::sort(trunk.begin(), trunk.end());
    const float median = trunk[trunk.size() / 2];
    EXPECT_GT(median, 0.012f);
    EXPECT_LT(median, 0.019f);
    // The 99th percentile and not the maximum, so a few long edges are let through. With 20000
    // entries it reads index 19800.
    EXPECT_LT(trunk[trunk.size() * 99 / 100], 0.032f);
    // Vertices on the neck seam belong to both meshes and are counted in each.
    const size_t vertices = c.parts[0].pos.size() + c.parts[1].pos.size();
    EXPECT_GE(vertices, 8000u);
    EXPECT_LE(vertices, 12000u);
}

// Triangles near each vertex, found through a coarse grid, for short rays into the body.
class NearTriangles {
public:
    // Each triangle is filed only under the cell that holds its centroid. Ray makes up for this by
    // also searching the cells around each sample, which works while triangles are no larger than
    // about one cell of 3 cm.
    explicit NearTriangles(const Character& c) {
        for (size_t p = 0; p < c.parts.size(); ++p) {
            for (const auto& list : c.parts[p].tris) {
                for (size_t k = 0; k + 2 < list.size(); k += 3) {
                    Tri t{c.parts[p].pos[list[k]], c.parts[p].pos[list[k + 1]], c.parts[p].pos[list[k + 2]]};
                    m_Cells[Key((t.a + t.b + t.c) / 3.0f)].push_back(t);
                }
            }
        }
    }
    // Distance along the ray to the first triangle hit beyond 1 mm, up to `reach`.
    float Ray(eng::Vec3 from, eng::Vec3 dir, float reach) const {
        // Starting at `reach` means a ray that hits nothing returns exactly `reach`, so callers
        // test for a hit with a strict less-than.
        float best = reach;
        const int steps = static_cast<int>(std::ceil((reach + k_Cell) / k_Cell));
        std::set<int64_t> seen;
        for (int i = 0; i <= steps; ++i) {
            const eng::Vec3 at = from + dir * (static_cast<float>(i) * k_Cell * 0.5f);
            const int64_t centre = Key(at);
            for (int dz = -1; dz <= 1; ++dz)
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        // The cell numbers are packed as digits of base k_Span, so a step to a
                        // neighbour in x, y or z is an addition of 1, 1000 or 1000000.
                        const int64_t key = centre + dx + dy * k_Span + dz * k_Span * k_Span;
                        // Samples along the ray have many neighbour cells in common, and this
                        // keeps each cell from being searched twice.
                        if (!seen.insert(key).second) continue;
                        auto it = m_Cells.find(key);
                        if (it == m_Cells.end()) continue;
                        for (const Tri& t : it->second) {
                            const float d = Hit(from, dir, t);
                            // Rays mostly start on a vertex, so the triangles around it are hit at
                            // distance zero and must be passed over. The same condition drops
                            // misses, which are -1, and hits behind the start.
                            if (d > 0.001f && d < best) best = d;
                        }
                    }
        }
        return best;
    }

private:
    struct Tri {
        eng::Vec3 a, b, c;
    };
    static constexpr float k_Cell = 0.03f;
    static constexpr int64_t k_Span = 1000;
    static int64_t Key(eng::Vec3 p) {
        // Half the span is added so that cell numbers stay positive within 15 m of the origin on
        // each axis. At 3 cm a cell, 0.10 gives 503, 0.01 gives 500 and -0.01 gives 499; a plain
        // cast would put the last two in one cell.
        const auto f = [](float v) { return static_cast<int64_t>(std::floor(v / k_Cell)) + k_Span / 2; };
        return f(p.x) + f(p.y) * k_Span + f(p.z) * k_Span * k_Span;
    }
    // The Möller–Trumbore test: u and v are the hit's barycentric coordinates, and the result is
    // the distance in lengths of d, so d must be a unit vector for metres. The sign of det is not
    // checked, so a triangle is hit from either side, which rays going out through the far skin
    // need.
    static float Hit(eng::Vec3 o, eng::Vec3 d, const Tri& t) {
        const eng::Vec3 e1 = t.b - t.a, e2 = t.c - t.a;
        const eng::Vec3 p = glm::cross(d, e2);
        const float det = eng::Dot(e1, p);
        // A determinant near zero means the ray runs parallel to the triangle or the triangle has
        // no area, and the divisions below would blow up.
        if (std::abs(det) < 1e-12f) return -1.0f;
        const eng::Vec3 s = o - t.a;
        const float u = eng::Dot(s, p) / det;
        if (u < 0.0f || u > 1.0f) return -1.0f;
        const eng::Vec3 q = glm::cross(s, e1);
        const float v = eng::Dot(d, q) / det;
        if (v < 0.0f || u + v > 1.0f) return -1.0f;
        return eng::Dot(e2, q) / det;
    }
    std::unordered_map<int64_t, std::vector<Tri>> m_Cells;
};

TEST_P(CharacterShapeTest, ThickerThanTwoCentimetresEverywhereButHandsAndFeet) {
    const Character& c = C();
    const NearTriangles near(c);
    // Slightly more than the two centimetres of the test's name, which leaves a small margin.
    constexpr float k_Least = 0.022f;           // m
    constexpr float k_MouthHalfWidth = 0.016f;  // m, the opening's line in head space
    constexpr float k_MouthHeight = -0.0495f;
    constexpr float k_MouthDepth = 0.085f;
    constexpr float k_LipReach = 0.024f;  // m
    int thin = 0;
    int checked = 0;
    c.EachVertex([&](const SkinPart& p, size_t v) {
        const Bone d = p.dom[v];
        if (d == Bone::HandL || d == Bone::HandR || d == Bone::FootL || d == Bone::FootR) return;
        // Parted lips are thinner than that by nature: the lips around the mouth's opening are let off.
        const eng::Vec3 q = c.Local(Bone::Head, p.pos[v]);
        const float fromMouth =
            std::hypot(std::max(std::abs(q.x) - k_MouthHalfWidth, 0.0f), q.y - k_MouthHeight, q.z - k_MouthDepth);
        if (fromMouth < k_LipReach) return;
        ++checked;
        // The ray goes inward against the normal. If it meets no surface it returns k_Least
        // itself, which is not less, so the vertex counts as thick enough.
        if (near.Ray(p.pos[v], -p.nrm[v], k_Least) < k_Least) {
            ++thin;
            // Only the first 11 places are printed, to keep a bad failure readable; the count goes
            // on and is checked at the end.
            if (thin < 12) ADD_FAILURE() << "thin in head space at " << q.x << " " << q.y << " " << q.z;
        }
    });
    // Guards the filters above: if they let off almost every vertex, finding no thin ones would
    // mean nothing.
    EXPECT_GT(checked, 6000);
    EXPECT_EQ(thin, 0);
}

TEST_P(CharacterShapeTest, DominantBoneChangesAtTheJoints) {
    const Character& c = C();
    const AvatarConfig cfg;
    float handAbove = -1.0f, footAbove = -1.0f;
    c.EachVertex([&](const SkinPart& p, size_t v) {
        const Bone d = p.dom[v];
        if (d == Bone::HandL || d == Bone::HandR) {
            // The forearm's y runs from the elbow to the wrist, so its length minus y is the
            // height above the wrist. A hand vertex 1 cm up the forearm gives 0.010 and passes the
            // limit of 0.012.
            const Bone fore = d == Bone::HandL ? Bone::ForearmL : Bone::ForearmR;
            // Height above the wrist, up the forearm.
            handAbove = std::max(handAbove, cfg.forearmLength - c.Local(fore, p.pos[v]).y);
        }
        if (d == Bone::FootL || d == Bone::FootR) footAbove = std::max(footAbove, c.Local(d, p.pos[v]).y);
    });
    // Where an upper arm's skin meets the trunk's: the armpit.
    float armpitLowest = 1.0f;
    auto arm = [](Bone b) { return b == Bone::UpperArmL || b == Bone::UpperArmR; };
    auto trunk = [](Bone b) { return b == Bone::Chest || b == Bone::Pelvis; };
    for (const SkinPart& p : c.parts) {
        for (const auto& list : p.tris) {
            for (size_t k = 0; k + 2 < list.size(); k += 3) {
                bool hasArm = false, hasTrunk = false;
                for (int e = 0; e < 3; ++e) {
                    hasArm |= arm(p.dom[list[k + static_cast<size_t>(e)]]);
                    hasTrunk |= trunk(p.dom[list[k + static_cast<size_t>(e)]]);
                }
                // Only triangles with a corner on an arm and a corner on the trunk span the border
                // between the two. The lowest corner of those, in the chest's frame, is the
                // armpit.
                if (!hasArm || !hasTrunk) continue;
                for (int e = 0; e < 3; ++e)
                    armpitLowest =
                        std::min(armpitLowest, c.Local(Bone::Chest, p.pos[list[k + static_cast<size_t>(e)]]).y);
            }
        }
    }
    EXPECT_LE(handAbove, 0.012f);
    EXPECT_LE(footAbove, 0.02f);
    // The highest plane a corpse is cut at across the chest.
    EXPECT_GT(armpitLowest, 0.05f);
}

TEST_P(CharacterShapeTest, ArmsAndThighsStandFreeOfTheirNeighbours) {
    const Character& c = C();
    const AvatarConfig cfg;
    for (Bone b : {Bone::UpperArmL, Bone::UpperArmR, Bone::ThighL, Bone::ThighR}) {
        const float half = cfg.BoneLength(b) * 0.5f;
        float own = 0.0f, other = 1e9f;
        c.EachVertex([&](const SkinPart& p, size_t v) {
            const eng::Vec3 q = c.Local(b, p.pos[v]);
            const float r = std::sqrt(q.x * q.x + q.z * q.z);
            // Keeps a band 2.4 cm high around the middle of the bone, where the limb should be
            // well clear of the trunk and of the other limb.
            if (std::abs(q.y - half) > 0.012f) return;
            if (p.dom[v] == b)
                own = std::max(own, r);
            else
                other = std::min(other, r);
        });
        // Also catches an empty band, which would leave `own` at zero.
        EXPECT_GT(own, 0.03f) << static_cast<int>(b);
        // The nearest vertex of any other bone must be at least a centimetre farther from the axis
        // than the limb's own farthest one. If the band holds no other bone, `other` stays huge
        // and the check passes.
        EXPECT_GT(other, own + 0.01f) << static_cast<int>(b);
    }
}

TEST_P(CharacterShapeTest, ThirtyFingerBonesAlongTheFingersCurlingIntoThePalm) {
    const Character& c = C();
    const CharacterModel& m = *c.model;
    ASSERT_EQ(m.fingers.size(), 30u);
    std::map<std::tuple<Hand, int>, std::vector<size_t>> fingers;
    // Grouping by hand and finger keeps the model's order inside each group, so the checks below
    // also prove that a finger's segments are stored from root to tip.
    for (size_t k = 0; k < m.fingers.size(); ++k) fingers[{m.fingers[k].hand, m.fingers[k].finger}].push_back(k);
    ASSERT_EQ(fingers.size(), 10u);
    for (const auto& [key, list] : fingers) {
        ASSERT_EQ(list.size(), 3u);
        for (size_t s = 0; s < 3; ++s) EXPECT_EQ(m.fingers[list[s]].segment, static_cast<int>(s) + 1);
        // Each joint lies along the one before it: +y runs along the finger.
        for (size_t s = 1; s < 3; ++s) {
            // This position is relative to the joint before it, so it must be almost purely along
            // y and at least 1.5 cm long.
            const eng::Vec3 p = m.fingers[list[s]].localPosition;
            EXPECT_GT(p.y, 0.015f);
            EXPECT_LT(std::hypot(p.x, p.z), 1e-4f);
        }
        // Curling about +x brings the fingertip toward the palm's side, where a held grip is.
        const Bone hand = std::get<0>(key) == Hand::Left ? Bone::HandL : Bone::HandR;
        eng::Vec3 off = AvatarConfig().wristOffset;
        if (hand == Bone::HandL) off.x = -off.x;
        const eng::Vec3 grip = -off;  // the tracked grip point, in the hand's space
        // Walks the three joints from the hand outward: each is moved by its offset in the frame
        // turned so far, then turned by its rest rotation and its share of the curl. With a
        // maxCurl of 90 degrees, a curl of 0.8 turns that joint by 72. The last 2 cm stand for the
        // fingertip beyond the last joint.
        auto tip = [&](float curl) {
            eng::Vec3 at(0.0f);
            eng::Quat turn = eng::Quat::Identity();
            for (size_t s = 0; s < 3; ++s) {
                const FingerBone& f = m.fingers[list[s]];
                at += turn * f.localPosition;
                turn = turn * f.localRotation * eng::AngleAxis(f.maxCurl * curl, eng::k_Right);
            }
            return at + turn * eng::Vec3(0.0f, 0.02f, 0.0f);
        };
        EXPECT_LT(eng::Length(tip(0.8f) - grip), eng::Length(tip(0.0f) - grip)) << std::get<1>(key);
    }
}

TEST_P(CharacterShapeTest, ThreeTwistBonesOnEachArmBoneWeightedAlongIt) {
    const Character& c = C();
    const CharacterModel& m = *c.model;
    const AvatarConfig cfg;
    std::vector<eng::Mat4> bind = m.body->BindPoses();
    const SkinBodyView view = c.View(cfg, bind);
    for (Bone b : {Bone::UpperArmL, Bone::ForearmL, Bone::UpperArmR, Bone::ForearmR}) {
        EXPECT_EQ(c.layout.twistCount[static_cast<size_t>(b)], 3);
        // Twist bones share the bind pose of their arm bone exactly, so with no twist applied they
        // move the skin just as the arm bone would.
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(bind[static_cast<size_t>(c.layout.TwistSkinIndex(b, k))], bind[static_cast<size_t>(b)]);
    }
    // A vertex wholly on one arm bone carries exactly the twist weights its height gives.
    int whole = 0;
    c.EachVertex([&](const SkinPart& p, size_t v) {
        const eng::BoneWeight& w = p.bw[v];
        float total = 0.0f;
        Bone bone = Bone::Count;
        for (int k = 0; k < 4; ++k) {
            if (w.weight[k] <= 0.0f) continue;
            const Bone g = c.layout.GameBone(w.index[k]);
            // Leaves out vertices that a game bone holds directly or that hang on a bone without
            // twists, and the next check those shared between two arm bones. What remains is
            // carried by the twists of one arm bone alone.
            if (w.index[k] < k_BoneCount || c.layout.twistCount[static_cast<size_t>(g)] == 0) return;
            if (bone != Bone::Count && g != bone) return;
            bone = g;
            total += w.weight[k];
        }
        if (bone == Bone::Count || total < 0.999f) return;
        ++whole;
        // Works the weights out again from the position alone, so the generated mesh and WeightAt
        // must follow the same rule along the arm.
        const eng::BoneWeight expect = WeightAt(view, bone, p.pos[v]);
        for (int k = 0; k < 4; ++k) {
            float got = 0.0f;
            // Matched by bone index and not by slot, because the two may list the same weights in
            // a different order.
            for (int j = 0; j < 4; ++j) got += w.index[j] == expect.index[k] ? w.weight[j] : 0.0f;
            if (expect.weight[k] > 0.0f) {
                EXPECT_NEAR(got, expect.weight[k], 1e-3f);
            }
        }
    });
    // The filter above can leave very few vertices, so a minimum is needed for the comparison to
    // mean something.
    EXPECT_GT(whole, 500);
}

TEST_P(CharacterShapeTest, FaceBonesMoveTheirPartsOfTheFaceAndTheLipsAreParted) {
    const Character& c = C();
    const CharacterModel& m = *c.model;
    std::set<std::string> names;
    for (const FaceBone& f : m.face) names.insert(f.name);
    for (const char* n : {"Jaw", "LidL", "LidR", "BrowL", "BrowR", "MouthL", "MouthR"})
        EXPECT_EQ(names.count(n), 1u) << n;
    for (size_t j = 0; j < m.face.size(); ++j) {
        // Face bones come last in the skin's bone list. With 30 fingers and 12 twists, the first
        // one is at k_BoneCount + 42.
        const int skin = k_BoneCount + static_cast<int>(m.fingers.size() + m.twists.size() + j);
        int carried = 0;
        c.EachVertex([&](const SkinPart& p, size_t v) {
            // Only a weight of at least one half counts, so that the bone truly moves the vertex
            // and does not just touch it.
            for (int k = 0; k < 4; ++k) carried += p.bw[v].index[k] == skin && p.bw[v].weight[k] >= 0.5f ? 1 : 0;
        });
        EXPECT_GE(carried, 5) << m.face[j].name;
    }
    // Straight back between the lips the mouth runs into the head before it meets the surface.
    const NearTriangles near(c);
    const eng::Quat head = c.Rotation(Bone::Head);
    // A point in front of the face at the height of the mouth's opening, 13 cm ahead of the head's
    // centre, so both rays start outside the head.
    const eng::Vec3 front = c.Origin(Bone::Head) + head * eng::Vec3(0.0f, -0.0495f, 0.13f);
    const float depth = near.Ray(front, head * -eng::k_Forward, 0.2f);
    const float chin = near.Ray(front + head * eng::Vec3(0.0f, -0.02f, 0.0f), head * -eng::k_Forward, 0.2f);
    // The ray 2 cm lower meets the chin and serves as the measure. With closed lips both rays
    // would stop at about the same depth.
    EXPECT_GT(depth, chin + 0.02f);
}

TEST_P(CharacterShapeTest, SkinAndClothSubmeshesAndAScalpUnderTheHair) {
    const Character& c = C();
    const CharacterModel& m = *c.model;
    ASSERT_GE(m.body->SubMeshCount(), 2);
    EXPECT_GT(m.body->GetSubMesh(m.bodySkinSubmesh).indices.size(), 300u);
    size_t cloth = 0;
    for (int s = 0; s < m.body->SubMeshCount(); ++s)
        cloth += s == m.bodySkinSubmesh ? 0 : m.body->GetSubMesh(s).indices.size();
    // Both sides are index counts, three to a triangle, so clothes must cover more triangles of
    // the body than bare skin does.
    EXPECT_GT(cloth, m.body->GetSubMesh(m.bodySkinSubmesh).indices.size());
    EXPECT_GT(m.head->GetSubMesh(m.headSkinSubmesh).indices.size(), 300u);
    // Hair is a layer on the closed head: under every hair point lies the whole skull.
    const NearTriangles near(c);
    const SkinPart& head = c.parts[1];
    // The hair is submesh 1 of the head mesh, and the check on the next line keeps that index in
    // range.
    constexpr int k_Hair = 1;
    ASSERT_GT(head.tris.size(), static_cast<size_t>(k_Hair));
    // A set, because neighbouring triangles repeat their shared vertices and each should be tested
    // once.
    std::set<uint32_t> hair(head.tris[k_Hair].begin(), head.tris[k_Hair].end());
    EXPECT_GT(hair.size(), 50u);
    int shallow = 0;
    constexpr float k_Scalp = 0.03f;  // m of head under the hair at the least
    for (uint32_t v : hair) shallow += near.Ray(head.pos[v], -head.nrm[v], k_Scalp) < k_Scalp ? 1 : 0;
    // Up to two percent may be shallow, rounded down: with 1234 hair vertices, 24 are allowed.
    EXPECT_LE(shallow, static_cast<int>(hair.size()) / 50);
}

INSTANTIATE_TEST_SUITE_P(BothCharacters, CharacterShapeTest, ::testing::Values(BodyType::Male, BodyType::Female),
                         [](const ::testing::TestParamInfo<BodyType>& param) {
                             // Ends the test names in Man or Woman instead of a bare index, so a
                             // failure tells which character it was.
                             return param.param == BodyType::Male ? std::string("Man") : std::string("Woman");
                         });

}  // namespace
}  // namespace qm

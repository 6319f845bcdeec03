#pragma once
// A small skinned body for the cutting tests and benchmarks: a trunk tube up to mid-neck, a head
// part that starts on the same seam ring, and one straight tube per limb chain in an A-pose, each
// bound to its game bones with blended weights at the joints and three twist bones on every upper
// arm and forearm. Edges are about 1.5 cm, as on the characters.

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "engine/math/Scalar.h"

#include "game/body/skin/SkinMeshData.h"

namespace qm::test {

struct SkinTestBody {
    AvatarConfig cfg;
    SkinBoneLayout layout;
    std::vector<eng::Mat4> bind;
    std::vector<eng::Mat4> bindWorld;
    std::vector<SkinPart> parts;
    std::vector<SkinHole> holes;

    // The body with its head part, or the body alone (then the trunk closes over the neck).
    static SkinTestBody Make(bool withHead = true);
    SkinBodyView View() const;
    // A bind-space point on a bone: `along` metres along it, `side` off its axis in its own x/z.
    eng::Vec3 OnBone(Bone bone, float along, eng::Vec3 side = eng::Vec3(0.0f)) const;
    // Skinning matrices of the rest pose: every skin bone where it was bound.
    std::vector<eng::Mat4> RestSkin() const;
};

}  // namespace qm::test

namespace qm::test {

namespace skin_test_detail {

constexpr float k_Step = 0.015f;  // m between rings
constexpr int k_TrunkSides = 32;
constexpr int k_ArmSides = 16;
constexpr int k_LegSides = 20;
constexpr float k_Blend = 0.02f;  // m each side of a joint over which two bones share a vertex

struct Frame {
    eng::Vec3 origin;
    eng::Vec3 dir;  // the bone's +y
};

inline eng::Mat4 FrameMatrix(const Frame& f) {
    const eng::Vec3 y = eng::Normalized(f.dir);
    eng::Vec3 z = eng::k_Forward - y * eng::Dot(eng::k_Forward, y);
    if (eng::LengthSquared(z) < 1e-6f) z = eng::Vec3(0.0f, -1.0f, 0.0f);
    z = eng::Normalized(z);
    const eng::Vec3 x = eng::Cross(y, z);
    eng::Mat4 m(1.0f);
    m[0] = eng::Vec4(x, 0.0f);
    m[1] = eng::Vec4(y, 0.0f);
    m[2] = eng::Vec4(z, 0.0f);
    m[3] = eng::Vec4(f.origin, 1.0f);
    return m;
}

// One tube along a straight chain: rings at distances s along `dir` from `start`, radius (rx, rz)
// at s, closed by poles where asked. `boneAt` and `nextAt` give the bone of a ring and the blend
// toward its neighbour.
struct Tube {
    eng::Vec3 start;
    eng::Vec3 dir;
    eng::Vec3 across;  // the x axis of the rings
    float s0 = 0.0f;
    float s1 = 0.0f;
    int sides = 16;
    bool poleStart = true;
    bool poleEnd = true;
    std::function<eng::Vec2(float)> radius;
    std::function<eng::BoneWeight(float)> weight;
    std::function<int(float)> sub;
};

inline eng::BoneWeight Single(Bone b) {
    eng::BoneWeight w;
    w.index[0] = static_cast<int>(b);
    w.weight[0] = 1.0f;
    return w;
}

// Weights along a chain of bones starting at the given distances.
inline eng::BoneWeight ChainWeight(float s, std::initializer_list<std::pair<float, Bone>> joints) {
    std::vector<std::pair<float, Bone>> j(joints);
    size_t i = 0;
    while (i + 1 < j.size() && s >= j[i + 1].first) ++i;
    eng::BoneWeight w = Single(j[i].second);
    // Blend with the next bone just before its joint and with the previous one just after this one.
    if (i + 1 < j.size() && s > j[i + 1].first - k_Blend) {
        const float f = 0.5f * (1.0f - (j[i + 1].first - s) / k_Blend);
        w.weight[0] = 1.0f - f;
        w.index[1] = static_cast<int>(j[i + 1].second);
        w.weight[1] = f;
    } else if (i > 0 && s < j[i].first + k_Blend) {
        const float f = 0.5f * (1.0f - (s - j[i].first) / k_Blend);
        w.weight[0] = 1.0f - f;
        w.index[1] = static_cast<int>(j[i - 1].second);
        w.weight[1] = f;
    }
    return w;
}

inline void AddTube(SkinPart& p, const Tube& t) {
    const eng::Vec3 z = eng::Normalized(eng::Cross(t.across, t.dir));
    const int rings = std::max(2, static_cast<int>(std::ceil((t.s1 - t.s0) / k_Step)) + 1);
    const auto base = static_cast<uint32_t>(p.pos.size());
    auto axis = [&](float s) { return t.start + t.dir * s; };
    std::vector<float> ss;
    for (int r = 0; r < rings; ++r)
        ss.push_back(t.s0 + (t.s1 - t.s0) * static_cast<float>(r) / static_cast<float>(rings - 1));
    for (const float s : ss) {
        const eng::Vec2 rr = t.radius(s);
        for (int j = 0; j < t.sides; ++j) {
            const float a = 2.0f * eng::k_Pi * static_cast<float>(j) / static_cast<float>(t.sides);
            const eng::Vec3 d = t.across * (std::cos(a) * rr.x) + z * (std::sin(a) * rr.y);
            p.pos.push_back(axis(s) + d);
            p.nrm.push_back(eng::Normalized(t.across * (std::cos(a) / rr.x) + z * (std::sin(a) / rr.y)));
            p.uv.emplace_back(static_cast<float>(j) / static_cast<float>(t.sides), s);
            p.bw.push_back(t.weight(s));
        }
    }
    auto tri = [&](int sub, uint32_t a, uint32_t b, uint32_t c, eng::Vec3 out) {
        const eng::Vec3 n = eng::Cross(p.pos[b] - p.pos[a], p.pos[c] - p.pos[a]);
        auto& list = p.tris[static_cast<size_t>(sub)];
        if (eng::Dot(n, out) >= 0.0f)
            list.insert(list.end(), {a, b, c});
        else
            list.insert(list.end(), {a, c, b});
    };
    auto at = [&](int r, int j) { return base + static_cast<uint32_t>(r * t.sides + (j % t.sides)); };
    for (int r = 0; r + 1 < rings; ++r) {
        const float sm = 0.5f * (ss[static_cast<size_t>(r)] + ss[static_cast<size_t>(r + 1)]);
        const int sub = t.sub(sm);
        for (int j = 0; j < t.sides; ++j) {
            const eng::Vec3 mid = (p.pos[at(r, j)] + p.pos[at(r + 1, j + 1)]) * 0.5f;
            const eng::Vec3 out = mid - axis(sm);
            tri(sub, at(r, j), at(r, j + 1), at(r + 1, j + 1), out);
            tri(sub, at(r, j), at(r + 1, j + 1), at(r + 1, j), out);
        }
    }
    auto pole = [&](int r, float s, float sign) {
        const auto c = static_cast<uint32_t>(p.pos.size());
        p.pos.push_back(axis(s) + t.dir * (sign * 0.004f));
        p.nrm.push_back(t.dir * sign);
        p.uv.emplace_back(0.5f, s);
        p.bw.push_back(t.weight(s));
        for (int j = 0; j < t.sides; ++j) tri(t.sub(s), c, at(r, j), at(r, j + 1), t.dir * sign);
    };
    if (t.poleStart) pole(0, t.s0, -1.0f);
    if (t.poleEnd) pole(rings - 1, t.s1, 1.0f);
}

inline float Smooth(float a, float b, float s0, float s1, float s) {
    return eng::LerpUnclamped(a, b, eng::SmoothStep01((s - s0) / (s1 - s0)));
}

}  // namespace skin_test_detail

inline SkinTestBody SkinTestBody::Make(bool withHead) {
    using namespace skin_test_detail;
    SkinTestBody body;
    const AvatarConfig& c = body.cfg;
    const float sin30 = 0.5f;
    const float cos30 = 0.8660254f;
    std::vector<Frame> frames(k_BoneCount);
    frames[0] = {{0.0f, 0.95f, 0.0f}, eng::k_Up};
    frames[1] = {{0.0f, 1.2f, 0.0f}, eng::k_Up};
    frames[2] = {{0.0f, 1.45f, 0.0f}, eng::k_Up};
    frames[3] = {{0.0f, 1.45f + c.neckLength, 0.0f}, eng::k_Up};
    for (int side = 0; side < 2; ++side) {
        const float sx = side == 0 ? -1.0f : 1.0f;
        const int upper = side == 0 ? 4 : 7;
        const eng::Vec3 dir(sx * sin30, -cos30, 0.0f);
        const eng::Vec3 shoulder(sx * 0.2f, 1.4f, 0.0f);
        frames[static_cast<size_t>(upper)] = {shoulder, dir};
        frames[static_cast<size_t>(upper + 1)] = {shoulder + dir * c.upperArmLength, dir};
        frames[static_cast<size_t>(upper + 2)] = {shoulder + dir * (c.upperArmLength + c.forearmLength), dir};
        const int thigh = side == 0 ? 10 : 13;
        const eng::Vec3 hip(sx * c.hipHalfWidth, 0.9f, 0.0f);
        const eng::Vec3 down(0.0f, -1.0f, 0.0f);
        frames[static_cast<size_t>(thigh)] = {hip, down};
        frames[static_cast<size_t>(thigh + 1)] = {hip + down * c.thighLength, down};
        frames[static_cast<size_t>(thigh + 2)] = {hip + down * (c.thighLength + c.shinLength), eng::k_Forward};
    }
    // Three twist bones on each upper arm and forearm, bound where their game bone is.
    for (const Bone b : {Bone::UpperArmL, Bone::ForearmL, Bone::UpperArmR, Bone::ForearmR}) {
        body.layout.twistFirst[static_cast<size_t>(b)] = static_cast<int>(body.layout.twistBone.size());
        body.layout.twistCount[static_cast<size_t>(b)] = 3;
        for (int k = 0; k < 3; ++k) body.layout.twistBone.push_back(b);
    }
    const int skinBones = body.layout.SkinBoneCount();
    for (int i = 0; i < skinBones; ++i) {
        const Bone g = body.layout.GameBone(i);
        const eng::Mat4 m = FrameMatrix(frames[static_cast<size_t>(g)]);
        body.bindWorld.push_back(m);
        body.bind.push_back(glm::inverse(m));
    }

    auto makePart = [](const char* name, int subs) {
        SkinPart p;
        p.name = name;
        p.tris.resize(static_cast<size_t>(subs));
        p.skinSub = 0;
        return p;
    };
    SkinPart trunk = makePart("Body", 2);
    constexpr float k_MidNeck = 1.5f;  // m: the seam between body and head
    auto trunkRadius = [](float y) {
        if (y < 1.36f) return eng::Vec2(Smooth(0.14f, 0.16f, 0.9f, 1.3f, y), Smooth(0.1f, 0.11f, 0.9f, 1.3f, y));
        return eng::Vec2(Smooth(0.16f, 0.05f, 1.36f, 1.44f, y), Smooth(0.11f, 0.05f, 1.36f, 1.44f, y));
    };
    auto headRadius = [&](float y) {
        if (y < 1.57f) return trunkRadius(std::min(y, 1.44f));
        const float top = 1.8f;
        const float e = std::sqrt(std::max(0.0f, 1.0f - std::pow((y - 1.68f) / (top - 1.68f + 0.005f), 2.0f)));
        const float r = std::max(0.05f, 0.09f * e);
        return eng::Vec2(std::max(r, 0.02f), std::max(r * 1.1f, 0.02f));
    };
    Tube t;
    t.start = eng::Vec3(0.0f);
    t.dir = eng::k_Up;
    t.across = eng::k_Right;
    t.s0 = 0.85f;
    t.s1 = withHead ? k_MidNeck : 1.8f;
    t.sides = k_TrunkSides;
    t.poleEnd = !withHead;
    t.radius = [&](float y) { return y <= k_MidNeck ? trunkRadius(y) : headRadius(y); };
    t.weight = [](float y) {
        return ChainWeight(y, {{-1.0f, Bone::Pelvis}, {1.2f, Bone::Chest}, {1.45f, Bone::Neck}, {1.55f, Bone::Head}});
    };
    t.sub = [](float y) { return y < 1.05f ? 1 : 0; };
    AddTube(trunk, t);
    for (int side = 0; side < 2; ++side) {
        const int upper = side == 0 ? 4 : 7;
        const Frame& f = frames[static_cast<size_t>(upper)];
        Tube arm;
        arm.start = f.origin;
        arm.dir = f.dir;
        arm.across = eng::Normalized(eng::Cross(eng::k_Forward, f.dir));
        arm.s0 = -0.03f;
        const float ua = c.upperArmLength;
        const float fa = ua + c.forearmLength;
        arm.s1 = fa + c.BoneLength(Bone::HandL);
        arm.sides = k_ArmSides;
        arm.radius = [ua, fa](float s) {
            if (s < ua) return eng::Vec2(Smooth(0.046f, 0.036f, 0.0f, ua, s), Smooth(0.046f, 0.036f, 0.0f, ua, s));
            if (s < fa) return eng::Vec2(Smooth(0.036f, 0.026f, ua, fa, s), Smooth(0.036f, 0.022f, ua, fa, s));
            return eng::Vec2(Smooth(0.026f, 0.04f, fa, fa + 0.05f, s), Smooth(0.022f, 0.014f, fa, fa + 0.05f, s));
        };
        const Bone b0 = static_cast<Bone>(upper);
        const Bone b1 = static_cast<Bone>(upper + 1);
        const Bone b2 = static_cast<Bone>(upper + 2);
        arm.weight = [b0, b1, b2, ua, fa](float s) { return ChainWeight(s, {{-1.0f, b0}, {ua, b1}, {fa, b2}}); };
        arm.sub = [](float) { return 0; };
        AddTube(trunk, arm);
        const int thigh = side == 0 ? 10 : 13;
        const Frame& h = frames[static_cast<size_t>(thigh)];
        Tube leg;
        leg.start = h.origin;
        leg.dir = h.dir;
        leg.across = eng::k_Right;
        leg.s0 = -0.04f;
        const float th = c.thighLength;
        const float sh = th + c.shinLength;
        leg.s1 = 0.9f - 0.01f;
        leg.sides = k_LegSides;
        leg.radius = [th, sh](float s) {
            if (s < th) return eng::Vec2(Smooth(0.075f, 0.05f, 0.0f, th, s), Smooth(0.075f, 0.05f, 0.0f, th, s));
            if (s < sh) return eng::Vec2(Smooth(0.05f, 0.035f, th, sh, s), Smooth(0.05f, 0.035f, th, sh, s));
            return eng::Vec2(0.04f, 0.045f);
        };
        const Bone l0 = static_cast<Bone>(thigh);
        const Bone l1 = static_cast<Bone>(thigh + 1);
        const Bone l2 = static_cast<Bone>(thigh + 2);
        leg.weight = [l0, l1, l2, th, sh](float s) { return ChainWeight(s, {{-1.0f, l0}, {th, l1}, {sh, l2}}); };
        leg.sub = [th](float s) { return s < 0.3f * th ? 1 : 0; };
        AddTube(trunk, leg);
    }
    body.parts.push_back(std::move(trunk));
    if (withHead) {
        SkinPart head = makePart("Head", 1);
        Tube ht = t;
        ht.s0 = k_MidNeck;
        ht.s1 = 1.8f;
        ht.poleStart = false;
        ht.poleEnd = true;
        // The seam ring is placed exactly as the body's last one.
        ht.radius = [&](float y) { return y <= k_MidNeck ? trunkRadius(y) : headRadius(y); };
        ht.sub = [](float) { return 0; };
        AddTube(head, ht);
        body.parts.push_back(std::move(head));
    }
    const SkinBodyView view = body.View();
    for (SkinPart& p : body.parts) {
        // The character's own weights: the arms already hang on their twist bones.
        for (size_t v = 0; v < p.bw.size(); ++v) {
            const eng::BoneWeight& w = p.bw[v];
            if (w.weight[0] >= 0.999f && body.layout.twistCount[static_cast<size_t>(w.index[0])] > 0)
                p.bw[v] = WeightAt(view, static_cast<Bone>(w.index[0]), p.pos[v]);
        }
        for (const eng::BoneWeight& w : p.bw) p.dom.push_back(DominantBone(w, body.layout));
        auto mesh = eng::Mesh::Create(p.name);
        mesh->SetIndexFormat(eng::IndexFormat::UInt32);
        mesh->SetVertices(p.pos);
        mesh->SetNormals(p.nrm);
        mesh->SetUVs(p.uv);
        mesh->SetBoneWeights(p.bw);
        mesh->SetBindPoses(body.bind);
        mesh->SetSubMeshCount(p.SubCount());
        for (size_t s = 0; s < p.tris.size(); ++s) mesh->SetTriangles(p.tris[s], static_cast<int>(s));
        mesh->RecalculateBounds();
        p.intact = mesh;
    }
    return body;
}

inline SkinBodyView SkinTestBody::View() const {
    SkinBodyView v;
    v.parts = parts;
    v.bind = bind;
    v.bindWorld = bindWorld;
    v.cfg = &cfg;
    v.layout = &layout;
    v.holes = holes;
    return v;
}

inline eng::Vec3 SkinTestBody::OnBone(Bone bone, float along, eng::Vec3 side) const {
    return eng::Vec3(bindWorld[static_cast<size_t>(bone)] * eng::Vec4(side.x, along, side.z, 1.0f));
}

inline std::vector<eng::Mat4> SkinTestBody::RestSkin() const {
    return std::vector<eng::Mat4>(bindWorld.size(), eng::Mat4(1.0f));
}

}  // namespace qm::test

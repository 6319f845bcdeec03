/*
 * Turns the closed loops of a cut into cap geometry appended to a SkinBuild. AddCap derives plane,
 * axis and seed from the cut and hands them to AddCapAt, which sorts the loops by area, drops tiny
 * or doubled ones and gives each remaining loop a flesh disc. The largest loop also gets bone
 * stubs, strands and vessel stubs, in that order. One random generator per loop runs through all
 * of these, so the order and number of draws are part of the result. Each builder adds vertices
 * first, then triangles through Tri, and finally replaces the normals with SmoothNormals.
 */
#include "game/body/cut/StumpCap.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "engine/math/Noise.h"
#include "engine/math/Scalar.h"
#include "game/body/cut/SkinSlice.h"

namespace qm {

namespace {

struct CapRing {
    float pull;    // share of the way toward the cap centre
    float lump;    // lift by slow noise, shares of the stump radius
    float ripple;  // lift by fine noise
};
// The first ring has no pull, lump or ripple, so it lies exactly on the cut edge and leaves no gap
// to the skin. The last stops at 0.9 of the way in, and a triangle fan closes the rest.
constexpr CapRing s_CapRings[] = {{0.0f, 0.0f, 0.0f},   {0.07f, 0.035f, 0.01f}, {0.2f, 0.075f, 0.05f},
                                  {0.45f, 0.1f, 0.07f}, {0.72f, 0.07f, 0.06f},  {0.9f, 0.03f, 0.03f}};
// Must match the number of entries in s_CapRings, which FleshCap indexes up to this count.
constexpr int k_Rings = 6;
constexpr int k_BoneSides = 14;
constexpr int k_VesselSides = 10;
constexpr float k_TwoPi = 2.0f * eng::k_Pi;
constexpr float k_MinCapArea = 0.05f;      // share of the largest loop's area below which a loop gets no cap
constexpr float k_SameCapRadius = 0.8f;    // a loop centred this close (share of a capped one's radius) is the same cut
constexpr float k_AxisCentreReach = 0.6f;  // the bone axis centres the cap when within this share of the radius
constexpr int k_DistalSeedStep = 17;
constexpr int k_LoopSeedStep = 101;

// Every call advances the generator, so a draw added, removed or moved changes everything drawn
// after it for that loop.
float Draw(eng::Random& rng) { return rng.Next01(); }
float LerpU(float a, float b, float u) { return eng::Lerp(a, b, u); }

// Gives a unit vector perpendicular to n. When n is close to vertical, its cross product with the
// up vector shrinks toward zero and cannot be normalised reliably, so the right vector takes over
// from |n.y| = 0.9.
eng::Vec3 FrameT1(eng::Vec3 n) {
    return std::fabs(n.y) < 0.9f ? eng::Normalized(eng::Cross(n, eng::k_Up))
                                 : eng::Normalized(eng::Cross(n, eng::k_Right));
}

// v turned by `degrees` about the unit axis n.
eng::Vec3 TurnAbout(eng::Vec3 v, eng::Vec3 n, float degrees) {
    // Rodrigues' rotation formula; it holds only while n has length 1.
    const float a = degrees * eng::k_DegToRad;
    const float c = std::cos(a);
    const float s = std::sin(a);
    return v * c + eng::Cross(n, v) * s + n * (eng::Dot(n, v) * (1.0f - c));
}

// With w = 0 the matrix's translation drops out; the result is not normalised, so any scale in the
// matrix remains.
eng::Vec3 Direction(const eng::Mat4& m, eng::Vec3 d) { return eng::Vec3(m * eng::Vec4(d, 0.0f)); }

// The shared ring-to-ring surface of a bone or vessel stub: base, top, rim and inner ring around a
// centre, closed into a tube with a rim and a hollow or solid end.
void StubTriangles(SkinBuild& b, int sub, int sides, const std::vector<int>& base, const std::vector<int>& top,
                   const std::vector<int>& rim, const std::vector<int>& in, int centre, eng::Vec3 c, eng::Vec3 n) {
    // Adds seven triangles per side, so a 14-sided bone gets 98. The walls are wound to face away
    // from c, while the rim, inner ring and end face along n. The modulo joins the last side to
    // the first.
    for (int i = 0; i < sides; ++i) {
        const auto s0 = static_cast<size_t>(i);
        const auto s1 = static_cast<size_t>((i + 1) % sides);
        const eng::Vec3 f = b.pos[static_cast<size_t>(top[s0])] - c;
        StumpCap::Tri(b, sub, base[s0], base[s1], top[s1], f);
        StumpCap::Tri(b, sub, base[s0], top[s1], top[s0], f);
        StumpCap::Tri(b, sub, top[s0], top[s1], rim[s1], n);
        StumpCap::Tri(b, sub, top[s0], rim[s1], rim[s0], n);
        StumpCap::Tri(b, sub, rim[s0], rim[s1], in[s1], n);
        StumpCap::Tri(b, sub, rim[s0], in[s1], in[s0], n);
        StumpCap::Tri(b, sub, centre, in[s0], in[s1], n);
    }
}

}  // namespace

// Bone code 3 with t = 10 gives 3 * 7919 + 10 * 31 = 24067. Changing either factor changes the
// look of every existing cut.
int StumpCap::Seed(const LimbCut& cut) { return static_cast<int>(cut.boneCode) * 7919 + static_cast<int>(cut.t) * 31; }

void StumpCap::AddCap(const SkinBodyView& body, SkinBuild& b, const CapLoops& loops, const LimbCut& cut,
                      bool facingDistal, int subs) {
    // The cut is checked before its plane is worked out; a cut that is turned down leaves b
    // untouched.
    if (!CanCut(body, cut)) return;
    const CutFrame f = PlaneOf(body, cut);
    AddCapAt(body, b, loops, f.point, f.normal, f.axisPoint, f.axisDir, cut.Bone(), cut.Bone(), facingDistal, subs,
             Seed(cut));
}

void StumpCap::AddCapAt(const SkinBodyView& body, SkinBuild& b, const CapLoops& loops, eng::Vec3 point,
                        eng::Vec3 normal, eng::Vec3 axisPoint, eng::Vec3 axisDir, Bone bone, Bone anatomy,
                        bool facingDistal, int subs, int seed) {
    // The target lists must already exist in b, since they are indexed but never created here. The
    // early return on no loops also keeps order[0] below valid.
    if (loops.empty() || subs < 0 || b.tris.size() < static_cast<size_t>(subs) + SkinBuild::k_CapLists) return;
    // The same loops serve both faces of a cut, with caps that point in opposite directions.
    const eng::Vec3 capN = facingDistal ? normal : -normal;
    const float d = eng::Dot(normal, axisDir);
    // Finds where the bone axis crosses the cut plane. With normal and axis both along +y, the
    // plane at 0.3 and the axis point at 0.1, it moves 0.2 along the axis. An axis almost parallel
    // to the plane would divide by nearly zero, so the plane's own point is used instead.
    const eng::Vec3 hit =
        std::fabs(d) > 0.0001f ? axisPoint + axisDir * (eng::Dot(normal, point - axisPoint) / d) : point;
    // Table offsets are in the anatomy bone's x/z plane; this matrix turns them into bind space,
    // and identity stands in when the view has none for that bone.
    const auto a = static_cast<size_t>(anatomy);
    const eng::Mat4 m = a < body.bindWorld.size() ? body.bindWorld[a] : eng::Mat4(1.0f);
    auto offset = [&](float x, float z) { return Direction(m, eng::Vec3(x, 0.0f, z)); };

    std::vector<float> area(loops.size());
    for (size_t i = 0; i < loops.size(); ++i) area[i] = Area(loops[i], normal);
    std::vector<size_t> order(loops.size());
    std::iota(order.begin(), order.end(), size_t{0});
    // Largest first, because the first loop capped becomes the main one. The stable sort keeps
    // loops of equal area in their given order, so ties always resolve the same way.
    std::stable_sort(order.begin(), order.end(), [&](size_t x, size_t y) { return area[x] > area[y]; });
    const float largest = area[order[0]];
    // Shifts the seed so that the two faces of one cut do not draw the same numbers.
    const int baseSeed = facingDistal ? seed + k_DistalSeedStep : seed;

    struct Done {
        eng::Vec3 centre;
        float radius;
    };
    std::vector<Done> done;
    for (const size_t li : order) {
        const std::vector<eng::Vec3>& loop = loops[li];
        // The limit is relative: with a largest loop of 0.01 square metres, anything under 0.0005
        // stays open.
        if (area[li] < k_MinCapArea * largest) continue;
        // The centre is the plain average of the loop's points and the radius their mean distance
        // from it, so densely sampled stretches weigh more.
        eng::Vec3 c(0.0f);
        for (const eng::Vec3& p : loop) c += p;
        c /= static_cast<float>(loop.size());
        float rad = 0.0f;
        for (const eng::Vec3& p : loop) rad += eng::Length(p - c);
        rad /= static_cast<float>(loop.size());
        // Catches nested or doubled outlines. Beside a capped loop of radius 0.05, a loop centred
        // less than 0.04 away is skipped; as larger loops come first, it is the smaller one that
        // goes.
        const bool same = std::any_of(done.begin(), done.end(), [&](const Done& e) {
            return eng::Length(c - e.centre) < k_SameCapRadius * e.radius;
        });
        if (same) continue;
        done.push_back({c, rad});
        const int n = static_cast<int>(done.size());
        // Centring on the bone axis keeps the stubs in line with the bone, but only while the axis
        // really passes near the middle of this loop.
        const eng::Vec3 centre = eng::Length(hit - c) < k_AxisCentreReach * rad ? hit : c;
        // n counts capped loops from 1, so skipped loops do not shift the seeds. Seed 24067 gives
        // 24067 + 101 = 24168 for the first loop, or 24185 when facing distal.
        eng::Random rng(static_cast<uint64_t>(static_cast<int64_t>(baseSeed) + int64_t{k_LoopSeedStep} * n));
        FleshCap(b, subs, loop, centre, capN, rad, bone, rng);
        // Only the first capped loop, the largest, carries on to bones, strands and vessels.
        if (n != 1) continue;
        const std::span<const BoneSection> sections = StumpAnatomy::BoneSections(anatomy);
        for (size_t i = 0; i < sections.size(); ++i) {
            const BoneSection& s = sections[i];
            // The slide runs along the bone axis rather than the plane normal, so on a slanted cut
            // each section lands where its bone would pass through.
            const eng::Vec3 at = ProjectOnPlane(centre + offset(s.x, s.z), axisDir, point, normal);
            const float u = Draw(rng);
            // A section of radius 0.0115 m stands roughly 10 to 20 mm out when facing distal, and
            // 3 to 6 mm on the other face.
            const float length = facingDistal ? s.radius * LerpU(0.9f, 1.7f, u) : s.radius * LerpU(0.25f, 0.5f, u);
            BoneStub(b, subs + 1, at, capN, s.radius, length, bone, rng, static_cast<int>(i));
        }
        Strands(b, subs, loop, centre, capN, rad, bone, rng, facingDistal ? 4 : 3);
        // Sizes detail by the radius but holds it between 2 and 9 cm, so very small or very large
        // loops keep believable lengths.
        const float vr = std::clamp(rad, 0.02f, 0.09f);
        for (const StumpVessel& v : StumpAnatomy::Of(anatomy)) {
            const eng::Vec3 at = ProjectOnPlane(centre + offset(v.offset.x, v.offset.y) * rad, axisDir, point, normal);
            const float u = Draw(rng);
            // Limits what feeds the length, not the drawn radius. With rad = 0.05 and a share of
            // 0.11, the radius is 0.0055 and stub becomes 0.0045; the distal length then lies
            // between 0.00815 and 0.01175 m.
            const float stub = std::min(rad * v.radius, 0.0045f);
            const float length =
                facingDistal ? stub * LerpU(0.7f, 1.5f, u) + vr * 0.1f : stub * LerpU(0.3f, 0.7f, u) + vr * 0.03f;
            VesselStub(b, subs + 2, at, capN, rad * v.radius, length, v.part, bone, rng);
        }
    }
}

void StumpCap::FleshCap(SkinBuild& b, int sub, std::span<const eng::Vec3> loop, eng::Vec3 center, eng::Vec3 capN,
                        float rad, Bone bone, eng::Random& rng) {
    const int size = static_cast<int>(loop.size());
    // Fewer than three points enclose nothing. The return comes before the draw, so the generator
    // does not advance either.
    if (size < 3) return;
    // These two marks limit SmoothNormals to this disc's own vertices and triangles; they must be
    // taken before anything is added.
    const int first = b.VertexCount();
    const size_t triStart = b.tris[static_cast<size_t>(sub)].size();
    // Picks the region of noise this cap reads. It is the only draw here, so the numbers left for
    // the stubs do not depend on how many points the loop has.
    const float q = Draw(rng) * 50.0f;
    const float vr = std::clamp(rad, 0.02f, 0.09f);
    // Whole texture repeats, one per 5 cm of diameter and at least two: rad = 0.07 gives 2.8,
    // rounded to 3.
    const float uScale = static_cast<float>(std::max<int64_t>(2, eng::RoundHalfEven(2.0 * rad / 0.05)));
    std::vector<int> grid(static_cast<size_t>(k_Rings * size));
    for (int k = 0; k < k_Rings; ++k) {
        const CapRing& ring = s_CapRings[k];
        const float f = eng::Clamp01(ring.pull);
        for (int j = 0; j < size; ++j) {
            const float g = static_cast<float>(j) / static_cast<float>(size);
            const float a = k_TwoPi * g;
            // Sampling on a circle makes this slow noise come back to its starting value, so it
            // leaves no step where the last point meets the first.
            const float noise1 =
                eng::PerlinNoise(q + std::cos(a) * 1.7f, ring.pull * 1.3f + q * 0.37f + std::sin(a) * 1.7f);
            const float noise2 = eng::PerlinNoise(q * 1.9f + g * 23.0f, ring.pull * 9.0f);
            // On the 0.45 ring with vr = 0.05 and both noises at 0.5, the lift is 0.05 * 0.1 *
            // (0.45 + 0.55) = 0.005 m. The added 0.55 biases the flesh outward.
            const float lift = vr * (ring.lump * (0.9f * noise1 + 0.55f) + ring.ripple * (noise2 - 0.5f));
            const eng::Vec3 p = eng::LerpUnclamped(loop[static_cast<size_t>(j)], center, f) + capN * lift;
            // The second texture coordinate runs from 0.02 at the edge to 0.884 on the last ring;
            // the centre vertex ends it at 0.98.
            grid[static_cast<size_t>(k * size + j)] = b.Add(p, capN, eng::Vec2(uScale * g, f * 0.96f + 0.02f), bone);
        }
    }
    const int centre = b.Add(center + capN * (vr * 0.012f), capN, eng::Vec2(1.0f, 0.98f), bone);
    auto at = [&](int k, int j) { return grid[static_cast<size_t>(k * size + j)]; };
    for (int k = 0; k + 1 < k_Rings; ++k) {
        for (int j = 0; j < size; ++j) {
            const int j1 = (j + 1) % size;
            Tri(b, sub, at(k, j), at(k, j1), at(k + 1, j1), capN);
            Tri(b, sub, at(k, j), at(k + 1, j1), at(k + 1, j), capN);
        }
    }
    for (int j = 0; j < size; ++j) Tri(b, sub, centre, at(k_Rings - 1, j), at(k_Rings - 1, (j + 1) % size), capN);
    SmoothNormals(b, sub, first, triStart, capN);
}

void StumpCap::BoneStub(SkinBuild& b, int sub, eng::Vec3 c, eng::Vec3 n, float r, float length, Bone bone,
                        eng::Random& rng, int section) {
    const eng::Vec3 t1 = FrameT1(n);
    const eng::Vec3 t2 = eng::Cross(n, t1);
    const int first = b.VertexCount();
    const size_t triStart = b.tris[static_cast<size_t>(sub)].size();
    // phase sets which side of the broken end stands higher, and tilt is the angle in degrees of a
    // single raised splinter.
    const float phase = Draw(rng) * k_TwoPi;
    const float tilt = Draw(rng) * 360.0f;
    std::vector<int> base(k_BoneSides), top(k_BoneSides), rim(k_BoneSides), marrow(k_BoneSides);
    for (int i = 0; i < k_BoneSides; ++i) {
        const float a = k_TwoPi * static_cast<float>(i) / k_BoneSides;
        // Three shallow lobes vary the outline by 8 percent; adding the section number turns them,
        // so paired bones do not look identical.
        const float w = r * (1.0f + 0.08f * std::sin(3.0f * a + 1.3f + static_cast<float>(section)));
        const eng::Vec3 d = t1 * std::cos(a) + t2 * std::sin(a);
        const float delta = eng::DeltaAngle(a * eng::k_RadToDeg, tilt);
        // The splinter is full at tilt and fades to zero 0.7 radians, about 40 degrees, to either
        // side. DeltaAngle handles the wrap at 360.
        const float bump = std::max(0.0f, 1.0f - std::fabs(delta) * eng::k_DegToRad / 0.7f);
        const float u = Draw(rng);
        const float h = length * (0.3f * std::cos(a - phase) + 0.6f + 0.45f * bump + 0.08f * u);
        const float s = 2.0f * static_cast<float>(i) / k_BoneSides;
        const auto k = static_cast<size_t>(i);
        // The base is sunk half a radius and made slightly wider, so the stub stays rooted in the
        // uneven flesh. Rim and marrow then step inward and down from the jagged top, forming the
        // hollow.
        base[k] = b.Add(c + d * (1.04f * w) - n * (0.5f * r), d, eng::Vec2(s, 0.9f), bone);
        top[k] = b.Add(c + d * w + n * h, d, eng::Vec2(s, 1.0f), bone);
        rim[k] = b.Add(c + d * (0.62f * w) + n * (h - 0.12f * r), n, eng::Vec2(s, 0.55f), bone);
        marrow[k] = b.Add(c + d * (0.45f * w) + n * (h - 0.9f * r), n, eng::Vec2(s, 0.3f), bone);
    }
    // The floor keeps the marrow's middle above the cut plane. With r = 0.01 and length 0.017 the
    // first term is -0.00075, so 0.0005 is used.
    const int centre = b.Add(c + n * std::max(length * 0.25f - 0.5f * r, 0.0005f), n, eng::Vec2(0.5f, 0.0f), bone);
    StubTriangles(b, sub, k_BoneSides, base, top, rim, marrow, centre, c, n);
    SmoothNormals(b, sub, first, triStart, n);
}

void StumpCap::Strands(SkinBuild& b, int sub, std::span<const eng::Vec3> loop, eng::Vec3 center, eng::Vec3 capN,
                       float rad, Bone bone, eng::Random& rng, int count) {
    if (count < 1 || loop.empty()) return;
    const float vr = std::clamp(rad, 0.02f, 0.09f);
    constexpr int k_StrandRings = 6;
    constexpr int k_StrandSides = 4;
    for (int strand = 0; strand < count; ++strand) {
        const int first = b.VertexCount();
        const size_t triStart = b.tris[static_cast<size_t>(sub)].size();
        const eng::Vec3 p = loop[static_cast<size_t>(rng.RangeInt(0, static_cast<int32_t>(loop.size())))];
        const float pull = LerpU(0.15f, 0.7f, Draw(rng));
        // o points outward from the cap centre and s runs sideways along the edge; together they
        // span the directions a strand can bend in.
        const eng::Vec3 o = eng::Normalized(p - center);
        const eng::Vec3 s = eng::Normalized(eng::Cross(capN, o));
        const eng::Vec3 start = eng::LerpUnclamped(p, center, pull) + capN * (vr * 0.05f);
        const float m = LerpU(-0.6f, 0.9f, Draw(rng));
        const float k = LerpU(-0.8f, 0.8f, Draw(rng));
        const eng::Vec3 bend = o * m + s * k;
        const float length = vr * LerpU(0.35f, 0.9f, Draw(rng));
        const float radius = vr * LerpU(0.035f, 0.07f, Draw(rng));
        const float uOff = 2.0f * Draw(rng);
        eng::Vec3 dir = capN;
        eng::Vec3 at = start;
        int prev[k_StrandSides] = {0, 0, 0, 0};
        for (int ringIndex = 0; ringIndex < k_StrandRings; ++ringIndex) {
            // The 5 here and in the step below is the number of gaps between six rings, so it must
            // follow k_StrandRings. The radius tapers to 15 percent at the tip.
            const float share = static_cast<float>(ringIndex) / 5.0f;
            const eng::Vec3 r1 = FrameT1(dir);
            const eng::Vec3 r2 = eng::Cross(dir, r1);
            const float ringRadius = radius * (1.0f - 0.85f * share);
            int cur[k_StrandSides];
            for (int q = 0; q < k_StrandSides; ++q) {
                const float a = static_cast<float>(q) * 0.5f * eng::k_Pi;
                const eng::Vec3 nrm = r1 * std::cos(a) + r2 * std::sin(a);
                cur[q] = b.Add(at + nrm * ringRadius, nrm,
                               eng::Vec2(uOff + 0.04f * static_cast<float>(q), 0.3f + 0.45f * share), bone);
            }
            // The first ring has nothing to join; prev is read only after that ring has been
            // copied into it.
            if (ringIndex > 0) {
                for (int q = 0; q < k_StrandSides; ++q) {
                    const int q1 = (q + 1) % k_StrandSides;
                    const eng::Vec3 facing = b.pos[static_cast<size_t>(cur[q])] - at;
                    Tri(b, sub, prev[q], prev[q1], cur[q1], facing);
                    Tri(b, sub, prev[q], cur[q1], cur[q], facing);
                }
            }
            std::copy(cur, cur + k_StrandSides, prev);
            // The bend grows along the strand, from a weight of 0.1 at the root toward the tip, so
            // it curls over instead of leaning evenly.
            dir = eng::Normalized(dir + bend * (0.1f * (1.0f + 2.0f * share)));
            at = at + dir * (length / 5.0f);
        }
        SmoothNormals(b, sub, first, triStart, capN);
    }
}

void StumpCap::VesselStub(SkinBuild& b, int sub, eng::Vec3 c, eng::Vec3 n, float r, float length, StumpPart part,
                          Bone bone, eng::Random& rng) {
    const VesselShape shape = StumpAnatomy::ShapeOf(part);
    // A random turn about n, so flattened vessels do not all lie the same way.
    const eng::Vec3 t1 = TurnAbout(FrameT1(n), n, Draw(rng) * 360.0f);
    const eng::Vec3 t2 = eng::Cross(n, t1);
    // Each draw has its own statement because C++ does not fix the order in which operands are
    // evaluated; drawn inside the expression below, the two could swap between builds.
    const float a1 = Draw(rng);
    const float a2 = Draw(rng);
    // Each sideways part is at most 0.15, so the stub leans by no more than about 12 degrees.
    const eng::Vec3 axis = eng::Normalized(n + (t1 * (a1 - 0.5f) + t2 * (a2 - 0.5f)) * 0.3f);
    const int first = b.VertexCount();
    const size_t triStart = b.tris[static_cast<size_t>(sub)].size();
    std::vector<int> base(k_VesselSides), top(k_VesselSides), rim(k_VesselSides), in(k_VesselSides);
    for (int i = 0; i < k_VesselSides; ++i) {
        const float a = k_TwoPi * static_cast<float>(i) / k_VesselSides;
        const eng::Vec3 d = t1 * std::cos(a) + t2 * (shape.squash * std::sin(a));
        const float s = 2.0f * static_cast<float>(i) / k_VesselSides;
        const float h = length * LerpU(0.9f, 1.1f, Draw(rng));
        const auto k = static_cast<size_t>(i);
        base[k] = b.Add(c + d * (1.05f * r) - n * (0.6f * r), d, Tissue::UVMirrored(shape.cell, s, 0.42f), bone);
        top[k] = b.Add(c + d * r + axis * h, d, Tissue::UVMirrored(shape.cell, s, 0.56f), bone);
        rim[k] = b.Add(c + d * (shape.inner * r) + axis * (h - 0.05f * r), n, Tissue::UVMirrored(shape.cell, s, 0.62f),
                       bone);
        // A hollow vessel's inner ring drops 1.1 r below the top and switches to the lumen
        // texture, while a solid one rises slightly into a rounded end.
        if (shape.hollow)
            in[k] = b.Add(c + d * (0.85f * shape.inner * r) + axis * (h - 1.1f * r), n,
                          Tissue::UV(TissueCell::Lumen, 0.5f + 0.4f * std::cos(a), 0.5f + 0.4f * std::sin(a)), bone);
        else
            in[k] = b.Add(c + d * (0.5f * shape.inner * r) + axis * (h + 0.1f * r), n,
                          Tissue::UVMirrored(shape.cell, s, 0.5f), bone);
    }
    // Continues the inner ring's shape: deeper still for a hollow end, a little higher for a solid
    // one.
    const int centre =
        shape.hollow ? b.Add(c + axis * (length - 1.3f * r), n, Tissue::UV(TissueCell::Lumen, 0.5f, 0.5f), bone)
                     : b.Add(c + axis * (length + 0.16f * r), n, Tissue::UVMirrored(shape.cell, 0.5f, 0.5f), bone);
    StubTriangles(b, sub, k_VesselSides, base, top, rim, in, centre, c, n);
    SmoothNormals(b, sub, first, triStart, n);
}

// Sums the cross products of neighbouring points. The absolute value makes the winding irrelevant:
// a unit square seen face on sums to 2 and gives 1. An empty loop gives 0.
float StumpCap::Area(std::span<const eng::Vec3> loop, eng::Vec3 n) {
    eng::Vec3 sum(0.0f);
    for (size_t i = 0; i < loop.size(); ++i) sum += eng::Cross(loop[i], loop[(i + 1) % loop.size()]);
    return 0.5f * std::fabs(eng::Dot(n, sum));
}

eng::Vec3 StumpCap::ProjectOnPlane(eng::Vec3 x, eng::Vec3 dir, eng::Vec3 point, eng::Vec3 normal) {
    const float h = eng::Dot(dir, normal);
    // With normal (0, 1, 0), a plane through the origin, dir (0.6, 0.8, 0) and x = (0, 0.8, 0),
    // the factor is -1 and the point lands at (-0.6, 0, 0).
    if (std::fabs(h) > 0.0001f) return x + dir * (eng::Dot(point - x, normal) / h);
    return x - normal * eng::Dot(x - point, normal);
}

void StumpCap::Tri(SkinBuild& b, int sub, int x, int y, int z, eng::Vec3 facing) {
    const eng::Vec3 px = b.pos[static_cast<size_t>(x)];
    const eng::Vec3 face = eng::Cross(b.pos[static_cast<size_t>(y)] - px, b.pos[static_cast<size_t>(z)] - px);
    auto& list = b.tris[static_cast<size_t>(sub)];
    // Swapping the last two corners reverses the winding. A triangle without area counts as front
    // and keeps its order.
    const bool front = eng::Dot(face, facing) >= 0.0f;
    list.push_back(static_cast<uint32_t>(x));
    list.push_back(static_cast<uint32_t>(front ? y : z));
    list.push_back(static_cast<uint32_t>(front ? z : y));
}

// Adds up raw cross products, whose length grows with triangle area, so large faces weigh more in
// a shared normal. Call it once a piece's triangles are complete; vertices before first keep their
// normals.
void StumpCap::SmoothNormals(SkinBuild& b, int sub, int first, size_t triStart, eng::Vec3 fallback) {
    const auto f = static_cast<size_t>(std::max(first, 0));
    if (f >= b.pos.size()) return;
    std::vector<eng::Vec3> sum(b.pos.size() - f, eng::Vec3(0.0f));
    const auto& list = b.tris[static_cast<size_t>(sub)];
    for (size_t t = triStart; t + 2 < list.size(); t += 3) {
        const eng::Vec3 p0 = b.pos[list[t]];
        const eng::Vec3 face = eng::Cross(b.pos[list[t + 1]] - p0, b.pos[list[t + 2]] - p0);
        for (size_t k = 0; k < 3; ++k)
            if (list[t + k] >= f) sum[list[t + k] - f] += face;
    }
    // A sum this close to zero has no usable direction, and normalising it could give invalid
    // numbers.
    for (size_t i = 0; i < sum.size(); ++i)
        b.nrm[f + i] = eng::LengthSquared(sum[i]) <= 1e-16f ? fallback : eng::Normalized(sum[i]);
}

}  // namespace qm

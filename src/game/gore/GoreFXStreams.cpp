/*
 * Opens and calms blood streams, and turns a severed piece into a physics body that bleeds from
 * its cut. Stream builds a child object with a BloodStream and enters it in its owner's list,
 * which Staunch later searches for streams near a point. LaunchPiece fits a collider to the
 * piece's meshes, adds the body, then calls Stream and Spurt at the cut. Streams per owner and
 * pieces overall are capped by destroying the oldest before the new one is entered. The lists can
 * hold references to objects already gone, so entries are checked before use.
 */
#include <algorithm>
#include <cmath>

#include "engine/math/Rotation.h"
#include "engine/physics/Colliders.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "game/body/wounds/WoundDecal.h"
#include "game/feedback/TimedDestroy.h"
#include "game/gore/BloodStream.h"
#include "game/gore/GoreFX.h"
#include "game/gore/GoreKit.h"
#include "game/player/AvatarView.h"

namespace qm {
namespace {

// Launched and hanging pieces bleed from the cut.
constexpr float k_HangingRateShare = 0.4f;
constexpr float k_LaunchedRateShare = 0.7f;
constexpr float k_HangingHalfLife = 6.0f;   // s
constexpr float k_LaunchedHalfLife = 3.5f;  // s
constexpr float k_HangingSpeed = 0.4f;      // m/s
constexpr float k_LaunchedSpeed = 1.0f;     // m/s
// Goes to Spurt as its damage, so it sets only the number of drops; nothing is hurt by it.
constexpr float k_CutSpurtDamage = 25.0f;
constexpr float k_CutSpurtSpeed = 2.5f;  // m/s
// Piece bodies.
constexpr float k_PieceLinearDamping = 0.05f;
constexpr float k_PieceAngularDamping = 0.4f;
constexpr float k_MinHeadRadius = 0.06f;  // m
constexpr float k_HeadRadiusShare = 1.1f;
constexpr float k_LimbRadiusShare = 0.8f;
constexpr float k_MinLimbRadius = 0.02f;  // m
// A staunched stream.
constexpr float k_StaunchHalfLife = 1.2f;  // s
constexpr float k_StaunchRateShare = 0.25f;
constexpr float k_StaunchSpeed = 0.2f;  // m/s at most

// A stream marked for destruction can still be reached through its reference, so both the
// component and its object are asked.
bool StreamAlive(const eng::Ref<BloodStream>& ref) {
    const BloodStream* s = ref.Get();
    return s && !s->IsDestroying() && !s->Object().IsDestroying();
}

// Destroys the whole object that carries the stream, not just the component.
void DestroyStream(const eng::Ref<BloodStream>& ref) {
    if (BloodStream* s = ref.Get(); s && !s->Object().IsDestroying()) eng::Scene::Destroy(s->Object());
}

bool ObjectAlive(const eng::Ref<eng::GameObject>& ref) {
    const eng::GameObject* o = ref.Get();
    return o && !o->IsDestroying();
}

// Corner i of a box: +extent on x for bit 0, on y for bit 1, on z for bit 2, else -extent.
eng::Vec3 Corner(const eng::Bounds& b, int i) {
    // For example, i = 5 has bits 0 and 2 set and gives +x, -y, +z.
    return b.center + eng::Vec3((i & 1) ? b.extents.x : -b.extents.x, (i & 2) ? b.extents.y : -b.extents.y,
                                (i & 4) ? b.extents.z : -b.extents.z);
}

// The axis of the largest half-extent: x wins ties with y and z, then y wins over z.
int LongestAxis(eng::Vec3 e) {
    if (e.x >= e.y && e.x >= e.z) return 0;
    return e.y >= e.z ? 1 : 2;
}

}  // namespace

// Creates an empty list for an owner not seen before. Staunch uses find instead, so that a mere
// search adds no entry.
std::vector<eng::Ref<BloodStream>>& GoreFX::Streams(eng::GameObject* owner) {
    return m_StreamsByOwner[eng::Ref<eng::GameObject>(owner)];
}

// Answers null when gore is off or there is no parent, so callers must check the result. Without
// an owner the stream is neither counted against the cap nor found by Staunch.
BloodStream* GoreFX::Stream(eng::GameObject* owner, eng::Transform* parent, eng::Vec3 worldPos, eng::Vec3 worldDir,
                            float rate, float halfLife, float speed, bool pulse, BleedKind kind, AvatarView* source) {
    if (!On() || !parent) return nullptr;
    GoreFX& hub = *Instance();
    if (owner) {
        auto& list = hub.Streams(owner);
        // Dead entries go first; otherwise they would fill the cap and cost a live stream its
        // place.
        std::erase_if(list, [](const eng::Ref<BloodStream>& s) { return !StreamAlive(s); });
        const auto limit = static_cast<size_t>(std::max(hub.m_Cfg.maxStreamsPerBody, 0));
        // With a limit of 3 and three live streams, the oldest goes and the new one makes three
        // again. The empty check ends the loop when the limit is 0; the new stream is still
        // entered afterwards.
        while (!list.empty() && list.size() >= limit) {
            DestroyStream(list.front());
            list.erase(list.begin());
        }
    }
    eng::GameObject& object = eng::GameObject::Create(pulse ? "ArterialStream" : "BloodStream", parent);
    eng::Transform& t = object.GetTransform();
    t.SetLocalPosition(eng::Vec3(0.0f));
    t.SetLocalRotation(eng::Quat::Identity());
    t.SetLocalScale(eng::k_One3);
    // A direction too short to normalise falls back to straight down, unlike the emitters, which
    // fall back to up.
    const eng::Vec3 forward =
        eng::LengthSquared(worldDir) > k_DirEpsilon ? eng::Normalized(worldDir) : eng::Vec3(0.0f, -1.0f, 0.0f);
    // Set in world space after parenting, so the stream starts exactly at the wound and then
    // follows the parent.
    t.SetPositionAndRotation(worldPos, eng::LookRotation(forward, eng::k_Up));

    BloodStream& stream = object.AddComponent<BloodStream>();
    stream.source = source;
    stream.rate = rate;
    stream.halfLife = halfLife;
    stream.speed = speed;
    // Pulse and kind are brought into line: a pulsing capillary stream becomes arterial, and an
    // arterial one pulses even if pulse was false. Other kinds keep their kind and take pulse as
    // given.
    stream.kind = pulse && kind == BleedKind::Capillary ? BleedKind::Arterial : kind;
    stream.pulse = pulse || kind == BleedKind::Arterial;
    stream.beatsPerMinute = hub.m_Cfg.heartRate;
    if (owner) hub.Streams(owner).push_back(eng::Ref<BloodStream>(stream));
    return &stream;
}

// Does not ask On(), so streams already running can be calmed after gore is switched off.
void GoreFX::Staunch(eng::GameObject* owner, eng::Vec3 point, float radius) {
    GoreFX* hub = Instance();
    if (!hub || !owner) return;
    const auto found = hub->m_StreamsByOwner.find(eng::Ref<eng::GameObject>(owner));
    if (found == hub->m_StreamsByOwner.end()) return;
    for (const auto& ref : found->second) {
        if (!StreamAlive(ref)) continue;
        BloodStream& s = *ref.Get();
        if (eng::Distance(s.GetTransform().Position(), point) > radius) continue;
        s.pulse = false;
        s.halfLife = k_StaunchHalfLife;
        // Multiplied rather than set, so repeated calls add up: a rate of 8 drops to 2, then to
        // 0.5. The speed is only ever lowered.
        s.rate *= k_StaunchRateShare;
        s.speed = std::min(s.speed, k_StaunchSpeed);
    }
}

// Takes charge of the piece: without a hub it is destroyed and the answer is null, so the caller
// must not go on using it. With gore off the piece still flies, only without blood.
eng::Rigidbody* GoreFX::LaunchPiece(eng::GameObject* owner, eng::GameObject& piece, eng::Vec3 velocity,
                                    eng::Vec3 angular, float mass, eng::Vec3 cutPoint, eng::Vec3 cutNormal, bool head,
                                    bool hanging) {
    GoreFX* hub = Instance();
    if (!hub) {
        eng::Scene::Destroy(piece);
        return nullptr;
    }

    // The piece's local box from the corners of every mesh below it (wound decals aside).
    eng::Transform& root = piece.GetTransform();
    // Lets the first corner start the box. Growing from the zero box would pull in the piece's
    // origin: corners from x 0.2 to 0.5 would give 0 to 0.5.
    bool any = false;
    eng::Bounds box{eng::Vec3(0.0f), eng::Vec3(0.0f)};
    for (const eng::MeshRenderer* renderer : piece.GetComponentsInChildren<eng::MeshRenderer>(true)) {
        if (renderer->GetComponent<WoundDecal>()) continue;
        const eng::MeshFilter* filter = renderer->GetComponent<eng::MeshFilter>();
        const eng::Mesh* mesh = filter ? filter->GetMesh().get() : nullptr;
        if (!mesh) continue;
        const eng::Bounds& b = mesh->GetBounds();
        const eng::Transform& rt = renderer->GetTransform();
        for (int i = 0; i < 8; ++i) {
            // Goes through world space because a child may be turned or scaled against the root;
            // taking all eight corners keeps the turned box enclosed.
            const eng::Vec3 local = root.InverseTransformPoint(rt.TransformPoint(Corner(b, i)));
            if (!any) {
                box = {local, eng::Vec3(0.0f)};
                any = true;
            } else {
                box.Encapsulate(local);
            }
        }
    }

    const eng::Vec3 e = box.extents;
    if (head) {
        eng::SphereCollider& sphere = piece.AddComponent<eng::SphereCollider>();
        sphere.SetCenter(box.center);
        // Half-extents of 0.09, 0.12 and 0.10 give a radius of 0.099; a piece without meshes gets
        // the least radius.
        sphere.SetRadius(std::max(k_MinHeadRadius, k_HeadRadiusShare * std::min({e.x, e.y, e.z})));
    } else {
        const int axis = LongestAxis(e);
        const float along = e[axis];
        // The modulo picks the two axes across the limb, and the thinner one counts. Half-extents
        // 0.05, 0.20, 0.04 give axis 1, r 0.04, radius 0.032 and height 0.40.
        const float r = std::min(e[(axis + 1) % 3], e[(axis + 2) % 3]);
        const float radius = std::min(std::max(k_LimbRadiusShare * r, k_MinLimbRadius), along);
        eng::CapsuleCollider& capsule = piece.AddComponent<eng::CapsuleCollider>();
        capsule.SetCenter(box.center);
        capsule.SetDirection(axis);
        capsule.SetRadius(radius);
        capsule.SetHeight(std::max(2.0f * along, 2.0f * radius));
    }

    eng::Rigidbody& body = piece.AddComponent<eng::Rigidbody>();
    body.SetMass(mass);
    body.SetInterpolate(true);
    body.SetSpeculative(true);
    body.SetLinearDamping(k_PieceLinearDamping);
    body.SetAngularDamping(k_PieceAngularDamping);
    body.SetVelocity(velocity);
    body.SetAngularVelocity(angular);

    if (On()) {
        const GoreConfig& cfg = hub->m_Cfg;
        // The stream hangs on the piece and has no owner, so it takes no place in the body's cap.
        // Passing !hanging as pulse makes a launched piece's stream arterial despite the capillary
        // kind given. A stump rate of 10 becomes 7 launched or 4 hanging.
        Stream(nullptr, &root, cutPoint, -cutNormal,
               cfg.stumpStreamRate * (hanging ? k_HangingRateShare : k_LaunchedRateShare),
               hanging ? k_HangingHalfLife : k_LaunchedHalfLife, hanging ? k_HangingSpeed : k_LaunchedSpeed, !hanging,
               BleedKind::Capillary);
        Spurt(cutPoint, -cutNormal, k_CutSpurtDamage, k_CutSpurtSpeed);
    }
    // A hanging piece gets no timer, but it still counts toward the cap below and can be destroyed
    // by it.
    if (!hanging) piece.AddComponent<TimedDestroy>(hub->m_Cfg.pieceLifetime);

    auto& all = hub->m_AllPieces;
    std::erase_if(all, [](const eng::Ref<eng::GameObject>& p) { return !ObjectAlive(p); });
    const auto limit = static_cast<size_t>(std::max(hub->m_Cfg.maxPieces, 0));
    while (!all.empty() && all.size() >= limit) {
        if (eng::GameObject* oldest = all.front().Get(); oldest && !oldest->IsDestroying())
            eng::Scene::Destroy(*oldest);
        all.erase(all.begin());
    }
    // Entered after the trimming, so a new piece cannot be removed by its own launch.
    all.push_back(eng::Ref<eng::GameObject>(piece));
    // This list is not trimmed here, so it may keep references to pieces that the cap or the timer
    // has destroyed.
    if (owner) hub->m_PiecesByOwner[eng::Ref<eng::GameObject>(owner)].push_back(eng::Ref<eng::GameObject>(piece));
    return &body;
}

}  // namespace qm

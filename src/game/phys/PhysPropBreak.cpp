// A prop's impacts: their sound and feel, and breaking into six boards under a hard enough one.

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

#include "engine/interaction/GrabInteractable.h"
#include "engine/math/Scalar.h"
#include "engine/physics/Colliders.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/system/Time.h"
#include "game/core/Layers.h"
#include "game/feedback/ImpactAudio.h"
#include "game/feedback/TimedDestroy.h"
#include "game/phys/PhysProp.h"

#include "game/phys/NetworkProp.h"

namespace qm {

using eng::Vec3;

namespace {

constexpr float k_BoardSpeedMin = 0.8f;  // m/s outward from the box's middle
constexpr float k_BoardSpeedMax = 2.2f;
constexpr float k_BlowSpeedMin = 0.2f;  // m/s along the blow
constexpr float k_BlowSpeedMax = 1.2f;
constexpr float k_LiftMin = 0.3f;  // m/s upward
constexpr float k_LiftMax = 1.2f;
constexpr float k_SpinMin = 2.0f;  // rad/s
constexpr float k_SpinMax = 9.0f;

// A unit cube centred on its origin, four vertices a face so each face is flat-shaded; a board is
// this cube scaled to its size.
std::shared_ptr<eng::Mesh> MakeCube() {
    auto mesh = eng::Mesh::Create("Board");
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;
    std::vector<eng::Vec2> uvs;
    std::vector<uint32_t> triangles;
    for (int axis = 0; axis < 3; ++axis) {
        for (float side : {-1.0f, 1.0f}) {
            Vec3 n(0.0f);
            n[axis] = side;
            Vec3 u(0.0f);
            u[(axis + 1) % 3] = 1.0f;
            Vec3 v(0.0f);
            v[(axis + 2) % 3] = 1.0f;
            // Wound so the face turns its front outward whichever side it is on.
            if (side < 0.0f) std::swap(u, v);
            const auto base = static_cast<uint32_t>(positions.size());
            const std::array<eng::Vec2, 4> corners = {eng::Vec2(-1, -1), eng::Vec2(1, -1), eng::Vec2(1, 1),
                                                      eng::Vec2(-1, 1)};
            for (const eng::Vec2& c : corners) {
                positions.push_back((n + u * c.x + v * c.y) * 0.5f);
                normals.push_back(n);
                uvs.emplace_back((c.x + 1.0f) * 0.5f, (c.y + 1.0f) * 0.5f);
            }
            // Two triangles over the face's four corners. The swap above makes u cross v equal n
            // on either side, so this one order fits all six faces. `base` shifts it to the face's
            // own vertices: the third face starts at 8 and gets 8, 10, 9, 8, 11, 10.
            for (uint32_t k : {0u, 2u, 1u, 0u, 3u, 2u}) triangles.push_back(base + k);
        }
    }
    mesh->SetVertices(positions);
    mesh->SetNormals(normals);
    mesh->SetUVs(uvs);
    mesh->SetTriangles(triangles);
    mesh->RecalculateBounds();
    return mesh;
}

const std::shared_ptr<eng::Mesh>& CubeMesh() {
    // Built at the first break and then shared by every board, so a change to this mesh would show
    // on all boards at once. A board's own size lives in its transform's scale.
    static const std::shared_ptr<eng::Mesh> s_Cube = MakeCube();
    return s_Cube;
}

// The box the boards are cut from: its frame, size and centre in that frame.
struct CutBox {
    const eng::Transform* frame = nullptr;
    Vec3 size{0.0f};
    Vec3 centre{0.0f};
};

// Takes the first box collider found, then the first mesh's bounds, then a fallback cube on the
// prop itself, so `frame` is never null. The size already includes the frame's world scale while
// the centre does not, because the caller sends the centre through TransformPoint, which applies
// the scale. Mesh extents are half sizes: 0.25 at scale 2 gives a side of 1.
CutBox MeasureBox(const eng::GameObject& prop) {
    if (const eng::BoxCollider* box = prop.GetComponentInChildren<eng::BoxCollider>(true)) {
        const eng::Transform& t = box->GetTransform();
        return CutBox{&t, box->Size() * t.LossyScale(), box->Center()};
    }
    const eng::MeshFilter* filter = prop.GetComponentInChildren<eng::MeshFilter>(true);
    const eng::Transform& t = filter ? filter->GetTransform() : prop.GetTransform();
    const eng::Mesh* mesh = filter ? filter->GetMesh().get() : nullptr;
    if (mesh) return CutBox{&t, mesh->GetBounds().extents * 2.0f * t.LossyScale(), mesh->GetBounds().center};
    return CutBox{&t, Vec3(PhysProp::k_FallbackBoxSize) * t.LossyScale(), Vec3(0.0f)};
}

}  // namespace

// Runs two separate tests on one contact: sound and hand feel, limited to one per k_SoundInterval,
// and the break, tested on each contact that passes the checks at the top. A push slower than
// k_MinImpactSpeed is dropped before either, so slow pressure cannot break the prop however large
// its impulse.
void PhysProp::OnContact(const eng::Collision& collision) {
    if (!m_Running || m_Broken || !m_Body || collision.points.empty()) return;
    const float speed = eng::Length(collision.relativeVelocity);
    if (speed < k_MinImpactSpeed) return;
    const float impulse = eng::Length(collision.impulse);
    const Vec3 point = collision.points.front().point;
    const double now = eng::Time::Now();
    if (now >= m_NextSound) {
        m_NextSound = now + k_SoundInterval;
        const PhysSound sound = PhysMats::Sound(material, PhysMats::Of(collision.otherCollider), speed);
        // The stronger of impulse and speed counts, each measured against its own full-loudness
        // value, and the floor keeps a weak impact audible. The sum is clamped to 1. The
        // material's gain scales the sound only; the hands feel the plain loudness.
        const float loudness = eng::Clamp01(std::max(impulse / k_LoudImpulse, speed / k_LoudSpeed) + k_LoudFloor);
        ImpactAudio::Play(sound.kind, point, loudness * sound.gain);
        if (IsHeld()) {
            Feel(m_Drive->HeldHand(), loudness);
            if (m_Drive->SupportHand() != Hand::None) Feel(m_Drive->SupportHand(), k_SupportFeelShare * loudness);
        }
    }
    // A breakImpulse of zero or less makes the prop unbreakable. This stands outside the sound's
    // interval, so a hard blow right after a soft one still breaks it.
    if (breakImpulse > 0.0f && impulse >= breakImpulse) {
        // A networked prop breaks when the server says so, on every peer at once.
        if (Networked()) {
            GetComponent<NetworkProp>()->ReportBreak(point, collision.relativeVelocity);
        } else {
            BreakLocal(point, collision.relativeVelocity, true);
        }
    }
}

// Replaces the prop with six loose boards, one per side of its measured box. `at` only places the
// crack's sound, while `blow` gives a direction and its length is discarded. m_Broken is set
// before anything else happens, so a second call, even one raised while the grab is being
// cancelled, makes no second set of boards.
void PhysProp::BreakLocal(Vec3 at, Vec3 blow, bool destroy) {
    if (m_Broken) return;
    m_Broken = true;
    if (eng::GrabInteractable* grab = m_Grab.Get(); grab && grab->IsSelected()) grab->CancelSelections();
    ImpactAudio::Play(ImpactSound::Crack, at, 1.0f);

    const CutBox box = MeasureBox(Object());
    const eng::Quat rotation = box.frame->Rotation();
    const Vec3 centre = box.frame->TransformPoint(box.centre);
    const eng::Rigidbody* body = m_Body.Get();
    // The boards inherit the prop's motion. A kinematic body is moved by other means than its
    // velocity, so it counts as standing still here.
    const Vec3 baseVelocity = body && !body->IsKinematic() ? body->Velocity() : Vec3(0.0f);
    const float blowLength = eng::Length(blow);
    // Too short a blow has no usable direction; zero drops its share from the boards' velocity and
    // avoids dividing by almost nothing.
    const Vec3 d = blowLength > k_MinBlowLength ? blow / blowLength : Vec3(0.0f);
    const eng::Renderer* look = Object().GetComponentInChildren<eng::Renderer>(true);
    const std::shared_ptr<eng::Material> boardMaterial =
        look && !look->Materials().empty() ? look->Materials().front() : nullptr;
    const float boardMass = std::max(mass * k_BoardMassShare, k_MinBoardMass);
    const std::string name = Object().Name() + "_Board";

    for (int axis = 0; axis < 3; ++axis) {
        for (float side : {-1.0f, 1.0f}) {
            Vec3 size = box.size;
            size[axis] = k_BoardThickness;
            size *= k_BoardShrink;
            Vec3 along(0.0f);
            // Sets the board half its thickness inside the box's face, so that before shrinking
            // the outer sides line up. With a box 0.4 m wide and boards 0.02 m thick, the centres
            // lie 0.19 m either side of the middle.
            along[axis] = side * (box.size[axis] * 0.5f - k_BoardThickness * 0.5f);
            PhysProp* piece = nullptr;
            eng::Rigidbody* boardBody = nullptr;
            {
                // Built in one batch, so the board's prop sets itself up with its material chosen.
                eng::Scene::Batch batch;
                eng::GameObject& board = eng::GameObject::Create(name);
                board.SetLayer(Layers::Prop);
                board.GetTransform().SetPositionAndRotation(centre + rotation * along, rotation);
                board.GetTransform().SetLocalScale(size);
                board.AddComponent<eng::MeshFilter>(CubeMesh());
                auto& renderer = board.AddComponent<eng::MeshRenderer>();
                if (boardMaterial) renderer.SetMaterial(boardMaterial);
                board.AddComponent<eng::BoxCollider>();
                boardBody = &board.AddComponent<eng::Rigidbody>();
                boardBody->SetInterpolate(true);
                boardBody->SetSpeculative(true);
                piece = &board.AddComponent<PhysProp>();
                piece->material = material;
                piece->mass = boardMass;
                board.AddComponent<TimedDestroy>(k_BoardLife);
            }
            // Called once the batch has closed and the board has set itself up, with `mass`
            // already holding the board's share.
            piece->SetMass();
            Vec3 out(0.0f);
            out[axis] = side;
            boardBody->SetVelocity(rotation * out * s_Random.Range(k_BoardSpeedMin, k_BoardSpeedMax) + baseVelocity -
                                   d * s_Random.Range(k_BlowSpeedMin, k_BlowSpeedMax) +
                                   eng::k_Up * s_Random.Range(k_LiftMin, k_LiftMax));
            // The random vector gives the axis and also a length of up to 1, so k_SpinMax is the
            // ceiling: a vector 0.5 long times 4 spins at 2 rad/s.
            boardBody->SetAngularVelocity(s_Random.InsideUnitSphere() * s_Random.Range(k_SpinMin, k_SpinMax));
        }
    }

    if (destroy) {
        eng::Scene::Destroy(Object());
        return;
    }
    // The caller keeps the object in this case, so it stays in the scene, unseen and untouchable,
    // with m_Broken still set.
    for (eng::Renderer* renderer : Object().GetComponentsInChildren<eng::Renderer>(true)) renderer->SetEnabled(false);
    for (eng::Collider* collider : Object().GetComponentsInChildren<eng::Collider>(true)) collider->SetEnabled(false);
}

}  // namespace qm

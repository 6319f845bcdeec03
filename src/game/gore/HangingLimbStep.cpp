// A hanging limb while it hangs: the anchor glued to the moving stump each physics step, the
// strip of skin drawn across the gap each frame, and the joint giving way.

#include <array>

#include "engine/physics/Joint.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/LineRenderer.h"
#include "engine/scene/GameObject.h"
#include "game/feedback/ImpactAudio.h"
#include "game/gore/HangingLimb.h"

namespace qm {

namespace {

constexpr float k_TeleportSq = 0.35f * 0.35f;  // squared m of anchor travel in one step that is a jump
constexpr float k_BreakSquelch = 0.8f;

}  // namespace

void HangingLimb::OnPhysicsStep() {
    if (m_Freed) return;
    eng::GameObject* boneObject = m_Bone.Get();
    eng::Rigidbody* piece = m_Piece.Get();
    if (boneObject == nullptr || boneObject->IsDestroying() || piece == nullptr || piece->IsDestroying()) {
        Free(eng::Vec3(0.0f));
        return;
    }
    eng::Rigidbody* anchor = m_Anchor.Get();
    if (anchor == nullptr) return;
    const eng::Transform& bone = boneObject->GetTransform();
    const eng::Vec3 target = bone.TransformPoint(m_Local);
    const eng::Vec3 jump = target - m_LastAnchor;
    if (eng::LengthSquared(jump) > k_TeleportSq) {
        // The body jumped (a respawn, a teleport): the piece goes along instead of stretching the joint.
        anchor->SetPosition(target);
        piece->SetPosition(piece->Position() + jump);
    } else {
        anchor->MovePosition(target);
    }
    anchor->MoveRotation(bone.Rotation());
    m_LastAnchor = target;
}

void HangingLimb::OnLateFrame() {
    eng::LineRenderer* strip = m_Flap.Get();
    const eng::GameObject* boneObject = m_Bone.Get();
    const eng::Rigidbody* piece = m_Piece.Get();
    if (strip == nullptr || boneObject == nullptr || piece == nullptr) return;
    const eng::Transform& bone = boneObject->GetTransform();
    const eng::Transform& p = piece->GetTransform();
    const eng::Vec3 boneHinge = bone.TransformPoint(m_Local);
    const eng::Vec3 pieceHinge = p.TransformPoint(m_PieceLocal);
    const std::array<eng::Vec3, 3> points{boneHinge - bone.Up() * k_StripBack, (boneHinge + pieceHinge) * 0.5f,
                                          pieceHinge + p.Up() * k_StripBack};
    strip->SetPositions(points);
}

void HangingLimb::OnJointBroken() {
    if (m_Freed) return;
    m_Joint.Reset();
    if (const eng::Rigidbody* piece = m_Piece.Get()) {
        ImpactAudio::Play(ImpactSound::Squelch, piece->Position(), k_BreakSquelch);
    }
    Free(eng::Vec3(0.0f));
}

}  // namespace qm

/*
 * Turns jaw, lid, brow and mouth weights into local bone rotations, and eases a corpse's face from
 * its starting weights to slack ones through the same path as it ages.
 */
#include "game/body/skin/FacePose.h"

#include <algorithm>

#include "engine/math/Rotation.h"
#include "engine/math/Scalar.h"
#include "engine/render/Mesh.h"
#include "engine/scene/GameObject.h"
#include "engine/system/Time.h"

namespace qm {

float FacePose::Angle(const FaceBone& d, float jaw, float lids, float brows, float mouth) {
    // The first nonzero field picks the weight that turns the bone. With open at 20, a jaw of 0
    // gives -1 degree and a jaw of 1 gives 20.
    if (d.open != 0.0f) return (jaw * 1.05f - 0.05f) * d.open;
    if (d.close != 0.0f || d.wide != 0.0f) return lids >= 0.0f ? d.close * lids : d.wide * -lids;
    if (d.stretch != 0.0f || d.purse != 0.0f) return mouth >= 0.0f ? d.stretch * mouth : d.purse * -mouth;
    return d.pain * brows;
}

void FacePose::Apply(std::span<eng::Transform* const> bones, std::span<const FaceBone> defs, float jaw, float lids,
                     float brows, float mouth) {
    const size_t n = std::min(bones.size(), defs.size());
    for (size_t i = 0; i < n; ++i) {
        if (!bones[i]) continue;
        const FaceBone& d = defs[i];
        bones[i]->SetLocalRotation(eng::AngleAxis(Angle(d, jaw, lids, brows, mouth), d.axis));
    }
}

void CorpseFace::Advance(float dt) {
    m_Age += dt;
    // A relax of zero skips the division and goes slack at once when hold is reached.
    float s = eng::Clamp01(relax > 0.0f ? (m_Age - hold) / relax : (m_Age >= hold ? 1.0f : 0.0f));
    s = s * s * (3.0f - 2.0f * s);
    std::vector<eng::Transform*> transforms;
    transforms.reserve(bones.size());
    // Missing bones stay as null entries, so later ones still pair with their defs by index.
    for (const auto& b : bones) transforms.push_back(b ? &b.Get()->GetTransform() : nullptr);
    FacePose::Apply(transforms, defs, jaw + (k_DeadJaw - jaw) * s, lids + (k_DeadLids - lids) * s, brows * (1.0f - s),
                    mouth * (1.0f - s));
    // Tested after the pose is applied, so the fully slack face is set before updates stop.
    if (m_Age > hold + relax) SetEnabled(false);
}

void CorpseFace::OnFrame() { Advance(eng::Time::Delta()); }

}  // namespace qm

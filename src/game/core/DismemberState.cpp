/*
 * Packs a cut into small integers and keeps at most one per limb chain, where a new cut replaces
 * the stored one only if it lies nearer the trunk. ApplyCut finds the bone's chain, compares with
 * the stored cut and writes a packed one through Set; TearOff can later clear the hanging flag in
 * place. The queries read the same five slots, and a slot that holds no cut leaves its limb whole.
 */
#include "game/core/DismemberState.h"

#include <algorithm>
#include <cmath>

#include "engine/math/Scalar.h"
#include "game/core/BodyTables.h"
#include "game/net/records/RecordHash.h"

namespace qm {

namespace {

constexpr float k_MinNormalLengthSquared = 1e-6f;  // shorter than this the normal has no direction

int8_t NormalByte(float component) {
    const int64_t rounded = eng::RoundHalfEven(static_cast<double>(component * LimbCut::k_NormalScale));
    return static_cast<int8_t>(std::clamp<int64_t>(rounded, -127, 127));
}

}  // namespace

eng::Vec3 LimbCut::Normal() const {
    return {static_cast<float>(nx) / k_NormalScale, static_cast<float>(ny) / k_NormalScale,
            static_cast<float>(nz) / k_NormalScale};
}

bool LimbCut::SamePlace(const LimbCut& o) const {
    return boneCode == o.boneCode && t == o.t && nx == o.nx && ny == o.ny && nz == o.nz;
}

bool LimbCut::Equals(const LimbCut& o) const { return SamePlace(o) && flags == o.flags; }

size_t LimbCut::Hash() const { return RecordHash().Add(boneCode).Add(t).Add(nx).Add(ny).Add(nz).Add(flags).Value(); }

LimbCut LimbCut::Make(qm::Bone bone, float t, eng::Vec3 normal, bool hanging) {
    const float lengthSquared = eng::Dot(normal, normal);
    // The test also keeps a zero normal from causing a division by zero; such a cut faces along
    // the up axis instead.
    const eng::Vec3 unit = lengthSquared > k_MinNormalLengthSquared ? normal / std::sqrt(lengthSquared) : eng::k_Up;

    LimbCut cut;
    // Shifted by one because 0 is kept for no cut: ForearmL, value 5, is stored as 6.
    cut.boneCode = static_cast<uint8_t>(static_cast<int>(bone) + 1);
    // Never 0: a cut made at the very start of a bone still lies 1/250 along it.
    const int64_t position = eng::RoundHalfEven(static_cast<double>(t * k_TScale));
    // A t of 0.5 becomes 125; a position past the bone's end is held at 250.
    cut.t = static_cast<uint8_t>(std::clamp<int64_t>(position, 1, 250));
    cut.nx = NormalByte(unit.x);
    cut.ny = NormalByte(unit.y);
    cut.nz = NormalByte(unit.z);
    cut.flags = hanging ? HangingFlag : 0;
    return cut;
}

template <class Self>
auto* DismemberState::SlotOf(Self& self, LimbChain chain) {
    using Pointer = decltype(&self.leftArm);
    switch (chain) {
        case LimbChain::LeftArm:
            return &self.leftArm;
        case LimbChain::RightArm:
            return &self.rightArm;
        case LimbChain::LeftLeg:
            return &self.leftLeg;
        case LimbChain::RightLeg:
            return &self.rightLeg;
        case LimbChain::Neck:
            return &self.neck;
        default:
            // The cast gives this return the same pointer type as the others, const or not; a bare
            // nullptr would break the deduction of auto*.
            return static_cast<Pointer>(nullptr);
    }
}

LimbCut DismemberState::Get(LimbChain chain) const {
    const LimbCut* slot = SlotOf(*this, chain);
    return slot != nullptr ? *slot : LimbCut{};
}

void DismemberState::Set(LimbChain chain, const LimbCut& cut) {
    if (LimbCut* slot = SlotOf(*this, chain)) *slot = cut;
}

bool DismemberState::Any() const {
    return leftArm.IsCut() || rightArm.IsCut() || leftLeg.IsCut() || rightLeg.IsCut() || neck.IsCut();
}

int DismemberState::LegsLost() const { return (leftLeg.IsCut() ? 1 : 0) + (rightLeg.IsCut() ? 1 : 0); }

bool DismemberState::HandUsable(Hand hand) const {
    if (hand == Hand::None) return true;
    return hand == Hand::Left ? !leftArm.IsCut() : !rightArm.IsCut();
}

bool DismemberState::IsBoneRemoved(Bone bone) const {
    const LimbChain chain = LimbChains::ChainOf(bone);
    if (chain == LimbChain::None) return false;
    const LimbCut cut = Get(chain);
    // Must come before cut.Bone(): a code of 0 would turn into 255, which is no bone.
    if (!cut.IsCut()) return false;
    return LimbChains::Order(bone) > LimbChains::Order(cut.Bone());
}

bool DismemberState::TryGetCut(Bone bone, LimbCut& cut) const {
    cut = Get(LimbChains::ChainOf(bone));
    return cut.IsCut() && cut.Bone() == bone;
}

bool DismemberState::ApplyCut(Bone bone, float t, eng::Vec3 normal, bool hanging) {
    const LimbChain chain = LimbChains::ChainOf(bone);
    // A bone further out than the stored cut is refused here. A bone nearer the trunk passes this
    // check and the next, and its cut overwrites the whole stored record, flags included.
    if (chain == LimbChain::None || IsBoneRemoved(bone)) return false;
    const LimbCut stored = Get(chain);
    // On the same bone the stored cut is nearer the trunk, or in the same place.
    if (stored.IsCut() && stored.Bone() == bone && t >= stored.T()) return false;
    // A head comes off or stays: a neck cut never hangs.
    Set(chain, LimbCut::Make(bone, t, normal, hanging && chain != LimbChain::Neck));
    return true;
}

bool DismemberState::TearOff(LimbChain chain) {
    LimbCut* slot = SlotOf(*this, chain);
    if (slot == nullptr || !slot->IsHanging()) return false;
    // Bone, position and normal stay, so SamePlace still matches the earlier cut while Equals does
    // not.
    slot->flags = static_cast<uint8_t>(slot->flags & ~LimbCut::HangingFlag);
    return true;
}

bool DismemberState::Equals(const DismemberState& o) const {
    return leftArm == o.leftArm && rightArm == o.rightArm && leftLeg == o.leftLeg && rightLeg == o.rightLeg &&
           neck == o.neck;
}

// Covers the same five cuts as Equals, flags included, so equal states hash alike.
size_t DismemberState::Hash() const {
    return RecordHash()
        .Add(leftArm.Hash())
        .Add(rightArm.Hash())
        .Add(leftLeg.Hash())
        .Add(rightLeg.Hash())
        .Add(neck.Hash())
        .Value();
}

}  // namespace qm

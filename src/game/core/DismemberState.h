#pragma once
// Which parts of one body are cut off or half cut through: one cut per cuttable bone chain. The
// server writes it when a hit severs a limb; every peer reads it to cut the body and to ignore the
// bones that are gone. A chain keeps only the cut nearest the trunk: anything further out is
// already lost with it.

#include <cstddef>
#include <cstdint>

#include "engine/math/Vector.h"
#include "game/core/Enums.h"

namespace qm {

// One cut, six bytes: the bone, where along it, the cut plane's normal in the bone's frame, and
// whether the limb still hangs on. The plane passes through (0, T() x bone length, 0).
struct LimbCut {
    static constexpr uint8_t HangingFlag = 1;
    static constexpr float k_TScale = 250.0f;       // t byte per unit of the bone's length
    static constexpr float k_NormalScale = 127.0f;  // normal byte per unit

    uint8_t boneCode = 0;  // the cut bone + 1; 0 means no cut
    uint8_t t = 0;         // position along the bone x 250, 1..250 for a made cut
    int8_t nx = 0;
    int8_t ny = 0;
    int8_t nz = 0;
    uint8_t flags = 0;

    // A replicated code past the 16 game bones names no bone: it is no cut, everywhere.
    bool IsCut() const { return boneCode != 0 && boneCode <= k_BoneCount; }
    // Meaningless while not cut.
    qm::Bone Bone() const { return static_cast<qm::Bone>(boneCode - 1); }
    float T() const { return static_cast<float>(t) / k_TScale; }
    eng::Vec3 Normal() const;
    bool IsHanging() const { return IsCut() && (flags & HangingFlag) != 0; }
    // Same bone, position and normal; a cut that went from hanging to severed is in the same place.
    bool SamePlace(const LimbCut& o) const;
    bool Equals(const LimbCut& o) const;
    bool operator==(const LimbCut& o) const { return Equals(o); }
    size_t Hash() const;

    static LimbCut Make(qm::Bone bone, float t, eng::Vec3 normal, bool hanging);

    template <class Stream>
    void NetworkSerialize(Stream& stream) {
        stream(boneCode, t, nx, ny, nz, flags);
    }
};

// The five cuts of a body, 30 bytes on the wire. All zero is an intact body.
struct DismemberState {
    LimbCut leftArm;
    LimbCut rightArm;
    LimbCut leftLeg;
    LimbCut rightLeg;
    LimbCut neck;

    // The empty cut for a value that is none of the five chains.
    LimbCut Get(LimbChain chain) const;
    // A value that is none of the five chains is ignored.
    void Set(LimbChain chain, const LimbCut& cut);
    bool Any() const;
    // Leg chains carrying a cut, hanging ones included.
    int LegsLost() const;
    // A hanging arm cannot hold anything either. `None` is always usable.
    bool HandUsable(Hand hand) const;
    // True for a bone further from the trunk than its chain's cut; the cut bone itself stays.
    bool IsBoneRemoved(Bone bone) const;
    // `cut` becomes the cut of the bone's chain (empty off every chain); true only when that cut sits
    // on exactly this bone.
    bool TryGetCut(Bone bone, LimbCut& cut) const;
    // Records a new cut; false when the bone is already gone or a cut nearer the trunk stands.
    bool ApplyCut(Bone bone, float t, eng::Vec3 normal, bool hanging);
    bool IsHanging(LimbChain chain) const { return Get(chain).IsHanging(); }
    // A hanging limb comes off completely; false (and no change) unless the chain's cut hangs.
    bool TearOff(LimbChain chain);

    bool Equals(const DismemberState& o) const;
    bool operator==(const DismemberState& o) const { return Equals(o); }
    size_t Hash() const;

    template <class Stream>
    void NetworkSerialize(Stream& stream) {
        stream(leftArm, rightArm, leftLeg, rightLeg, neck);
    }

private:
    // The field of a chain, or null for a value that is no chain; const or not after `self`.
    template <class Self>
    static auto* SlotOf(Self& self, LimbChain chain);
};

}  // namespace qm

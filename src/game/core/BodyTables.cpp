/*
 * Maps bones to limbs and to cuttable chains. ChainOf scans a table for the row holding a bone,
 * Bones hands out that row as a view, and Order searches the view for the bone's place. Limbs::Of
 * has its own switch, so the neck and head have a chain but no limb.
 */
#include "game/core/BodyTables.h"

namespace qm {

namespace {

struct ChainRow {
    std::array<Bone, 3> bones;
    // Bones in use; the neck row's Bone::Count is filler beyond it and never matches.
    int size;
};

// The row index is cast to and from LimbChain, so rows must follow its values.
constexpr std::array<ChainRow, k_LimbChainCount> k_Chains{{
    {{Bone::UpperArmL, Bone::ForearmL, Bone::HandL}, 3},
    {{Bone::UpperArmR, Bone::ForearmR, Bone::HandR}, 3},
    {{Bone::ThighL, Bone::ShinL, Bone::FootL}, 3},
    {{Bone::ThighR, Bone::ShinR, Bone::FootR}, 3},
    {{Bone::Neck, Bone::Head, Bone::Count}, 2},
}};

}  // namespace

int Limbs::Of(Bone bone) {
    switch (bone) {
        case Bone::UpperArmL:
        case Bone::ForearmL:
        case Bone::HandL:
            return ArmL;
        case Bone::UpperArmR:
        case Bone::ForearmR:
        case Bone::HandR:
            return ArmR;
        case Bone::ThighL:
        case Bone::ShinL:
        case Bone::FootL:
            return LegL;
        case Bone::ThighR:
        case Bone::ShinR:
        case Bone::FootR:
            return LegR;
        default:
            return -1;
    }
}

LimbChain LimbChains::ChainOf(Bone bone) {
    for (int chain = 0; chain < k_LimbChainCount; ++chain) {
        const ChainRow& row = k_Chains[chain];
        for (int i = 0; i < row.size; ++i) {
            if (row.bones[i] == bone) return static_cast<LimbChain>(chain);
        }
    }
    return LimbChain::None;
}

std::span<const Bone> LimbChains::Bones(LimbChain chain) {
    const int index = static_cast<int>(chain);
    if (index < 0 || index >= k_LimbChainCount) return {};
    const ChainRow& row = k_Chains[index];
    return {row.bones.data(), static_cast<size_t>(row.size)};
}

int LimbChains::Order(Bone bone) {
    const std::span<const Bone> bones = Bones(ChainOf(bone));
    // ForearmL sits second in its row and gives 1.
    for (size_t i = 0; i < bones.size(); ++i) {
        if (bones[i] == bone) return static_cast<int>(i);
    }
    return -1;
}

}  // namespace qm

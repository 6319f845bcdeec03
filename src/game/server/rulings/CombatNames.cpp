/*
 * Turns enumeration values into names by indexing one constant table per enumeration, so each
 * table has to list its names in the order of the enumerators' values. The returned views point at
 * string literals and stay valid for the whole run.
 */
#include "game/server/rulings/CombatNames.h"

#include <array>
#include <cstddef>

namespace qm {
namespace {

constexpr std::string_view k_Unknown = "Unknown";

// A value of 3 looked up in the three-entry k_Impacts fails the bounds test and gives k_Unknown
// instead of reading past the end.
template <size_t N, class E>
std::string_view Pick(const std::array<std::string_view, N>& names, E value) {
    const auto index = static_cast<size_t>(value);
    return index < N ? names[index] : k_Unknown;
}

constexpr std::array<std::string_view, k_BoneCount> k_Bones{
    "Pelvis",   "Chest", "Neck",   "Head",  "UpperArmL", "ForearmL", "HandL", "UpperArmR",
    "ForearmR", "HandR", "ThighL", "ShinL", "FootL",     "ThighR",   "ShinR", "FootR"};
constexpr std::array<std::string_view, k_RegionCount> k_Regions{"Head", "Neck", "Torso", "Arm", "Leg"};
constexpr std::array<std::string_view, 3> k_Impacts{"Slash", "Thrust", "Flat"};
constexpr std::array<std::string_view, k_OrganCount> k_Organs{
    "Brain",  "Heart",  "Lung",  "Liver",  "NeckArtery", "Stomach", "Intestines",
    "Kidney", "Spleen", "Spine", "Artery", "Trachea",    "Vein",    "SmallArtery"};
// The literal size is not tied to the enumeration, so a tenth kind needs both a new size and a new
// name.
constexpr std::array<std::string_view, 9> k_Kinds{"Sword", "Shield",   "Axe",  "Mace", "Spear",
                                                  "Bow",   "Crossbow", "Fist", "Prop"};

}  // namespace

std::string_view CombatNames::Of(Bone bone) { return Pick(k_Bones, bone); }
std::string_view CombatNames::Of(RegionType region) { return Pick(k_Regions, region); }
std::string_view CombatNames::Of(ImpactType type) { return Pick(k_Impacts, type); }
std::string_view CombatNames::Of(OrganType organ) { return Pick(k_Organs, organ); }
std::string_view CombatNames::Of(ItemKind kind) { return Pick(k_Kinds, kind); }

}  // namespace qm

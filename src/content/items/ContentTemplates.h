#pragma once
// The templates of the content's models, registered under these names. Each builds an object
// named after its template that draws the model. The props (crate, plank, barrel, bucket) come
// with their body, colliders and prop behaviour; a held item's are added by the code that makes
// the model one, and so are a flying arrow's or bolt's.

#include <array>
#include <string_view>

namespace qm {

namespace templates {
inline constexpr std::string_view k_Longsword = "Longsword";
inline constexpr std::string_view k_Shield = "Shield";
inline constexpr std::string_view k_Axe = "Axe";
inline constexpr std::string_view k_Mace = "Mace";
inline constexpr std::string_view k_Spear = "Spear";
inline constexpr std::string_view k_Bow = "Bow";
inline constexpr std::string_view k_Crossbow = "Crossbow";
inline constexpr std::string_view k_Arrow = "Arrow";
inline constexpr std::string_view k_Bolt = "Bolt";
// The arrow and bolt models alone: in hand, on the string or the rail, and the shooter's own
// prediction. The flying ones that the server spawns are k_Arrow and k_Bolt.
inline constexpr std::string_view k_ArrowVisual = "ArrowVisual";
inline constexpr std::string_view k_BoltVisual = "BoltVisual";
inline constexpr std::string_view k_Crate = "Crate";
inline constexpr std::string_view k_Plank = "Plank";
inline constexpr std::string_view k_Barrel = "Barrel";
inline constexpr std::string_view k_Bucket = "Bucket";

inline constexpr std::array<std::string_view, 15> k_All = {k_Longsword,  k_Shield,   k_Axe,   k_Mace,   k_Spear,
                                                           k_Bow,        k_Crossbow, k_Arrow, k_Bolt,   k_ArrowVisual,
                                                           k_BoltVisual, k_Crate,    k_Plank, k_Barrel, k_Bucket};
}  // namespace templates

// Registers every model's template (a second call registers them again, quietly the same).
void RegisterContentTemplates();

}  // namespace qm

#pragma once
// The texts with which the pose and blade validation refuses a record. The server logs them and the
// refusal scoring classifies them by exact text, so each is written once, here.

namespace qm::RefusalReasons {

inline constexpr const char* k_StaleLife = "stale life";
inline constexpr const char* k_Timestamp = "timestamp out of range";
inline constexpr const char* k_OutOfOrder = "out of order";
inline constexpr const char* k_NonFinite = "non-finite";
inline constexpr const char* k_BadRotation = "bad rotation";
inline constexpr const char* k_HeadOutsideArena = "head outside arena";
inline constexpr const char* k_HeadHeight = "head height";
inline constexpr const char* k_HandReach = "hand out of reach";
inline constexpr const char* k_BodySpread = "body spread";
inline constexpr const char* k_NotAtSpawn = "not at spawn";
inline constexpr const char* k_HeadSpeed = "head speed";
inline constexpr const char* k_HandSpeed = "hand speed";
inline constexpr const char* k_OutsideArena = "outside arena";
inline constexpr const char* k_GripFar = "grip far from hand";
inline constexpr const char* k_SwordSpeed = "sword speed";
inline constexpr const char* k_SwordAngularSpeed = "sword angular speed";

}  // namespace qm::RefusalReasons

/*
 * Reads a marker's position and yaw from its transform on every call, storing neither.
 */
#include "game/session/SpawnPoint.h"

#include "engine/math/Rotation.h"
#include "engine/scene/Transform.h"

namespace qm {

eng::Vec3 SpawnPoint::Position() const { return GetTransform().Position(); }

float SpawnPoint::Yaw() const { return eng::ToEuler(GetTransform().Rotation()).y; }

}  // namespace qm

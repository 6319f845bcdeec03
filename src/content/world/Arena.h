#pragma once
// The arena: a walled yard of dressed stone with flagstones underfoot, cover, four braziers and the
// spawn points. Its scenery is merged into a few meshes (one per material) so that the empty
// arena draws in a handful of calls; its solid parts for the physics are plain boxes and hulls
// under "Colliders".
//
// Objects other code finds by name, under the root "Arena":
//   "SpawnPoints/PlayerSpawn <i>" (i = 0..7) and "SpawnPoints/DummySpawn <i>" (i = 0..1): position
//       on the floor, yaw facing the middle;
//   "Braziers/Brazier <i>" (i = 0..3): a brazier's fire, burning on the bed of its coals.

namespace eng {
class GameObject;
class Transform;
}  // namespace eng

namespace qm {

eng::GameObject& BuildArena(eng::Transform* parent = nullptr);

}  // namespace qm

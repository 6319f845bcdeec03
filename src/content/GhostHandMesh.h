#pragma once
// A plain hand for the ghost that shows where a controller really is: a palm, four fingers and a
// thumb, each a box, in the controller's frame (fingers along +z, palm facing -y).

#include <memory>

namespace eng {
class Mesh;
}

namespace qm {

// One mesh per side, made on first use and shared for the whole run.
std::shared_ptr<eng::Mesh> GhostHandMesh(bool left);

}  // namespace qm

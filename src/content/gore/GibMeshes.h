#pragma once
// The meshes of the authored gibs: lumps of meat (some with skin on one side), bone splinters,
// flaps of skin over flesh and strands of tissue. Sizes in metres at scale 1.

#include <memory>

namespace eng {
class Mesh;
}

namespace qm {

// A lump of meat, its top faces skin (submesh 1) when `skinned`, flesh (submesh 0) elsewhere.
std::shared_ptr<eng::Mesh> MeatGibMesh(int variant, bool skinned);
// A jagged splinter of bone along x.
std::shared_ptr<eng::Mesh> BoneGibMesh(int variant);
// A curled flap: skin on top (submesh 0), flesh beneath (submesh 1).
std::shared_ptr<eng::Mesh> FlapGibMesh(int variant);
// A thin bent strand of tissue.
std::shared_ptr<eng::Mesh> StrandGibMesh(int variant);

}  // namespace qm

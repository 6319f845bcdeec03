#pragma once
// The models of the held items, as painted builders in item space: +y runs from the grip toward
// the tip, +x along the edge, +z out of the flat, the grip at the origin. Arrow and bolt have
// their origin at the tip and point along +z. The longsword follows the sword definition's
// geometry and the blade outline that blood also follows.

#include <memory>

#include "content/art/ShapeBuilder.h"

namespace eng {
class Mesh;
}

namespace qm {

struct ShieldDefinition;
struct SwordDefinition;

inline constexpr float k_ArrowLength = 0.72f;  // m, tip to nock
inline constexpr float k_BoltLength = 0.38f;   // m, tip to tail

ShapeBuilder LongswordModel(const SwordDefinition& d);
ShapeBuilder LongswordModel();  // the standard longsword
ShapeBuilder AxeModel();
ShapeBuilder MaceModel();
ShapeBuilder SpearModel();
ShapeBuilder BowModel();
ShapeBuilder CrossbowModel();
ShapeBuilder ArrowModel();
ShapeBuilder BoltModel();
// The shield's own mesh (plate submesh 0 in timber, fittings submesh 1 in iron).
std::shared_ptr<eng::Mesh> ShieldModel(const ShieldDefinition& d);

}  // namespace qm

#pragma once
// Painted body parts. A character's slots that are drawn with the plain lit shader and set nothing
// but a colour and a smoothness move onto one painted material, and their colours onto the
// vertices of the submeshes they drew, so that a body or a head draws in one call instead of one
// per slot. Cut caps and every other material keep their slots.

#include <memory>
#include <optional>
#include <span>

#include "engine/render/Color.h"

namespace eng {
class Material;
class Mesh;
}  // namespace eng

namespace qm {

// The colour (rgb, sRGB) and smoothness (alpha) that paint stands in for the material with, or none
// when the material draws more than a colour and a smoothness.
std::optional<eng::Color32> PaintOf(const eng::Material& material);
// A material of the painted shader: vertex colour and smoothness, tinted by its base colour.
std::shared_ptr<eng::Material> PaintedMaterial();
// The mesh with one paint colour per submesh on its vertices. Every body of one character shares
// the copy of its mesh while any of them lives.
std::shared_ptr<eng::Mesh> PaintedCopy(const std::shared_ptr<eng::Mesh>& mesh, std::span<const eng::Color32> paint);

}  // namespace qm

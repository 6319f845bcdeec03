#pragma once
// The whole making of a generated character: the shape field is meshed finely, reworked to the
// wanted edge lengths, split at the middle of the neck into a body and a head that share the seam's
// points, weighted to the skeleton and sorted into submeshes by what each triangle is made of.

#include <array>
#include <cstdint>
#include <vector>

#include "content/characters/gen/CharacterShape.h"
#include "content/characters/gen/CharacterSkinning.h"

namespace qm::chargen {

// Submeshes of the body and of the head, in order.
inline constexpr std::array<Stuff, 4> k_BodyStuffs = {Stuff::Skin, Stuff::Shirt, Stuff::Trousers, Stuff::Leather};
inline constexpr std::array<Stuff, 6> k_HeadStuffs = {Stuff::Skin, Stuff::Hair, Stuff::EyeWhite,
                                                      Stuff::Iris, Stuff::Lips, Stuff::Mouth};

struct BakedPartData {
    std::vector<eng::Vec3> pos;
    std::vector<eng::Vec3> nrm;
    std::vector<eng::Vec2> uv;
    std::vector<Influences> weights;
    std::vector<std::vector<uint32_t>> subs;  // triangle lists, one per submesh
};

struct BakeStats {
    int fineTriangles = 0;
    double seconds = 0.0;
};

struct BakedCharacterData {
    Figure figure = Figure::Man;
    CharacterRig rig;
    BakedPartData body;
    BakedPartData head;
    std::array<float, 4> skinTone{};
};

BakedCharacterData BakeCharacter(Figure figure, BakeStats* stats = nullptr);

}  // namespace qm::chargen

#pragma once
// The two generated characters as shape fields on their rigs: a man and a woman of the standard
// avatar's proportions in linen shirts, dark trousers, leather boots and belts. The field says what
// each surface point is made of (skin, cloth, hair, the eyes, the lips) and how finely it is to be
// meshed: short edges on the hands and the face, about 1.5 cm elsewhere.

#include <functional>

#include "content/characters/gen/CharacterRig.h"
#include "content/characters/gen/ShapeField.h"

namespace qm::chargen {

enum class Figure : uint8_t { Man = 0, Woman = 1 };

struct CharacterShape {
    Figure figure = Figure::Man;
    CharacterRig rig;
    ShapeField field;
    float seamY = 0.0f;  // m, the plane across the middle of the neck where body and head meet

    // What the surface is made of near p (for a triangle, at its centre).
    Stuff StuffAt(eng::Vec3 p) const;
    // Wanted edge length at p, m.
    float EdgeSize(eng::Vec3 p) const;
    // Whether p is close enough to the neck for the seam plane to cut there.
    bool NearNeck(eng::Vec3 p) const;
    // Raised layers (clothing, hair) and their mask values at p.
    float ClothMask(eng::Vec3 p, Stuff stuff) const;
    float HairMask(eng::Vec3 p) const;
    float ScalpMask(eng::Vec3 p, float width = 0.003f) const;
    float BrowMask(eng::Vec3 p) const;
    // How far clothing and hair stand off the skin at p, m.
    float LayerAt(eng::Vec3 p) const;
    float ArmMask(eng::Vec3 p) const;
    float ArmDistance(eng::Vec3 p) const;
    eng::Vec3 HeadLocal(eng::Vec3 p) const;

    // Body proportions that differ between the figures.
    float waistY = 0.0f;     // m, the top of the trousers
    float bootTopY = 0.0f;   // m
    float sleeveEnd = 0.0f;  // m along the upper arm (or past it onto the forearm)
    float hairDepth = 0.0f;  // m the hair stands off the scalp
    float hairlineBack = 0.0f;
    float hairlineSide = 0.0f;
    float hairlineFront = 0.0f;
};

// The shape is returned without its raised layers: bind them once it sits where it stays.
CharacterShape MakeCharacterShape(Figure figure);
void BindLayers(CharacterShape& c);

}  // namespace qm::chargen

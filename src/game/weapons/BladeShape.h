#pragma once
// The outline of a blade along its length, from the sword's definition: where its point is, how
// wide it is and how thick at any place across it. Blood laid on a blade and blood running down it
// follow these figures. Heights are item-space y in metres, the blade running up +y to its tip.

namespace qm {

struct SwordDefinition;

struct BladeShape {
    // The very point: a rounded point half a blade-width beyond the tip line.
    static float PointY(const SwordDefinition& d);
    // Full width at height y: a straight taper to 0.84 of the width a hand's breadth below the
    // tip, then a rounded point closing to nothing at PointY.
    static float Width(const SwordDefinition& d, float y);
    // Half the thickness at the across-blade fraction u (-1 one edge, 0 the middle, +1 the other)
    // and height y: bevelled edges, a fuller along the middle of the lower blade, thinning toward
    // the point.
    static float HalfThickness(const SwordDefinition& d, float u, float y);
};

}  // namespace qm

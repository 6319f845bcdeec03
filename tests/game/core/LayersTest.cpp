/*
 * Checks the collision rule between layer numbers in two ways. A table pins hand-picked pairs, and
 * a sweep over the full 32 by 32 grid then shows that symmetry and the limits on game layers hold
 * beyond those examples. The second test pins the mask arithmetic, the range of custom layers and
 * the order of the name table.
 */
#include "game/core/Layers.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

TEST(Layers, CollisionRule) {
    struct Case {
        int a;
        int b;
        bool collide;
    };
    // Custom layers run from 6 to 17. The pair 31 and 18 lies outside that range and collides,
    // while 17 with 31 does not. The numbers -1 and 32 name no layer and must give false.
    const Case cases[] = {
        {9, 0, false},  {8, 0, true},    {1, 2, true},   {7, 7, false},  {6, 20, false},  {0, 0, true},
        {6, 6, true},   {6, 12, true},   {6, 16, true},  {6, 9, false},  {6, 17, false},  {8, 9, true},
        {9, 9, false},  {12, 17, true},  {14, 15, true}, {15, 5, true},  {14, 5, false},  {16, 8, true},
        {16, 16, true}, {17, 17, true},  {17, 6, false}, {13, 0, false}, {10, 10, false}, {11, 16, false},
        {6, 1, false},  {17, 31, false}, {6, -1, false}, {6, 32, false}, {31, 18, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Layers::ShouldCollide(c.a, c.b), c.collide) << c.a << " " << c.b;
        EXPECT_EQ(Layers::ShouldCollide(c.b, c.a), c.collide) << c.b << " " << c.a;
    }
    // Every game layer collides with a layer only when that layer collides with it back, and
    // never with an engine layer other than Default and UI.
    for (int a = 0; a < 32; ++a) {
        for (int b = 0; b < 32; ++b) {
            EXPECT_EQ(Layers::ShouldCollide(a, b), Layers::ShouldCollide(b, a)) << a << " " << b;
            if (Layers::IsCustom(a) && !Layers::IsCustom(b) && b != Layers::Default && b != Layers::UI) {
                EXPECT_FALSE(Layers::ShouldCollide(a, b)) << a << " " << b;
            }
        }
    }
}

TEST(Layers, MasksAndNames) {
    EXPECT_EQ(Layers::Mask(Layers::Weapon), 0x40);
    // The layer number wraps at 32, so 33 gives the bit of layer 1, which is 2.
    EXPECT_EQ(Layers::Mask(33), 2);
    EXPECT_EQ(static_cast<unsigned>(Layers::Mask(31)), 0x80000000u);
    EXPECT_FALSE(Layers::IsCustom(5));
    EXPECT_TRUE(Layers::IsCustom(6));
    EXPECT_TRUE(Layers::IsCustom(17));
    EXPECT_FALSE(Layers::IsCustom(18));
    // The table must follow the layer numbers without a gap, because it is indexed by layer minus
    // FirstCustom.
    int expected = Layers::FirstCustom;
    for (const auto& named : Layers::Custom) {
        EXPECT_EQ(named.layer, expected++);
        EXPECT_FALSE(named.name.empty());
    }
    EXPECT_EQ(expected, Layers::LastCustom + 1);
    EXPECT_EQ(Layers::Custom[Layers::Tablet - Layers::FirstCustom].name, "Tablet");
    EXPECT_EQ(Layers::Custom[Layers::Hand - Layers::FirstCustom].name, "Hand");
}

}  // namespace
}  // namespace qm

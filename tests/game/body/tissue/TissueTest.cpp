#include "game/body/tissue/Tissue.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

TEST(Tissue, CellsLieInTheirGridSquareAndMirrorWithoutSeams) {
    const eng::Vec2 topLeft = Tissue::UV(TissueCell::Artery, 0.0f, 1.0f);
    EXPECT_FLOAT_EQ(topLeft.x, 0.04f * 0.25f);
    EXPECT_FLOAT_EQ(topLeft.y, (3.0f + 0.96f) * 0.25f);
    const eng::Vec2 spinal = Tissue::UV(TissueCell::SpinalCord, 2.0f, -1.0f);  // clamped
    EXPECT_FLOAT_EQ(spinal.x, (3.0f + 0.96f) * 0.25f);
    EXPECT_FLOAT_EQ(spinal.y, 0.04f * 0.25f);
    struct Case {
        float u, v, eu, ev;
    };
    const Case cases[] = {
        {1.5f, 0.0f, 0.5f, 0.0f}, {2.0f, 0.0f, 0.0f, 0.0f}, {-0.25f, 0.0f, 0.25f, 0.0f}, {3.0f, 14.0f, 1.0f, 0.0f}};
    for (const Case& c : cases) {
        const eng::Vec2 a = Tissue::UVMirrored(TissueCell::Liver, c.u, c.v);
        const eng::Vec2 b = Tissue::UV(TissueCell::Liver, c.eu, c.ev);
        EXPECT_NEAR(a.x, b.x, 1e-6f) << c.u;
        EXPECT_NEAR(a.y, b.y, 1e-6f) << c.v;
    }
}

}  // namespace
}  // namespace qm

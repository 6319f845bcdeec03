#pragma once
// The palette of the in-world interface: ink on parchment, a red rubric for what matters, and the
// lighter tones for text on dark ground. Every board and widget uses these by name.

#include "engine/render/Color.h"

namespace qm {

struct UiColors {
    static constexpr eng::Color Paper{0.79f, 0.73f, 0.60f, 1.0f};
    static constexpr eng::Color PaperShade{0.73f, 0.66f, 0.53f, 1.0f};
    static constexpr eng::Color Tag{0.87f, 0.82f, 0.70f, 1.0f};
    static constexpr eng::Color Ink{0.10f, 0.085f, 0.075f, 1.0f};
    static constexpr eng::Color InkSoft{0.36f, 0.31f, 0.26f, 1.0f};
    static constexpr eng::Color InkFaint{0.56f, 0.50f, 0.41f, 1.0f};
    static constexpr eng::Color Rubric{0.60f, 0.12f, 0.08f, 1.0f};
    static constexpr eng::Color Good{0.16f, 0.40f, 0.20f, 1.0f};
    static constexpr eng::Color Text{0.95f, 0.91f, 0.83f, 1.0f};
    static constexpr eng::Color Muted{0.70f, 0.66f, 0.60f, 1.0f};
    static constexpr eng::Color Bad{1.00f, 0.52f, 0.42f, 1.0f};

    // Below this summed squared channel difference two colours count as the same, so that a board
    // refreshing its look every frame touches no renderer.
    static constexpr float k_SameColorSq = 1e-10f;

    static constexpr bool Same(eng::Color a, eng::Color b) {
        const float dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b, da = a.a - b.a;
        return dr * dr + dg * dg + db * db + da * da < k_SameColorSq;
    }
    static constexpr eng::Color WithAlpha(eng::Color c, float alpha) { return {c.r, c.g, c.b, alpha}; }
};

}  // namespace qm

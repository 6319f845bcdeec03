#pragma once
// Pixel tests can leave their pictures behind for a person to look at: set QM_TEST_PICTURES to a
// folder and each named picture is written there as a PNG. Without it nothing is written.

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/render/Texture.h"

namespace eng::test {

inline void SavePicture(const Image& image, const std::string& name) {
    const char* folder = std::getenv("QM_TEST_PICTURES");
    if (!folder || !*folder) return;
    std::filesystem::create_directories(folder);
    image.WritePng(std::filesystem::path(folder) / (name + ".png"));
}

// Pixels whose brightest channel exceeds `threshold`, in one column or one row of the picture.
inline int LitInColumn(const Image& image, int x, int threshold = 60) {
    int lit = 0;
    for (int y = 0; y < image.height; ++y) {
        const Color32 c = image.At(x, y);
        if (std::max({c.r, c.g, c.b}) > threshold) ++lit;
    }
    return lit;
}
inline int LitInRow(const Image& image, int y, int threshold = 60) {
    int lit = 0;
    for (int x = 0; x < image.width; ++x) {
        const Color32 c = image.At(x, y);
        if (std::max({c.r, c.g, c.b}) > threshold) ++lit;
    }
    return lit;
}
inline int LitPixels(const Image& image, int threshold = 60) {
    int lit = 0;
    for (int y = 0; y < image.height; ++y) lit += LitInRow(image, y, threshold);
    return lit;
}

}  // namespace eng::test

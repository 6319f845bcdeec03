#pragma once
// Reading a framebuffer's colour into an image with rows from the top. Engine internal.

#include "engine/render/Texture.h"

namespace eng::detail {

Image ReadFramebuffer(unsigned framebuffer, int width, int height, int channels);

}  // namespace eng::detail

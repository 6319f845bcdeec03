/*
 * Copies a framebuffer's colour into an Image, turning OpenGL's bottom-up rows into top-down ones
 * and putting the read binding back afterwards.
 */
#include "engine/render/GlReadback.h"

#include <epoxy/gl.h>

#include <algorithm>

namespace eng::detail {

Image ReadFramebuffer(unsigned framebuffer, int width, int height, int channels) {
    Image image;
    image.width = width;
    image.height = height;
    image.channels = channels == 4 ? 4 : 3;
    const size_t row = static_cast<size_t>(width) * static_cast<size_t>(image.channels);
    std::vector<uint8_t> upward(row * static_cast<size_t>(height));
    GLint previous = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    // Rows must be tightly packed: under the default alignment of 4, a 9-byte row of three RGB
    // pixels would take 12 and overrun the buffer.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, image.channels == 4 ? GL_RGBA : GL_RGB, GL_UNSIGNED_BYTE, upward.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(previous));
    image.pixels.resize(upward.size());
    for (int y = 0; y < height; ++y) {
        // With a height of 4, y = 0 takes row 3.
        std::copy_n(upward.begin() + static_cast<std::ptrdiff_t>(row) * (height - 1 - y), row,
                    image.pixels.begin() + static_cast<std::ptrdiff_t>(row) * y);
    }
    return image;
}

}  // namespace eng::detail

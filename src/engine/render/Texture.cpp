/*
 * Keeps pictures on the CPU and gives them, and framebuffers, GL names on demand. Texture2D edits
 * touch only memory; BindName uploads when the version counter has moved past the uploaded one.
 * RenderTarget builds its GL objects on the first Framebuffer call, which BindName and ReadPixels
 * go through. Both remember the context generation their names came from, so a new context leads
 * to new names, and generation 0 yields name 0 or an empty Image.
 */
#include "engine/render/Texture.h"

#include <epoxy/gl.h>
#include <stb_image_write.h>

#include <algorithm>

#include "engine/render/GlContext.h"
#include "engine/render/GlReadback.h"
#include "engine/system/Log.h"

namespace eng {

Color32 Image::At(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height || pixels.empty()) return {0, 0, 0, 255};
    // Pixels lie row after row without padding: with width 4 and 3 channels, x 1 and y 2 give (2 *
    // 4 + 1) * 3 = byte 27.
    const size_t at =
        (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * static_cast<size_t>(channels);
    return {pixels[at], pixels[at + 1], pixels[at + 2], channels == 4 ? pixels[at + 3] : uint8_t{255}};
}

bool Image::WritePng(const std::filesystem::path& path) const {
    if (Empty()) {
        LogWarning("No picture to write to {}", path.string());
        return false;
    }
    const int written = stbi_write_png(path.string().c_str(), width, height, channels, pixels.data(), width * channels);
    if (written == 0) LogWarning("Could not write the picture {}", path.string());
    return written != 0;
}

Texture2D::Texture2D(int width, int height, bool srgb)
    : m_Width(std::max(width, 1)),
      m_Height(std::max(height, 1)),
      m_Srgb(srgb),
      m_Pixels(static_cast<size_t>(m_Width) * static_cast<size_t>(m_Height)) {}

Texture2D::~Texture2D() {
    // A name from an earlier context is left alone: in the present one the same number may belong
    // to another texture.
    if (m_Name && m_Generation == GlContext::Generation()) glDeleteTextures(1, &m_Name);
}

// Changes the CPU copy only. The version stays as it was, so a texture already uploaded shows the
// edit after Apply; many edits can thus share one upload.
void Texture2D::SetPixel(int x, int y, Color32 color) {
    if (x < 0 || y < 0 || x >= m_Width || y >= m_Height) return;
    m_Pixels[static_cast<size_t>(y) * static_cast<size_t>(m_Width) + static_cast<size_t>(x)] = color;
}

Color32 Texture2D::GetPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= m_Width || y >= m_Height) return {};
    return m_Pixels[static_cast<size_t>(y) * static_cast<size_t>(m_Width) + static_cast<size_t>(x)];
}

// The count must be exactly width times height, as BindName copies whole rows out of this vector.
// Like SetPixel, this leaves the version alone.
bool Texture2D::SetPixels(std::span<const Color32> pixels) {
    if (pixels.size() != m_Pixels.size()) {
        LogWarning("Texture of {}x{}: {} pixels given, refused", m_Width, m_Height, pixels.size());
        return false;
    }
    m_Pixels.assign(pixels.begin(), pixels.end());
    return true;
}

// Filter and wrap reach GL only in BindName's upload path, so changing either must raise the
// version, at the price of sending the pixels again.
void Texture2D::SetFilter(FilterMode filter) {
    m_Filter = filter;
    Apply();
}

void Texture2D::SetWrap(WrapMode wrap) {
    m_Wrap = wrap;
    Apply();
}

unsigned Texture2D::BindName() {
    if (GlContext::Generation() == 0) return 0;
    // Names from a lost context mean nothing here; clearing both fields forces a fresh name and a
    // full upload.
    if (m_Generation != GlContext::Generation()) {
        m_Name = 0;
        m_Uploaded = 0;
    }
    // On this early return nothing is bound; the caller gets just the name.
    if (m_Name && m_Uploaded == m_Version) return m_Name;
    if (!m_Name) glGenTextures(1, &m_Name);
    m_Generation = GlContext::Generation();
    glBindTexture(GL_TEXTURE_2D, m_Name);
    // Rows go up from the bottom in GL; our rows start at the top, so the picture is sent flipped.
    std::vector<Color32> flipped(m_Pixels.size());
    for (int y = 0; y < m_Height; ++y) {
        // With height 3, row 0 lands in row 2, row 1 stays and row 2 lands in row 0.
        std::copy_n(m_Pixels.begin() + static_cast<std::ptrdiff_t>(y) * m_Width, m_Width,
                    flipped.begin() + static_cast<std::ptrdiff_t>(m_Height - 1 - y) * m_Width);
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, m_Srgb ? GL_SRGB8_ALPHA8 : GL_RGBA8, m_Width, m_Height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 flipped.data());
    const bool mips = m_Filter == FilterMode::Trilinear;
    if (mips) glGenerateMipmap(GL_TEXTURE_2D);
    // Magnification has no mipmap modes in GL, so trilinear differs from bilinear only in the
    // minifying filter.
    const GLint mag = m_Filter == FilterMode::Point ? GL_NEAREST : GL_LINEAR;
    const GLint min = mips ? GL_LINEAR_MIPMAP_LINEAR : mag;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, min);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mag);
    const GLint wrap = m_Wrap == WrapMode::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    m_Uploaded = m_Version;
    return m_Name;
}

// Depth is rounded down to a supported size: 32 becomes 24, 20 becomes 16, 8 is raised to 16, and
// 0 or less means no depth buffer.
RenderTarget::RenderTarget(int width, int height, int depthBits)
    : m_Width(std::max(width, 1)),
      m_Height(std::max(height, 1)),
      m_DepthBits(depthBits >= 24 ? 24
                  : depthBits > 0 ? 16
                                  : 0) {}

// Nothing touches GL yet; the texture is attached when Make runs. Such a target has no depth
// buffer.
std::shared_ptr<RenderTarget> RenderTarget::Wrap(unsigned texture, int width, int height) {
    auto target = std::make_shared<RenderTarget>(width, height, 0);
    target->m_External = texture;
    return target;
}

RenderTarget::~RenderTarget() {
    // Generation 0 means Make never ran with a context, so there is nothing to delete.
    if (m_Generation != GlContext::Generation() || m_Generation == 0) return;
    glDeleteFramebuffers(1, &m_Framebuffer);
    if (!m_External) glDeleteTextures(1, &m_Color);
    if (m_Depth) glDeleteRenderbuffers(1, &m_Depth);
}

void RenderTarget::Make() {
    m_Generation = GlContext::Generation();
    if (m_External) {
        m_Color = m_External;
    } else {
        glGenTextures(1, &m_Color);
        glBindTexture(GL_TEXTURE_2D, m_Color);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_SRGB8_ALPHA8, m_Width, m_Height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        // GL's default minifying filter expects mipmaps; without this the single-level texture
        // would be incomplete and could not be sampled.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    glGenFramebuffers(1, &m_Framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, m_Framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_Color, 0);
    m_Depth = 0;
    if (m_DepthBits > 0) {
        glGenRenderbuffers(1, &m_Depth);
        glBindRenderbuffer(GL_RENDERBUFFER, m_Depth);
        glRenderbufferStorage(GL_RENDERBUFFER, m_DepthBits == 24 ? GL_DEPTH_COMPONENT24 : GL_DEPTH_COMPONENT16, m_Width,
                              m_Height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_Depth);
    }
    // Leaves the default framebuffer bound, so whoever wants to draw here must bind the returned
    // name afterwards.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

unsigned RenderTarget::Framebuffer() {
    if (GlContext::Generation() == 0) return 0;
    if (m_Generation != GlContext::Generation()) Make();
    return m_Framebuffer;
}

unsigned RenderTarget::BindName() {
    // Called for its side effect too: a target sampled before anything was drawn gets its colour
    // texture made here.
    if (Framebuffer() == 0) return 0;
    return m_Color;
}

Image RenderTarget::ReadPixels(int channels) {
    const unsigned framebuffer = Framebuffer();
    if (framebuffer == 0) return {};
    return detail::ReadFramebuffer(framebuffer, m_Width, m_Height, channels);
}

}  // namespace eng

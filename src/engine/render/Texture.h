#pragma once
// Textures a material can sample: pictures made on the CPU (Texture2D) and the colour of a render
// target. Pictures are kept on the CPU and uploaded when changed; colour pictures are sRGB-encoded
// and read back in linear light by the shaders.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <vector>

#include "engine/render/Color.h"

namespace eng {

enum class FilterMode : uint8_t { Point, Bilinear, Trilinear };
enum class WrapMode : uint8_t { Repeat, Clamp };

class Texture {
public:
    virtual ~Texture() = default;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    // The GL name to sample, uploading first when needed (engine internal; 0 when it has none).
    virtual unsigned BindName() = 0;
};

// An 8-bit picture, rows from the top. What read-back gives and what PNG files hold.
struct Image {
    int width = 0;
    int height = 0;
    int channels = 3;  // 3 RGB or 4 RGBA
    std::vector<uint8_t> pixels;

    bool Empty() const { return pixels.empty(); }
    // The pixel at column x, row y from the top (alpha 255 for an RGB picture); black outside.
    Color32 At(int x, int y) const;
    // Writes a PNG file; false (with a warning) when it cannot.
    bool WritePng(const std::filesystem::path& path) const;
};

class Texture2D final : public Texture {
public:
    // A picture of width x height RGBA pixels, all transparent black. `srgb` false keeps the values
    // as they are (masks, data); true treats them as colours.
    Texture2D(int width, int height, bool srgb = true);
    ~Texture2D() override;
    static std::shared_ptr<Texture2D> Create(int width, int height, bool srgb = true) {
        return std::make_shared<Texture2D>(width, height, srgb);
    }

    int Width() const override { return m_Width; }
    int Height() const override { return m_Height; }
    void SetPixel(int x, int y, Color32 color);  // outside the picture: ignored
    Color32 GetPixel(int x, int y) const;
    // All pixels at once, rows from the top; a wrong count is refused with a warning.
    bool SetPixels(std::span<const Color32> pixels);
    const std::vector<Color32>& Pixels() const { return m_Pixels; }
    void SetFilter(FilterMode filter);
    void SetWrap(WrapMode wrap);
    FilterMode Filter() const { return m_Filter; }
    // Sends the pixels on the next use.
    void Apply() { ++m_Version; }

    unsigned BindName() override;

private:
    int m_Width;
    int m_Height;
    bool m_Srgb;
    FilterMode m_Filter = FilterMode::Bilinear;
    WrapMode m_Wrap = WrapMode::Repeat;
    std::vector<Color32> m_Pixels;
    uint64_t m_Version = 1;
    uint64_t m_Uploaded = 0;
    uint64_t m_Generation = 0;
    unsigned m_Name = 0;
};

// Where a camera can draw instead of the screen: a colour picture of 8-bit sRGB and a depth buffer.
// The colour can be sampled by materials and read back.
class RenderTarget final : public Texture {
public:
    // Sizes are at least 1 px; depthBits 0, 16 or 24.
    RenderTarget(int width, int height, int depthBits = 24);
    ~RenderTarget() override;
    static std::shared_ptr<RenderTarget> Create(int width, int height, int depthBits = 24) {
        return std::make_shared<RenderTarget>(width, height, depthBits);
    }
    // A target that draws into a colour texture made by someone else (a headset's eye image) in the
    // context open now; the texture stays its maker's and outlives nothing here.
    static std::shared_ptr<RenderTarget> Wrap(unsigned texture, int width, int height);

    int Width() const override { return m_Width; }
    int Height() const override { return m_Height; }
    int DepthBits() const { return m_DepthBits; }
    unsigned BindName() override;

    // Engine internal: the framebuffer to draw into, made on first use.
    unsigned Framebuffer();
    // The pixels as last drawn, rows from the top, 8-bit RGB (or RGBA).
    Image ReadPixels(int channels = 3);

private:
    void Make();

    int m_Width;
    int m_Height;
    int m_DepthBits;
    uint64_t m_Generation = 0;
    unsigned m_Framebuffer = 0;
    unsigned m_Color = 0;
    unsigned m_Depth = 0;
    unsigned m_External = 0;  // the wrapped texture, not ours to free
};

}  // namespace eng

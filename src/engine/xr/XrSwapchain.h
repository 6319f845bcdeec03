#pragma once
// One eye's images: a swapchain of sRGB colour textures at the size the runtime recommends, each
// wrapped as a render target. The game's own buffers do the multisampling and resolve into them.

#include <openxr/openxr.h>

#include <memory>
#include <optional>
#include <vector>

#include "engine/render/Texture.h"

namespace eng::xr {

class EyeSwapchain {
public:
    // Nothing (logged) when the runtime offers no colour format the game can draw into.
    static std::unique_ptr<EyeSwapchain> Make(XrInstance instance, XrSession session,
                                              const XrViewConfigurationView& view);
    ~EyeSwapchain();
    EyeSwapchain(const EyeSwapchain&) = delete;
    EyeSwapchain& operator=(const EyeSwapchain&) = delete;

    // The image to draw this frame, acquired and waited for; nothing when the runtime refused.
    std::shared_ptr<RenderTarget> Acquire();
    // Hands the acquired image back; nothing when none is out.
    void Release();

    XrSwapchain Handle() const { return m_Swapchain; }
    int Width() const { return m_Width; }
    int Height() const { return m_Height; }
    bool Srgb() const { return m_Srgb; }

private:
    EyeSwapchain() = default;

    XrInstance m_Instance = XR_NULL_HANDLE;
    XrSwapchain m_Swapchain = XR_NULL_HANDLE;
    int m_Width = 0;
    int m_Height = 0;
    bool m_Srgb = false;
    bool m_Acquired = false;
    std::vector<std::shared_ptr<RenderTarget>> m_Images;
};

}  // namespace eng::xr

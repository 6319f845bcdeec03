/*
 * Holds the set of images the runtime lends for one eye and hands them out one at a time to be
 * drawn on. Make picks a format, creates the swapchain and wraps its textures as render targets.
 * In a frame, Acquire takes an image and waits until it is free, and Release gives it back, which
 * must happen before the frame ends. The m_Acquired flag keeps the two paired.
 */
#include "engine/xr/XrSwapchain.h"

#include <algorithm>

#include "engine/system/Log.h"
#include "engine/xr/XrCall.h"

// Last: the X headers define words (None, Bool) that our own headers use.
#include <epoxy/gl.h>
#include <epoxy/glx.h>
#define XR_USE_PLATFORM_XLIB
#define XR_USE_GRAPHICS_API_OPENGL
#include <openxr/openxr_platform.h>

namespace eng::xr {
namespace {

// The tone mapping writes sRGB-encoded values, so an sRGB image stores them as they are and the
// compositor reads them as the colours meant. A linear format would do too, read as brighter.
constexpr int64_t k_Preferred[] = {GL_SRGB8_ALPHA8, GL_SRGB8, GL_RGBA8};

}  // namespace

std::unique_ptr<EyeSwapchain> EyeSwapchain::Make(XrInstance instance, XrSession session,
                                                 const XrViewConfigurationView& view) {
    uint32_t count = 0;
    if (!Succeeded(instance, xrEnumerateSwapchainFormats(session, 0, &count, nullptr), "listing image formats")) {
        return nullptr;
    }
    std::vector<int64_t> formats(count);
    xrEnumerateSwapchainFormats(session, count, &count, formats.data());
    std::optional<int64_t> chosen;
    // The outer loop runs over the game's preferences, so its order wins over the runtime's: an
    // offer of GL_RGBA8 then GL_SRGB8_ALPHA8 yields GL_SRGB8_ALPHA8.
    for (int64_t wanted : k_Preferred) {
        if (std::find(formats.begin(), formats.end(), wanted) != formats.end()) {
            chosen = wanted;
            break;
        }
    }
    if (!chosen) {
        LogWarning("Headset: none of its {} image formats is one the game draws", formats.size());
        return nullptr;
    }
    std::unique_ptr<EyeSwapchain> eye(new EyeSwapchain());
    eye->m_Instance = instance;
    eye->m_Width = static_cast<int>(view.recommendedImageRectWidth);
    eye->m_Height = static_cast<int>(view.recommendedImageRectHeight);
    // True for both sRGB formats in the list, as GL_RGBA8 is its one linear entry.
    eye->m_Srgb = *chosen != GL_RGBA8;
    XrSwapchainCreateInfo info{XR_TYPE_SWAPCHAIN_CREATE_INFO};
    // The second flag lets the images be copied from as well as drawn to.
    info.usageFlags = XR_SWAPCHAIN_USAGE_COLOR_ATTACHMENT_BIT | XR_SWAPCHAIN_USAGE_TRANSFER_SRC_BIT;
    info.format = *chosen;
    info.sampleCount = 1;
    info.width = view.recommendedImageRectWidth;
    info.height = view.recommendedImageRectHeight;
    info.faceCount = 1;
    info.arraySize = 1;
    info.mipCount = 1;
    if (!Succeeded(instance, xrCreateSwapchain(session, &info, &eye->m_Swapchain), "making an eye's images")) {
        // Leaves the destructor nothing to destroy; on the later failures the handle is set, and
        // dropping `eye` frees the swapchain.
        eye->m_Swapchain = XR_NULL_HANDLE;
        return nullptr;
    }
    if (!Succeeded(instance, xrEnumerateSwapchainImages(eye->m_Swapchain, 0, &count, nullptr), "listing images")) {
        return nullptr;
    }
    // The runtime writes a texture name into each element, but needs its type filled in first.
    std::vector<XrSwapchainImageOpenGLKHR> images(count, XrSwapchainImageOpenGLKHR{XR_TYPE_SWAPCHAIN_IMAGE_OPENGL_KHR});
    if (!Succeeded(instance,
                   xrEnumerateSwapchainImages(eye->m_Swapchain, count, &count,
                                              reinterpret_cast<XrSwapchainImageBaseHeader*>(images.data())),
                   "listing images")) {
        return nullptr;
    }
    for (const XrSwapchainImageOpenGLKHR& image : images) {
        // Order is kept, because the index from xrAcquireSwapchainImage selects from this list.
        eye->m_Images.push_back(RenderTarget::Wrap(image.image, eye->m_Width, eye->m_Height));
    }
    return eye;
}

EyeSwapchain::~EyeSwapchain() {
    // The wrappers refer to textures the swapchain owns, so they are dropped before it.
    m_Images.clear();
    if (m_Swapchain != XR_NULL_HANDLE) xrDestroySwapchain(m_Swapchain);
}

std::shared_ptr<RenderTarget> EyeSwapchain::Acquire() {
    // One image may be out at a time; a second request before Release gets null.
    if (m_Acquired) return nullptr;
    uint32_t index = 0;
    XrSwapchainImageAcquireInfo acquire{XR_TYPE_SWAPCHAIN_IMAGE_ACQUIRE_INFO};
    if (!Succeeded(m_Instance, xrAcquireSwapchainImage(m_Swapchain, &acquire, &index), "taking an eye image")) {
        return nullptr;
    }
    // Set before the wait, so that Release still hands the image back if the wait fails or the
    // index is out of range.
    m_Acquired = true;
    XrSwapchainImageWaitInfo wait{XR_TYPE_SWAPCHAIN_IMAGE_WAIT_INFO};
    wait.timeout = XR_INFINITE_DURATION;  // the image is the compositor's until it says so
    if (!Succeeded(m_Instance, xrWaitSwapchainImage(m_Swapchain, &wait), "waiting for an eye image") ||
        index >= m_Images.size()) {
        return nullptr;
    }
    return m_Images[index];
}

// Does nothing without an image out, so cleanup code can call it freely. The flag is cleared
// before the call, so a failed release is not tried again.
void EyeSwapchain::Release() {
    if (!m_Acquired) return;
    m_Acquired = false;
    XrSwapchainImageReleaseInfo release{XR_TYPE_SWAPCHAIN_IMAGE_RELEASE_INFO};
    Succeeded(m_Instance, xrReleaseSwapchainImage(m_Swapchain, &release), "handing back an eye image");
}

}  // namespace eng::xr

// The end of a frame: the submitted layer is checked, and on request both eyes are read back from
// the images the game drew into and written out for the test.

#include <epoxy/gl.h>

#include <cstdio>
#include <vector>

#include "Calls.h"
#include "ScriptedRuntime.h"

namespace scripted {
namespace {

// Rows from the top, as the picture is seen; the texture keeps them from the bottom.
bool WritePpm(const std::string& path, unsigned texture, int width, int height) {
    std::vector<unsigned char> rgba(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    std::fprintf(file, "P6\n%d %d\n255\n", width, height);
    for (int y = height - 1; y >= 0; --y) {
        for (int x = 0; x < width; ++x) std::fwrite(&rgba[(static_cast<size_t>(y) * width + x) * 4], 1, 3, file);
    }
    std::fclose(file);
    return true;
}

}  // namespace

namespace calls {

XRAPI_ATTR XrResult XRAPI_CALL xrEndFrame(XrSession, const XrFrameEndInfo* info) {
    State& s = Get();
    if (!s.inFrame) return XR_ERROR_CALL_ORDER_INVALID;
    s.inFrame = false;
    ++s.frame;
    if (info->environmentBlendMode != XR_ENVIRONMENT_BLEND_MODE_OPAQUE)
        return XR_ERROR_ENVIRONMENT_BLEND_MODE_UNSUPPORTED;
    std::string leftEye;
    for (uint32_t i = 0; i < info->layerCount; ++i) {
        const XrCompositionLayerBaseHeader* layer = info->layers[i];
        if (layer->type != XR_TYPE_COMPOSITION_LAYER_PROJECTION) return XR_ERROR_LAYER_INVALID;
        const auto* projection = reinterpret_cast<const XrCompositionLayerProjection*>(layer);
        if (projection->viewCount != 2) return XR_ERROR_VALIDATION_FAILURE;
        if (i == 0) {
            // Where the game says its left eye's picture was seen from.
            const XrVector3f& at = projection->views[0].pose.position;
            char text[96];
            std::snprintf(text, sizeof(text), " left=%.4f,%.4f,%.4f", at.x, at.y, at.z);
            leftEye = text;
        }
        if (s.captureFolder.empty()) continue;
        std::string line = "captured";
        int width = 0;
        int height = 0;
        for (uint32_t eye = 0; eye < 2; ++eye) {
            const auto found = s.swapchains.find(reinterpret_cast<uint64_t>(projection->views[eye].subImage.swapchain));
            if (found == s.swapchains.end() || found->second.lastReleased < 0) return XR_ERROR_LAYER_INVALID;
            const Swapchain& chain = found->second;
            const std::string path =
                s.captureFolder + (eye == 0 ? "/left-" : "/right-") + std::to_string(s.frame) + ".ppm";
            WritePpm(path, chain.textures[static_cast<size_t>(chain.lastReleased)], chain.width, chain.height);
            line += " " + path;
            width = chain.width;
            height = chain.height;
        }
        s.captureFolder.clear();
        Say(line + " " + std::to_string(width) + " " + std::to_string(height));
    }
    if (s.syncAsked) {
        s.syncAsked = false;
        Say("synced " + std::to_string(s.frame) + " layers=" + std::to_string(info->layerCount) + leftEye);
    }
    return XR_SUCCESS;
}

}  // namespace calls
}  // namespace scripted

SCRIPTED_EXPORT(xrEndFrame)

#pragma once
// A camera: draws the renderers whose layer is in its culling mask, from its transform looking along
// +z, into its render target or the screen. Enabled cameras draw every frame the render system
// draws, lowest depth first; a disabled camera draws only when Render is called.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/render/Color.h"
#include "engine/render/FrameStats.h"
#include "engine/render/Texture.h"
#include "engine/scene/Component.h"
#include "engine/scene/LayerMask.h"

namespace eng {

enum class ClearMode : uint8_t {
    Sky,         // the render settings' sky colour
    SolidColor,  // the camera's background colour
    DepthOnly,   // keeps what earlier cameras drew this frame, clears depth
    Nothing,
};

// The four half-angles of an off-axis frustum, in degrees from the view axis (left and down
// negative for a symmetric view), as a headset gives them for each eye.
struct FovAngles {
    float left = -45.0f;
    float right = 45.0f;
    float up = 45.0f;
    float down = -45.0f;
};

// The projection of an off-axis frustum, clip depth -1..1, looking along +z.
Mat4 OffAxisProjection(const FovAngles& angles, float nearClip, float farClip);

class Camera final : public Component {
public:
    Camera();
    ~Camera() override;

    float FieldOfView() const { return m_FieldOfView; }  // degrees, vertical
    // Between 0 and 180 degrees, exclusive; anything else is refused with a warning.
    void SetFieldOfView(float degrees);
    float NearClip() const { return m_Near; }  // m
    float FarClip() const { return m_Far; }    // m
    void SetClipPlanes(float nearClip, float farClip);
    uint32_t CullingMask() const { return m_CullingMask; }
    void SetCullingMask(uint32_t mask) { m_CullingMask = mask; }
    ClearMode Clear() const { return m_Clear; }
    void SetClear(ClearMode mode) { m_Clear = mode; }
    Color BackgroundColor() const { return m_Background; }
    void SetBackgroundColor(Color color) { m_Background = color; }
    // Tone mapping and exposure; off gives the lit colours clamped.
    bool PostProcessing() const { return m_PostProcessing; }
    void SetPostProcessing(bool on) { m_PostProcessing = on; }
    bool AllowMsaa() const { return m_AllowMsaa; }
    void SetAllowMsaa(bool allow) { m_AllowMsaa = allow; }
    float Depth() const { return m_Depth; }
    void SetDepth(float depth) { m_Depth = depth; }

    const std::shared_ptr<RenderTarget>& Target() const { return m_Target; }
    // nullptr draws to the screen.
    void SetTarget(std::shared_ptr<RenderTarget> target) { m_Target = std::move(target); }

    // An off-axis projection replaces the field of view until cleared. Angles within +-90 degrees
    // with right beyond left and up beyond down; anything else is refused with a warning.
    void SetOffAxis(const FovAngles& angles);
    void ClearOffAxis() { m_OffAxis.reset(); }
    const std::optional<FovAngles>& OffAxis() const { return m_OffAxis; }

    // Width over height of what it draws into.
    float Aspect() const;
    Mat4 ViewMatrix() const;
    Mat4 ProjectionMatrix() const;

    // Draws now, into the target or the screen; false when there is no graphics context.
    bool Render();
    // The target's pixels as last drawn (the screen's when there is no target), rows from the top.
    Image ReadPixels(int channels = 3);
    const FrameStats& LastStats() const { return m_Stats; }
    void SetLastStats(const FrameStats& stats) { m_Stats = stats; }

    static const std::vector<Camera*>& AllEnabled();

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    float m_FieldOfView = 60.0f;
    float m_Near = 0.05f;
    float m_Far = 500.0f;
    uint32_t m_CullingMask = k_AllLayers;
    ClearMode m_Clear = ClearMode::Sky;
    Color m_Background = Color::Black();
    bool m_PostProcessing = true;
    bool m_AllowMsaa = true;
    float m_Depth = 0.0f;
    std::shared_ptr<RenderTarget> m_Target;
    std::optional<FovAngles> m_OffAxis;
    FrameStats m_Stats;
    bool m_Listed = false;
};

}  // namespace eng

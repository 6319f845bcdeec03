/*
 * Keeps the list of enabled cameras and turns a camera's settings and transform into view and
 * projection matrices. The setters refuse bad values and leave the former ones standing, so the
 * projection code divides by differences such as far minus near without checking them. Render
 * advances the draw epoch and then hands the camera to the current render device; ReadPixels reads
 * back the target, or the screen without one.
 */
#include "engine/render/Camera.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>

#include "engine/math/Scalar.h"
#include "engine/render/DrawEpoch.h"
#include "engine/render/RenderDevice.h"
#include "engine/scene/GameObject.h"
#include "engine/system/Log.h"

namespace eng {

namespace {
// Built on first call, so the list exists however early in static initialisation a camera
// registers.
std::vector<Camera*>& Listed() {
    static std::vector<Camera*> cameras;
    return cameras;
}
constexpr float k_MinNear = 1e-4f;  // m; a zero near plane would flatten all depth
}  // namespace

Camera::Camera() = default;

// The list holds raw pointers, so a camera must leave it before it dies; m_Listed makes a second
// OnDisable do nothing.
Camera::~Camera() { OnDisable(); }

const std::vector<Camera*>& Camera::AllEnabled() { return Listed(); }

void Camera::OnEnable() {
    if (m_Listed) return;
    Listed().push_back(this);
    m_Listed = true;
}

void Camera::OnDisable() {
    if (!m_Listed) return;
    auto& list = Listed();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    m_Listed = false;
}

void Camera::SetClipPlanes(float nearClip, float farClip) {
    // The comparisons are negated so that NaN, which fails every comparison, is refused too.
    if (!(nearClip >= k_MinNear) || !(farClip > nearClip)) {
        LogWarning("Camera clip planes {} to {} refused", nearClip, farClip);
        return;
    }
    m_Near = nearClip;
    m_Far = farClip;
}

void Camera::SetFieldOfView(float degrees) {
    if (!(degrees > 0.0f && degrees < 180.0f)) {
        LogWarning("Camera field of view {} refused", degrees);
        return;
    }
    m_FieldOfView = degrees;
}

void Camera::SetOffAxis(const FovAngles& a) {
    const auto within = [](float degrees) { return degrees > -90.0f && degrees < 90.0f; };
    // The open range of +-90 degrees keeps the tangents in OffAxisProjection finite, and the
    // strict order keeps its widths r - l and u - d above zero.
    if (!within(a.left) || !within(a.right) || !within(a.up) || !within(a.down) || !(a.right > a.left) ||
        !(a.up > a.down)) {
        LogWarning("Camera off-axis angles {}, {}, {}, {} refused", a.left, a.right, a.up, a.down);
        return;
    }
    m_OffAxis = a;
}

float Camera::Aspect() const {
    IVec2 size{1, 1};
    if (m_Target) {
        size = {m_Target->Width(), m_Target->Height()};
    } else if (const detail::RenderDevice* device = detail::RenderDevice::Current()) {
        size = device->ScreenSize();
    }
    // Sides are raised to at least 1, so a size of 0 by 0 gives 1 rather than a division by zero.
    return static_cast<float>(std::max(size.x, 1)) / static_cast<float>(std::max(size.y, 1));
}

Mat4 Camera::ViewMatrix() const {
    const Transform& t = GetTransform();
    // Only position and rotation enter the pose: scale on the transform does not stretch the view.
    const Mat4 pose =
        glm::translate(Mat4(1.0f), t.Position()) * glm::mat4_cast(static_cast<const glm::quat&>(t.Rotation()));
    return glm::inverse(pose);
}

Mat4 OffAxisProjection(const FovAngles& angles, float nearClip, float farClip) {
    const float l = nearClip * std::tan(angles.left * k_DegToRad);
    const float r = nearClip * std::tan(angles.right * k_DegToRad);
    const float u = nearClip * std::tan(angles.up * k_DegToRad);
    const float d = nearClip * std::tan(angles.down * k_DegToRad);
    // Built here rather than by glm, whose left-handed frustum puts the off-centre shift on the
    // wrong side: the left edge (x = l z / n) must land on -1.
    Mat4 m(0.0f);
    m[0][0] = 2.0f * nearClip / (r - l);
    m[1][1] = 2.0f * nearClip / (u - d);
    m[2][0] = -(r + l) / (r - l);
    m[2][1] = -(u + d) / (u - d);
    // With w = z, these terms map depth n to -n / n = -1 and depth f to f / f = 1.
    m[2][2] = (farClip + nearClip) / (farClip - nearClip);
    m[2][3] = 1.0f;
    m[3][2] = -2.0f * farClip * nearClip / (farClip - nearClip);
    return m;
}

Mat4 Camera::ProjectionMatrix() const {
    if (m_OffAxis) return OffAxisProjection(*m_OffAxis, m_Near, m_Far);
    return glm::perspectiveLH_NO(m_FieldOfView * k_DegToRad, Aspect(), m_Near, m_Far);
}

bool Camera::Render() {
    detail::RenderDevice* device = detail::RenderDevice::Current();
    if (!device) {
        LogWarning("Camera '{}' cannot draw: no graphics context", Object().Name());
        return false;
    }
    // Must come before the draw: poses kept for the former epoch would otherwise be drawn again
    // after the world has moved.
    detail::NextDrawEpoch();
    m_Stats = device->DrawCamera(*this);
    return true;
}

Image Camera::ReadPixels(int channels) {
    if (m_Target) return m_Target->ReadPixels(channels);
    detail::RenderDevice* device = detail::RenderDevice::Current();
    return device ? device->ReadScreen(channels) : Image{};
}

}  // namespace eng

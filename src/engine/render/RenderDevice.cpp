/*
 * Draws a camera's picture, for one view or for a headset's two eyes, into linear-light buffers
 * and then tone maps it into the camera's target or the screen. Prepare picks the lights, renders
 * the sun's shadow map and culls and sorts the draws into the device's one PreparedPass; DrawView
 * then draws that pass with a given matrix, resolves the samples and hands over to ToneMap. Stereo
 * prepares once and calls DrawView per eye, so the eyes share culling and shadows. GL state
 * carries over between steps, so each step sets what it depends on, such as the depth mask before
 * a clear.
 */
#include "engine/render/RenderDevice.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>

#include "engine/math/Scalar.h"
#include "engine/render/Camera.h"
#include "engine/render/DrawList.h"
#include "engine/render/EngineShaders.h"
#include "engine/render/GlContext.h"
#include "engine/render/GlReadback.h"
#include "engine/render/Light.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/StereoFrame.h"
#include "engine/render/SunShadow.h"
#include "engine/scene/FrameCost.h"
#include "engine/scene/GameObject.h"
#include "engine/system/Log.h"

namespace eng::detail {

namespace {

// Set by the constructor and cleared by the destructor only while it still points to that device,
// so destroying an older device leaves a newer one current.
RenderDevice* s_Current = nullptr;
// Goes up by one in each DrawView, so two eyes drawn from the same PassLighting still carry
// different stamps.
uint64_t s_PassStamp = 0;
// Texels of the shadow map: a caster smaller than this on every side leaves a shadow lost in the
// map's soft edge (a gib, a drop), so it is not drawn into the map.
constexpr float k_MinCasterTexels = 2.0f;
// px: a mesh is drawn from its coarse lists once a cube of them would look no bigger than this.
constexpr float k_CoarseErrorPixels = 1.5f;

// Converts to linear light before scaling, since intensities add up and multiply correctly only
// there. Alpha is dropped.
Vec3 LinearRgb(Color c, float scale) {
    const Color l = c.Linear();
    return Vec3(l.r, l.g, l.b) * scale;
}

}  // namespace

// Without multisampling both framebuffer fields hold the same name, so it is deleted once. GL
// ignores the name 0 in these calls, which covers the attachments that a given sample count does
// not make. The reset to zeros matters: BuffersFor and EyeBuffers read a zero resolveFramebuffer
// as "nothing made yet".
void HdrBuffers::Release() {
    if (drawFramebuffer != resolveFramebuffer) glDeleteFramebuffers(1, &drawFramebuffer);
    glDeleteFramebuffers(1, &resolveFramebuffer);
    glDeleteRenderbuffers(1, &msaaColor);
    glDeleteRenderbuffers(1, &msaaDepth);
    glDeleteRenderbuffers(1, &resolveDepth);
    glDeleteTextures(1, &resolveColor);
    *this = HdrBuffers{};
}

// Null before a device is made and after the current one is destroyed.
RenderDevice* RenderDevice::Current() { return s_Current; }

// The GL context must already be current, because MakeDefaults creates objects at once. The
// context is held by reference and has to outlive the device. Without a window, m_Screen stands in
// for framebuffer 0.
RenderDevice::RenderDevice(GlContext& context) : m_Context(context), m_ScreenSize(context.Size()) {
    MakeDefaults();
    if (!context.HasWindow()) m_Screen = RenderTarget::Create(m_ScreenSize.x, m_ScreenSize.y, 0);
    s_Current = this;
}

// Needs the context still current. The programs and m_Screen are smart pointers and go after this
// body, so the context must last until the members are destroyed too.
RenderDevice::~RenderDevice() {
    for (auto& entry : m_Hdr) entry.second.Release();
    for (HdrBuffers& eye : m_EyeHdr) {
        if (eye.resolveFramebuffer) eye.Release();
    }
    glDeleteBuffers(1, &m_InstanceBuffer);
    glDeleteVertexArrays(1, &m_EmptyVao);
    glDeleteTextures(1, &m_White);
    glDeleteTextures(1, &m_NoShadow);
    if (m_ShadowFramebuffer) glDeleteFramebuffers(1, &m_ShadowFramebuffer);
    if (m_ShadowTexture) glDeleteTextures(1, &m_ShadowTexture);
    if (s_Current == this) s_Current = nullptr;
}

void RenderDevice::MakeDefaults() {
    glGenBuffers(1, &m_InstanceBuffer);
    glGenVertexArrays(1, &m_EmptyVao);
    // One opaque white texel: a sample of it is 1 in every channel, so multiplying by it changes
    // nothing.
    const uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &m_White);
    glBindTexture(GL_TEXTURE_2D, m_White);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    // The default minifying filter expects mipmaps; with level 0 alone the texture would be
    // incomplete and would not sample as white.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // A shadow map that is everywhere far: what a shader samples when the sun casts no shadow.
    const float far = 1.0f;
    glGenTextures(1, &m_NoShadow);
    glBindTexture(GL_TEXTURE_2D, m_NoShadow);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT32F, 1, 1, 0, GL_DEPTH_COMPONENT, GL_FLOAT, &far);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // The lookup returns the result of "reference <= stored depth". The stored depth is 1, so any
    // reference up to 1 passes and the point counts as lit.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);

    m_DepthProgram = BuildProgram("Depth", k_DepthVertex, k_DepthFragment);
    m_ToneProgram = BuildProgram("ToneMap", k_ToneVertex, k_ToneFragment);
    // If the build gives no program the locations stay at -1 and ToneMap returns before using
    // them.
    if (m_ToneProgram) {
        m_ToneSource = glGetUniformLocation(m_ToneProgram->program, "qm_Source");
        m_ToneExposure = glGetUniformLocation(m_ToneProgram->program, "qm_Exposure");
        m_ToneMapOn = glGetUniformLocation(m_ToneProgram->program, "qm_ToneMap");
    }
    glFrontFace(GL_CW);  // clockwise seen from the front, as the meshes wind
}

bool RenderDevice::HasWindow() const { return m_Context.HasWindow(); }

IVec2 RenderDevice::ScreenSize() const { return m_ScreenSize; }

// Sizes below 1 are raised to 1, so a minimised 0x0 window still gives valid buffers. Only the
// off-screen screen is remade here; the linear-light buffers follow at the next draw, when
// BuffersFor sees the new size.
void RenderDevice::SetScreenSize(IVec2 size) {
    size = glm::max(size, IVec2(1));
    if (size == m_ScreenSize) return;
    m_ScreenSize = size;
    if (m_Screen) m_Screen = RenderTarget::Create(size.x, size.y, 0);
}

// Returns the buffers kept for a destination, rebuilding them when the size or sample count
// differs, which loses their contents. The reference stays valid while other entries are added, as
// map nodes do not move. A rebuild leaves a framebuffer bound and a cache hit does not, so callers
// bind their own.
HdrBuffers& RenderDevice::BuffersFor(GLuint destination, IVec2 size, int samples) {
    HdrBuffers& hdr = m_Hdr[destination];
    if (hdr.resolveFramebuffer && hdr.size == size && hdr.samples == samples) return hdr;
    if (hdr.resolveFramebuffer) hdr.Release();
    hdr.size = size;
    hdr.samples = samples;
    glGenTextures(1, &hdr.resolveColor);
    glBindTexture(GL_TEXTURE_2D, hdr.resolveColor);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA16F, size.x, size.y, 0, GL_RGBA, GL_HALF_FLOAT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glGenFramebuffers(1, &hdr.resolveFramebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, hdr.resolveFramebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, hdr.resolveColor, 0);
    // With multisampling the scene goes into renderbuffers and DrawView resolves it into the
    // texture, so the resolve framebuffer needs no depth. The colour format and size match the
    // texture's, as the resolving blit copies between equal rectangles.
    if (samples > 1) {
        glGenRenderbuffers(1, &hdr.msaaColor);
        glBindRenderbuffer(GL_RENDERBUFFER, hdr.msaaColor);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA16F, size.x, size.y);
        glGenRenderbuffers(1, &hdr.msaaDepth);
        glBindRenderbuffer(GL_RENDERBUFFER, hdr.msaaDepth);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, size.x, size.y);
        glGenFramebuffers(1, &hdr.drawFramebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, hdr.drawFramebuffer);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, hdr.msaaColor);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, hdr.msaaDepth);
    } else {
        glGenRenderbuffers(1, &hdr.resolveDepth);
        glBindRenderbuffer(GL_RENDERBUFFER, hdr.resolveDepth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, size.x, size.y);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, hdr.resolveDepth);
        // Sharing the name lets DrawView bind drawFramebuffer in both cases; Release checks for
        // this equality.
        hdr.drawFramebuffer = hdr.resolveFramebuffer;
    }
    // Tests the framebuffer bound last, which is the one the scene is drawn into. A failure is
    // logged and the buffers are still returned.
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        LogError("The camera's picture buffers are incomplete ({}x{}, {} samples)", size.x, size.y, samples);
    }
    return hdr;
}

// Makes the shadow map or resizes it, and returns false when the resolution is not positive or the
// framebuffer is incomplete. Prepare calls it before fitting the shadow, because the fit and the
// viewport both read m_ShadowResolution.
bool RenderDevice::EnsureShadowMap(int resolution) {
    if (resolution <= 0) return false;
    if (m_ShadowTexture && m_ShadowResolution == resolution) return true;
    // The names are made once; a new resolution only gives the same texture new storage.
    if (!m_ShadowTexture) {
        glGenTextures(1, &m_ShadowTexture);
        glGenFramebuffers(1, &m_ShadowFramebuffer);
    }
    m_ShadowResolution = resolution;
    glBindTexture(GL_TEXTURE_2D, m_ShadowTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, resolution, resolution, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
                 nullptr);
    // Linear filtering of a compared depth map gives each tap a 2x2 soft edge.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Without clamping, a lookup just past one edge would wrap round and pick up depths from the
    // opposite side.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glBindFramebuffer(GL_FRAMEBUFFER, m_ShadowFramebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, m_ShadowTexture, 0);
    // There is no colour attachment, so colour output and reading are turned off; older GL
    // versions call the framebuffer incomplete otherwise.
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
    return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

// The destination is the camera's own target if it has one, else the off-screen screen, else
// framebuffer 0, the window.
FrameStats RenderDevice::DrawCamera(Camera& camera) {
    FrameStats stats;
    stats.cameras = 1;
    RenderTarget* target = camera.Target().get();
    RenderTarget* screen = target ? nullptr : m_Screen.get();
    const GLuint destination = target ? target->Framebuffer() : screen ? screen->Framebuffer() : 0;
    const IVec2 size = target ? IVec2(target->Width(), target->Height()) : m_ScreenSize;
    const Mat4 view = camera.ViewMatrix();
    const Mat4 projection = camera.ProjectionMatrix();
    const Vec3 eye = camera.GetTransform().Position();
    // Near the centre of the picture one radian covers this many pixels of its height.
    const float pixelsPerRadian = projection[1][1] * 0.5f * static_cast<float>(size.y);
    // For a perspective with a 60 degree vertical field, projection[1][1] is 1.732, so a picture
    // 1080 px high gives about 935 pixels per radian.
    PreparedPass& pass = Prepare(camera, projection, view, eye, pixelsPerRadian, stats);
    HdrBuffers& hdr = BuffersFor(destination, size, SamplesFor(camera));
    DrawView(camera, pass, projection * view, eye, hdr, destination, size, stats);
    camera.SetLastStats(stats);
    return stats;
}

// A setting of 0 or less becomes 1, which BuffersFor treats as no multisampling.
int RenderDevice::SamplesFor(const Camera& camera) {
    return camera.AllowMsaa() ? std::clamp(RenderSettings::Current().msaaSamples, 1, 8) : 1;
}

// Fills m_Pass and returns it, so the result holds only until the next call. Candidates are
// gathered once and filtered twice, against the sun's frustum for casters and the view's for drawn
// items; an object outside the picture can therefore still cast a shadow into it.
RenderDevice::PreparedPass& RenderDevice::Prepare(const Camera& camera, const Mat4& projection, const Mat4& view,
                                                  Vec3 eye, float pixelsPerRadian, FrameStats& stats) {
    const RenderSettings& settings = RenderSettings::Current();
    PreparedPass& pass = m_Pass;
    PassLighting& lighting = pass.lighting;
    // The two lists are moved out, the lighting is reset to its defaults and the emptied lists go
    // back in. This keeps their memory while no sun or shadow value survives from the last pass.
    std::vector<Vec4> pointPositions = std::move(lighting.pointPositions);
    std::vector<Vec4> pointColors = std::move(lighting.pointColors);
    lighting = PassLighting{};
    pointPositions.clear();
    pointColors.clear();
    lighting.pointPositions = std::move(pointPositions);
    lighting.pointColors = std::move(pointColors);
    lighting.cameraPosition = eye;
    lighting.ambientSky = LinearRgb(settings.ambientSky, settings.ambientIntensity);
    lighting.ambientGround = LinearRgb(settings.ambientGround, settings.ambientIntensity);

    // The sun: the brightest directional light.
    const Light* sun = nullptr;
    std::vector<const Light*>& points = m_Points;
    points.clear();
    for (const Light* light : Light::AllEnabled()) {
        // Written as a negated test so that a NaN intensity is skipped along with zero and
        // negative ones.
        if (!light->IsActiveAndEnabled() || !(light->Intensity() > 0.0f)) continue;
        // Any enabled light that is not a point light competes to be the sun. The comparison is
        // strict, so of two equally bright ones the first stays.
        if (light->Type() == LightType::Point) {
            points.push_back(light);
        } else if (!sun || light->Intensity() > sun->Intensity()) {
            sun = light;
        }
    }
    std::vector<Candidate>& candidates = m_Candidates;
    GatherCandidates(camera.CullingMask(), stats, candidates);
    if (sun) {
        lighting.sunDirection = sun->GetTransform().Forward();
        lighting.sunColor = LinearRgb(sun->GetColor(), sun->Intensity());
        // The map is made or resized only when the sun casts shadows. If that fails,
        // shadowStrength keeps its default from the reset above.
        if (sun->Shadows() != LightShadows::None && EnsureShadowMap(settings.shadowResolution)) {
            const SunShadow shadow = FitSunShadow(projection, view, camera.NearClip(), camera.FarClip(),
                                                  lighting.sunDirection, settings, m_ShadowResolution);
            // The limit follows the fitted map: with a texel of 0.02 it is 0.04.
            const PassFilter casting{true, k_MinCasterTexels * shadow.texel};
            std::vector<DrawItem>& casters = m_Casters;
            MakeItems(candidates, Frustum(shadow.viewProjection), eye, casting, stats, casters);
            SortCasters(casters);
            const FrameCost::LeftOut drawing;
            glBindFramebuffer(GL_FRAMEBUFFER, m_ShadowFramebuffer);
            glViewport(0, 0, m_ShadowResolution, m_ShadowResolution);
            // glClear obeys the depth mask, and ToneMap leaves it off after the previous picture.
            // Without this line the old depths would stay in the map.
            glDepthMask(GL_TRUE);
            glClear(GL_DEPTH_BUFFER_BIT);
            // A separate lighting block carries the sun's matrix, so drawing the casters leaves
            // the camera's lighting untouched.
            PassLighting shadowPass;
            shadowPass.viewProjection = shadow.viewProjection;
            DrawItems(casters, shadowPass, *this, true, stats, m_Scratch);
            lighting.shadowMatrix = shadow.textureMatrix;
            lighting.shadowStrength = std::clamp(sun->ShadowStrength(), 0.0f, 1.0f);
        }
    }
    // The nearest point lights.
    std::sort(points.begin(), points.end(), [eye](const Light* a, const Light* b) {
        return Distance(a->GetTransform().Position(), eye) < Distance(b->GetTransform().Position(), eye);
    });
    // With a setting of 4 and ten lights, the four nearest to `eye` are kept; a negative setting
    // gives none.
    const size_t maxPoints = static_cast<size_t>(std::clamp(settings.maxPointLights, 0, k_MaxPointLights));
    for (size_t i = 0; i < points.size() && i < maxPoints; ++i) {
        // The range travels in w and is kept above zero even for a light whose range is 0.
        lighting.pointPositions.emplace_back(points[i]->GetTransform().Position(), std::max(points[i]->Range(), 1e-3f));
        lighting.pointColors.emplace_back(LinearRgb(points[i]->GetColor(), points[i]->Intensity()), 0.0f);
    }
    PassFilter shown;
    // A ratio of distance to size: 935 pixels per radian give about 623, so a cube of 1 cm shrinks
    // to 1.5 px at 6.23 m.
    shown.coarseAt = pixelsPerRadian / k_CoarseErrorPixels;
    MakeItems(candidates, Frustum(projection * view), eye, shown, stats, pass.items);
    SortItems(pass.items);
    return pass;
}

// Draws a prepared pass from one viewpoint. It overwrites the matrix, eye position and stamp in
// the shared lighting, so eyes must be drawn one after the other; the lights and shadow stay as
// Prepare left them.
void RenderDevice::DrawView(const Camera& camera, PreparedPass& pass, const Mat4& viewProjection, Vec3 eye,
                            HdrBuffers& hdr, GLuint destination, IVec2 size, FrameStats& stats) {
    // From here on the work is the graphics driver's: what to draw was chosen in Prepare.
    const FrameCost::LeftOut drawing;
    const RenderSettings& settings = RenderSettings::Current();
    PassLighting& lighting = pass.lighting;
    lighting.stamp = ++s_PassStamp;
    lighting.viewProjection = viewProjection;
    lighting.cameraPosition = eye;
    glBindFramebuffer(GL_FRAMEBUFFER, hdr.drawFramebuffer);
    glViewport(0, 0, size.x, size.y);
    // Depth writes and the scissor test both affect glClear: a mask left off by ToneMap would
    // block the depth clear, and a leftover scissor box would limit it to a part of the picture.
    glDepthMask(GL_TRUE);
    glDisable(GL_SCISSOR_TEST);
    const ClearMode clear = camera.Clear();
    if (clear == ClearMode::Sky || clear == ClearMode::SolidColor) {
        // The buffer holds linear light, so the clear colour is converted as well; ToneMap later
        // treats it like the rest of the picture.
        const Color c = (clear == ClearMode::Sky ? settings.skyColor : camera.BackgroundColor()).Linear();
        glClearColor(c.r, c.g, c.b, c.a);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    } else if (clear == ClearMode::DepthOnly) {
        // The colours of the camera before remain only if it used the same destination, size and
        // sample count; otherwise BuffersFor has just made new buffers. Any clear mode not tested
        // here keeps the depth too.
        glClear(GL_DEPTH_BUFFER_BIT);
    }
    glActiveTexture(GL_TEXTURE0 + k_ShadowUnit);
    // Chosen by strength, not by whether the texture exists, since m_ShadowTexture lives on from
    // earlier frames and may hold an old shadow.
    glBindTexture(GL_TEXTURE_2D, lighting.shadowStrength > 0.0f ? m_ShadowTexture : m_NoShadow);
    DrawItems(pass.items, lighting, *this, false, stats, m_Scratch);

    // With one sample the scene is already in the resolve framebuffer and there is nothing to
    // copy.
    if (hdr.samples > 1) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, hdr.drawFramebuffer);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, hdr.resolveFramebuffer);
        glBlitFramebuffer(0, 0, size.x, size.y, 0, 0, size.x, size.y, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    ToneMap(hdr, destination, size, camera);
}

// Builds one view that encloses both eyes, prepares a single pass from it, then draws that pass
// once per eye that has a target.
FrameStats RenderDevice::DrawStereo(Camera& camera, const StereoFrame& frame) {
    FrameStats stats;
    stats.cameras = 1;
    const Transform& head = camera.GetTransform();
    const Mat4 headPose =
        glm::translate(Mat4(1.0f), head.Position()) * glm::mat4_cast(static_cast<const glm::quat&>(head.Rotation()));

    // One view holds both eyes: the widest angle of each side, seen from a point far enough behind
    // the eyes that neither eye's frustum pokes out of it.
    // An eye whose screen is turned outward sees its field turned with it.
    FovAngles both{90.0f, -90.0f, -90.0f, 90.0f};
    // Starts at 0, so the shared viewpoint is never placed ahead of the head.
    float behind = 0.0f;
    // The starting angles are the reverse of a real field, so the first eye replaces them. An eye
    // reaching 50 degrees left and turned 5 degrees further left has a yaw of -5, which gives a
    // left angle of -55.
    for (const EyeView& eye : frame.eyes) {
        const Vec3 ahead = eye.rotation * k_Forward;
        const float yaw = std::atan2(ahead.x, ahead.z) * k_RadToDeg;
        const float pitch = std::atan2(ahead.y, std::sqrt(ahead.x * ahead.x + ahead.z * ahead.z)) * k_RadToDeg;
        both.left = std::min(both.left, eye.fov.left + yaw);
        both.right = std::max(both.right, eye.fov.right + yaw);
        both.up = std::max(both.up, eye.fov.up + pitch);
        both.down = std::min(both.down, eye.fov.down + pitch);
    }
    // Tangents grow without bound towards 90 degrees, so the sides are limited before a projection
    // is made from them.
    both = {std::max(both.left, -k_WidestCullAngle), std::min(both.right, k_WidestCullAngle),
            std::min(both.up, k_WidestCullAngle), std::max(both.down, -k_WidestCullAngle)};
    // The narrowest side needs the longest step back, so using it for every side is on the
    // cautious side.
    const float narrowest = std::min({-both.left, both.right, both.up, -both.down, k_WidestCullAngle}) * k_DegToRad;
    for (const EyeView& eye : frame.eyes) {
        const float sideways = std::max(std::abs(eye.position.x), std::abs(eye.position.y));
        // An eye 0.032 m aside with a narrowest angle of 45 degrees asks for 0.032 m; if it also
        // sits 0.02 m forward, 0.012 m is enough. The floor of 0.01 keeps the division finite when
        // the angle is close to zero or negative.
        behind = std::max(behind, sideways / std::max(std::tan(narrowest), 0.01f) - eye.position.z);
    }
    const Mat4 cullPose = headPose * glm::translate(Mat4(1.0f), Vec3(0.0f, 0.0f, -behind));
    // The far distance grows by the step back, so the far plane stays where it would be if seen
    // from the head.
    const Mat4 cullProjection = OffAxisProjection(both, camera.NearClip(), camera.FarClip() + behind);
    // The eyes share one choice of detail, made for the sharper of them.
    float pixelsPerRadian = 0.0f;
    for (const EyeView& eye : frame.eyes) {
        if (!eye.target) continue;
        // The height of the field at distance 1: 45 degrees up and down give 2, so a target 2000
        // px high has 1000 pixels per radian.
        const float span = std::tan(eye.fov.up * k_DegToRad) - std::tan(eye.fov.down * k_DegToRad);
        pixelsPerRadian = std::max(pixelsPerRadian, static_cast<float>(eye.target->Height()) / std::max(span, 1e-3f));
    }
    // The frustum starts behind the head, but distances for light choice and detail are measured
    // from the head itself.
    PreparedPass& pass =
        Prepare(camera, cullProjection, glm::inverse(cullPose), head.Position(), pixelsPerRadian, stats);

    const int samples = SamplesFor(camera);
    for (size_t i = 0; i < frame.eyes.size(); ++i) {
        const EyeView& eye = frame.eyes[i];
        if (!eye.target) continue;
        // Eye positions and rotations are relative to the head, so the head's pose is applied
        // last. Column 3 of the result is the eye's position in the world.
        const Mat4 eyePose = headPose * glm::translate(Mat4(1.0f), eye.position) *
                             glm::mat4_cast(static_cast<const glm::quat&>(eye.rotation));
        const Mat4 projection = OffAxisProjection(eye.fov, camera.NearClip(), camera.FarClip());
        const IVec2 size{eye.target->Width(), eye.target->Height()};
        HdrBuffers& hdr = EyeBuffers(i, size, samples);
        DrawView(camera, pass, projection * glm::inverse(eyePose), Vec3(eyePose[3]), hdr, eye.target->Framebuffer(),
                 size, stats);
    }
    // An index out of range is clamped to the nearer eye. If that eye has no target, the screen is
    // left as it was.
    const size_t mirrored = static_cast<size_t>(std::clamp(frame.mirroredEye, 0, 1));
    if (frame.eyes[mirrored].target) Mirror(*frame.eyes[mirrored].target);
    camera.SetLastStats(stats);
    return stats;
}

// Keeps buffers by eye index instead of by destination, so a change of target image alone causes
// no rebuild.
HdrBuffers& RenderDevice::EyeBuffers(size_t eye, IVec2 size, int samples) {
    HdrBuffers& hdr = m_EyeHdr[eye];
    if (hdr.resolveFramebuffer && hdr.size == size && hdr.samples == samples) return hdr;
    // Made under a key no framebuffer name takes, then moved to the eye's own place.
    constexpr GLuint k_Scratch = ~0u;
    // Clearing the key first makes BuffersFor build new objects under it.
    m_Hdr.erase(k_Scratch);
    if (hdr.resolveFramebuffer) hdr.Release();
    hdr = BuffersFor(k_Scratch, size, samples);
    // Erasing drops just the copied names. HdrBuffers has no destructor that deletes GL objects,
    // so they live on in the eye's slot; calling Release here would destroy them.
    m_Hdr.erase(k_Scratch);
    return hdr;
}

// A 2000x2000 eye on a 1920x1080 screen is scaled by 0.54 to 1080 px wide, starting at x = 420. On
// a screen 800 px wide, left becomes -140 and the blit cuts both sides equally.
void RenderDevice::Mirror(RenderTarget& eye) {
    const FrameCost::LeftOut drawing;
    const GLuint screen = m_Screen ? m_Screen->Framebuffer() : 0;
    // The eye fills the screen's height, centred, with black beside it.
    const float scale = static_cast<float>(m_ScreenSize.y) / static_cast<float>(std::max(eye.Height(), 1));
    const int width = static_cast<int>(std::lround(static_cast<float>(eye.Width()) * scale));
    const int left = (m_ScreenSize.x - width) / 2;
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, screen);
    glViewport(0, 0, m_ScreenSize.x, m_ScreenSize.y);
    // The scissor test limits blits as well as clears.
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, eye.Framebuffer());
    glBlitFramebuffer(0, 0, eye.Width(), eye.Height(), left, 0, left + width, m_ScreenSize.y, GL_COLOR_BUFFER_BIT,
                      GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Writes the resolved picture to its destination. This runs with post-processing off too, as it is
// the step that carries the picture out of the linear-light buffers; the flag merely tells the
// shader whether to tone map.
void RenderDevice::ToneMap(const HdrBuffers& hdr, GLuint destination, IVec2 size, const Camera& camera) {
    if (!m_ToneProgram) return;
    glBindFramebuffer(GL_FRAMEBUFFER, destination);
    glViewport(0, 0, size.x, size.y);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    // Stays off after the call, which is why the passes turn it back on before they clear.
    glDepthMask(GL_FALSE);
    glUseProgram(m_ToneProgram->program);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, hdr.resolveColor);
    glUniform1i(m_ToneSource, 0);
    glUniform1f(m_ToneExposure, RenderSettings::Current().exposure);
    glUniform1i(m_ToneMapOn, camera.PostProcessing() ? 1 : 0);
    // Core profiles refuse to draw without a bound vertex array, even though this triangle reads
    // no vertex buffer and the shader has to place its three corners.
    glBindVertexArray(m_EmptyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Reads the finished picture from whichever screen DrawCamera and Mirror write to: m_Screen
// without a window, framebuffer 0 with one.
Image RenderDevice::ReadScreen(int channels) {
    if (m_Screen) return m_Screen->ReadPixels(channels);
    return ReadFramebuffer(0, m_ScreenSize.x, m_ScreenSize.y, channels);
}

}  // namespace eng::detail

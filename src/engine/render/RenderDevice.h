#pragma once
// The renderer's side of the graphics context: the buffers a camera draws into, the sun's shadow
// map, the per-instance buffer and the engine's own programs. One exists while the render system
// has a context. Engine internal.

#include <epoxy/gl.h>

#include <array>
#include <map>
#include <memory>
#include <vector>

#include "engine/math/Vector.h"
#include "engine/render/DrawList.h"
#include "engine/render/FrameStats.h"
#include "engine/render/GpuProgram.h"
#include "engine/render/Texture.h"

namespace eng {
class Camera;
class GlContext;
class Light;
struct StereoFrame;
}  // namespace eng

namespace eng::detail {

struct SunShadow;

// The linear-light picture a camera draws before tone mapping, kept per destination so that a
// camera that clears only depth draws over what the one before it drew.
struct HdrBuffers {
    IVec2 size{0};
    int samples = 1;
    GLuint drawFramebuffer = 0;  // multisampled when samples > 1, else the resolve framebuffer
    GLuint msaaColor = 0;
    GLuint msaaDepth = 0;
    GLuint resolveFramebuffer = 0;
    GLuint resolveColor = 0;  // texture the tone mapping reads
    GLuint resolveDepth = 0;
    void Release();
};

class RenderDevice {
public:
    explicit RenderDevice(GlContext& context);
    ~RenderDevice();
    RenderDevice(const RenderDevice&) = delete;
    RenderDevice& operator=(const RenderDevice&) = delete;
    static RenderDevice* Current();

    bool HasWindow() const;
    IVec2 ScreenSize() const;
    // The size of the off-screen screen when there is no window; the window's size otherwise.
    void SetScreenSize(IVec2 size);
    FrameStats DrawCamera(Camera& camera);
    // Both eyes of a headset from the camera, then the one eye on the screen.
    FrameStats DrawStereo(Camera& camera, const StereoFrame& frame);
    Image ReadScreen(int channels);

    // Shared with the draw list.
    GLuint InstanceBuffer() const { return m_InstanceBuffer; }
    GLuint WhiteTexture() const { return m_White; }
    GLuint ShadowTexture() const { return m_ShadowTexture; }
    GLuint NoShadowTexture() const { return m_NoShadow; }
    GpuProgram* DepthProgram() const { return m_DepthProgram.get(); }

private:
    // A camera's pass up to its own picture: lights, the sun's shadow map and the culled, sorted
    // draws, all from one view. Each eye then draws it with its own matrix.
    struct PreparedPass {
        PassLighting lighting;
        std::vector<DrawItem> items;
    };
    // The view that holds both eyes reaches no further off its axis than this; a wider eye is culled
    // as if it stopped here.
    static constexpr float k_WidestCullAngle = 80.0f;  // degrees

    // `pixelsPerRadian` is the picture's: how far off a mesh may be drawn coarse follows from it.
    // Fills the device's one pass, whose lists keep their room from frame to frame.
    PreparedPass& Prepare(const Camera& camera, const Mat4& projection, const Mat4& view, Vec3 eye,
                          float pixelsPerRadian, FrameStats& stats);
    void DrawView(const Camera& camera, PreparedPass& pass, const Mat4& viewProjection, Vec3 eye, HdrBuffers& hdr,
                  GLuint destination, IVec2 size, FrameStats& stats);
    static int SamplesFor(const Camera& camera);
    HdrBuffers& EyeBuffers(size_t eye, IVec2 size, int samples);
    void Mirror(RenderTarget& eye);
    void MakeDefaults();
    HdrBuffers& BuffersFor(GLuint destination, IVec2 size, int samples);
    bool EnsureShadowMap(int resolution);
    void ToneMap(const HdrBuffers& hdr, GLuint destination, IVec2 size, const Camera& camera);

    GlContext& m_Context;
    IVec2 m_ScreenSize{0};
    std::shared_ptr<RenderTarget> m_Screen;  // without a window
    std::map<GLuint, HdrBuffers> m_Hdr;
    std::array<HdrBuffers, 2> m_EyeHdr;  // the eyes' own, since their images take turns
    GLuint m_InstanceBuffer = 0;
    GLuint m_EmptyVao = 0;
    GLuint m_White = 0;
    GLuint m_NoShadow = 0;
    GLuint m_ShadowFramebuffer = 0;
    GLuint m_ShadowTexture = 0;
    int m_ShadowResolution = 0;
    std::unique_ptr<GpuProgram> m_DepthProgram;
    PreparedPass m_Pass;
    std::vector<Candidate> m_Candidates;
    std::vector<DrawItem> m_Casters;
    std::vector<const Light*> m_Points;
    DrawScratch m_Scratch;
    std::unique_ptr<GpuProgram> m_ToneProgram;
    GLint m_ToneSource = -1;
    GLint m_ToneExposure = -1;
    GLint m_ToneMapOn = -1;
};

}  // namespace eng::detail

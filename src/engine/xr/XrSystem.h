#pragma once
// The headset in the frame loop. At start a client asks the loader for a runtime and a headset
// (Find); with one, the window's context is made a GLX one and Install starts the session and puts
// the headset behind the tracking interface. Each frame begins with the runtime's wait, hands the
// renderer both eyes late in the frame and ends after the picture is drawn. A lost runtime leaves
// the desktop standing in; a runtime that asks the game to close ends it with exit code 0.
// A dedicated server and batch mode never call Find.

#include <memory>

#include "engine/scene/EngineSystem.h"

namespace eng {

namespace xr {
class Headset;
class Runtime;
}  // namespace xr

class XrSystem final : public EngineSystem {
public:
    // How fast the loop runs while the runtime paces no frames (before the session is ready, after
    // it stopped), so that the game neither spins nor stalls.
    static constexpr int k_IdleFrameRate = 30;  // frames per second

    // The runtime and its headset, or nothing after one plain line.
    static std::unique_ptr<xr::Runtime> Find();
    // With the render system's GLX context: the session, the system in the loop and the device in
    // the tracking system. False when the session cannot be made (logged); nothing is then added.
    static bool Install(std::unique_ptr<xr::Runtime> runtime);
    static XrSystem* Instance();
    // Lets the runtime go, session first, when one is active; nothing otherwise.
    static void ShutdownRuntime();

    explicit XrSystem(std::shared_ptr<xr::Headset> headset);
    ~XrSystem() override;

    const std::shared_ptr<xr::Headset>& Headset() const { return m_Headset; }

    void OnFrameStart() override;
    void OnLateFrame() override;
    void OnEndOfFrame() override;
    void OnShutdown() override;

private:
    void FallBack();
    void PaceFrames();

    std::shared_ptr<xr::Headset> m_Headset;
    bool m_Paced = false;
    int m_WindowVSync = -1;  // the swap interval the game had before the runtime took over pacing
    bool m_FellBack = false;
};

}  // namespace eng

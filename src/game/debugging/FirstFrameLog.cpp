#include "game/debugging/FirstFrameLog.h"

#include <memory>

#include "engine/render/RenderSystem.h"
#include "engine/scene/Application.h"
#include "engine/system/Log.h"
#include "engine/system/Time.h"

namespace qm {

void FirstFrameLog::Install() { eng::Application::AddSystem(std::make_unique<FirstFrameLog>()); }

void FirstFrameLog::OnEndOfFrame() {
    if (m_Reported) return;
    const eng::RenderSystem* render = eng::RenderSystem::Instance();
    // Without a window the renderer draws only frames that something reads; the frame loop is
    // running all the same, and that is what a player would be waiting for.
    if (render && render->HasWindow() && render->FramesDrawn() == 0) return;
    m_Reported = true;
    eng::LogInfo("[Quillmarch] first frame at {:.3f} s", eng::Time::RealNow());
}

}  // namespace qm

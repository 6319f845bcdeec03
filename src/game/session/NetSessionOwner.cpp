/*
 * Creates the session and makes it current on construction; on destruction it shuts down a running
 * one, blocking while it updates the session by hand until that stops or the linger deadline
 * passes.
 */
#include "game/session/NetSessionOwner.h"

#include <chrono>
#include <thread>

#include "engine/system/Time.h"

namespace qm {

NetSessionOwner::NetSessionOwner() : m_Session(std::make_unique<eng::NetSession>()) {
    // Whatever else the process makes, the game speaks through this one.
    m_Session->MakeCurrent();
}

NetSessionOwner::~NetSessionOwner() = default;

void NetSessionOwner::OnDestroy() {
    if (!m_Session->IsRunning()) return;
    m_Session->Shutdown();
    const double deadline = eng::Time::RealNow() + m_Session->Settings().shutdownLinger;
    while (m_Session->IsRunning() && eng::Time::RealNow() < deadline) {
        m_Session->Update();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

}  // namespace qm

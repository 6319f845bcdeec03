#include "game/feedback/TimedDestroy.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/system/Time.h"

namespace qm {

void TimedDestroy::OnFrame() {
    const double now = eng::Time::Now();
    if (!m_Counting) {
        m_Born = now;
        m_Counting = true;
    }
    // Strictly more than its span: a span of 0 still lives through its first frame.
    if (now - m_Born > static_cast<double>(seconds)) eng::Scene::Destroy(Object());
}

}  // namespace qm

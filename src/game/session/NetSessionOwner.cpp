#include "game/session/NetSessionOwner.h"

namespace qm {

NetSessionOwner::NetSessionOwner() : m_Session(std::make_unique<eng::NetSession>()) {
    // Whatever else the process makes, the game speaks through this one.
    m_Session->MakeCurrent();
}

NetSessionOwner::~NetSessionOwner() = default;

}  // namespace qm

/*
 * Asks the process-wide server switch at creation and deactivates its object if set.
 */
#include "game/session/ClientOnly.h"

#include "engine/scene/GameObject.h"
#include "game/session/DedicatedServer.h"

namespace qm {

void ClientOnly::OnCreate() {
    if (DedicatedServer::Active()) Object().SetActive(false);
}

}  // namespace qm

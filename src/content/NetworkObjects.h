#pragma once
// The first scene's network object (the session, the status responder, the matchmaker and the
// session bootstrap together), the network clock's object and the player's account.

namespace qm {

void BuildNetworkObjects();

}  // namespace qm

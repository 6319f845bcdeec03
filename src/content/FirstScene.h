#pragma once
// The first scene of the program: the content's templates registered, then the lobby with its
// room keeper, the arena and the network's objects, and on a client that draws, their light, the
// sky, the combat debug view and the player's rig (whose head is the main camera) at the lobby's
// start, and the start splash.

namespace qm {

void BuildFirstScene();

}  // namespace qm

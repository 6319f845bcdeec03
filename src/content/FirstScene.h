#pragma once
// The first scene of the program: the content's templates registered, then the lobby and the arena
// with their light, the sky and the main camera at the lobby's start, and the network's objects.

namespace qm {

void BuildFirstScene();

}  // namespace qm

#pragma once
// The first scene of the program.

namespace qm {

void BuildFirstScene();

}  // namespace qm

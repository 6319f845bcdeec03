#include "content/FirstScene.h"

#include "content/NetworkObjects.h"

namespace qm {

void BuildFirstScene() { BuildNetworkObjects(); }

}  // namespace qm

// The rig's gore grabber: made with the rig, and what the rest of the game asks of it.

#include "engine/scene/GameObject.h"
#include "game/player/GoreGrabber.h"
#include "game/player/LocalPlayerRig.h"

namespace qm {

void LocalPlayerRig::AddGoreGrabber() {
    GoreGrabber& grabber = Object().AddComponent<GoreGrabber>();
    grabber.rig = this;
    m_Gore = &grabber;
}

eng::Transform* LocalPlayerRig::GoreHeld(Hand hand) const {
    const GoreGrabber* grabber = m_Gore.Get();
    return grabber != nullptr ? grabber->Held(hand) : nullptr;
}

void LocalPlayerRig::DropGore(Hand hand) {
    if (GoreGrabber* grabber = m_Gore.Get()) grabber->Drop(hand);
}

GoreGrabber* LocalPlayerRig::Grabber() const { return m_Gore.Get(); }

}  // namespace qm

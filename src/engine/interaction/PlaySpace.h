#pragma once
// The root of the tracked space. Its children (head camera, controllers) hold play-space poses;
// moving or turning this object carries them through the world. Turns go about the head, so the
// player's view pivots where they stand rather than about the middle of the room.

#include "engine/math/Rotation.h"
#include "engine/math/Vector.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Ref.h"

namespace eng {

class PlaySpace final : public Component {
public:
    // The tracked head, a child of this object.
    GameObject* Head() const { return m_Head.Get(); }
    void SetHead(GameObject* head) { m_Head = head; }

    // The head's world position, or this object's own when there is no head.
    Vec3 HeadPosition() const;
    // Turns the play space about the world up axis through the head.
    void RotateAroundHead(float degrees);
    // Turns about the head so that the head's horizontal forward points along `forward`; nothing
    // for a forward or a head view without a horizontal part.
    void MatchHeadForward(Vec3 forward);
    // Shifts the play space so that the head stands at `world`.
    void MoveHeadTo(Vec3 world);

private:
    Ref<GameObject> m_Head;
};

}  // namespace eng

#pragma once
// What sits in front of the local player's eyes, on the head camera's object: the death blackout
// with its fade quad and its three lines of text, and the vitals overlay. Everything is on the
// overlay layer, the one layer a blacked-out camera still draws and no screenshot camera sees.

namespace eng {
class GameObject;
}  // namespace eng

namespace qm {

void BuildHeadEffects(eng::GameObject& head);

}  // namespace qm

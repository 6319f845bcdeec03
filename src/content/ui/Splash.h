#pragma once
// The start splash as the first scene holds it: the splash component with its logo (letters,
// fish and motes), the connecting line and the black fade quad in front of the eyes of `head`,
// everything on the overlay layer.

namespace eng {
class Camera;
class GameObject;
}  // namespace eng

namespace qm {

class BootSplash;

inline constexpr float k_SplashLogoScale = 0.5f;  // m per logo unit: the word is about 2 m wide, 40 degrees of view

BootSplash& BuildSplash(eng::Camera* head);

}  // namespace qm

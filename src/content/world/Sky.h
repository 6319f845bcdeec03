#pragma once
// The sky: a dome coloured by its vertices from a warm evening horizon to a deep zenith, with a
// dark ground band below the horizon, and the scene's light: a low warm sun that casts shadows and
// the sky's ambient light. The dome neither casts nor takes shadows.

namespace eng {
class GameObject;
class Transform;
}  // namespace eng

namespace qm {

inline constexpr float k_SkyRadius = 140.0f;  // m; inside the far plane of every camera near the rooms

eng::GameObject& BuildSky(eng::Transform* parent = nullptr);
// The sun "Sun" and the render settings' sky and ambient colours.
eng::GameObject& BuildDaylight(eng::Transform* parent = nullptr);

}  // namespace qm

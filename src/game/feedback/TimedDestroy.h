#pragma once
// Destroys its object once it has lived `seconds` of game time: launched severed pieces, pieces
// that hanging limbs let go of and the fragments of broken props.

#include "engine/scene/Component.h"

namespace qm {

class TimedDestroy final : public eng::Component {
public:
    TimedDestroy() = default;
    explicit TimedDestroy(float lifeSeconds) : seconds(lifeSeconds) {}

    float seconds = 60.0f;

protected:
    void OnFrame() override;

private:
    double m_Born = 0.0;  // game time of its first frame
    bool m_Counting = false;
};

}  // namespace qm

#pragma once
// "-frameFigures <file>": the process writes one line a frame about what the frame cost its main
// thread (see eng::FrameCost), with the room's state beside it: the players this peer knows, the
// gore collections that fill up in a long fight, and the traffic of its network session. A
// measuring program starts real processes with it and reads the files afterwards.
//
// Sources: FrameFigures.cpp.

#include "engine/scene/EngineSystem.h"

namespace qm {

class FrameFigures final : public eng::EngineSystem {
public:
    static constexpr const char* k_Option = "-frameFigures";

    // With the option: starts the file and adds the notes after the systems installed so far.
    static void Install();

    void OnLateFrame() override;
};

}  // namespace qm

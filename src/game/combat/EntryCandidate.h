#pragma once
// One blade point entering one body volume during a sub-step, with its score: the strike
// tracker picks its primary contact among these.

#include "game/combat/ContactInfo.h"

namespace qm {

struct EntryCandidate {
    int volume = 0;  // index of the hit volume
    ContactInfo contact;
    float score = 0.0f;
    bool severable = false;  // the volume's bone lies on a limb chain or the neck
};

}  // namespace qm

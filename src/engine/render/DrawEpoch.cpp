/*
 * One process-wide counter, read by DrawEpoch and raised by NextDrawEpoch.
 */
#include "engine/render/DrawEpoch.h"

namespace eng::detail {

namespace {
uint64_t s_Epoch = 1;
}

uint64_t DrawEpoch() { return s_Epoch; }
void NextDrawEpoch() { ++s_Epoch; }

}  // namespace eng::detail

#pragma once
// The build of a character: which character asset a body is made from.

#include <cstdint>

namespace qm {

enum class BodyType : uint8_t { Male = 0, Female = 1 };

}  // namespace qm

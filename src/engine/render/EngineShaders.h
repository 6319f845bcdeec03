#pragma once
// The renderer's own programs, kept in the code because nothing outside the renderer may change
// them: the depth-only draw of shadow casters and the tone mapping of a camera's picture.
// Engine internal.

namespace eng::detail {

extern const char* const k_DepthVertex;
extern const char* const k_DepthFragment;
extern const char* const k_ToneVertex;
extern const char* const k_ToneFragment;

}  // namespace eng::detail

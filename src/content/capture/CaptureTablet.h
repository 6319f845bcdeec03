#pragma once
// The camera tablet's template, "CaptureTablet", stored inactive, and the capture kit's settings.

namespace qm {

void RegisterCaptureTablet();

}  // namespace qm

// The stored camera text of a map view ("%d %d %d %f %f") read back into a
// controller: the input bytes are the text (cut at the first NUL). Whatever
// it holds, the camera stays inside the world and its angles stay numbers.
#include <cmath>
#include <string>

#include "Engine/Camera/MapController.h"
#include "wayline_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::WaylinePlatform();
  static CMapController* mc = [] {
    static CMapController c;
    FUZZ_CHECK(c.Init(false));
    c.SetViewport(480, 640, nullptr);
    return &c;
  }();
  const std::string text(reinterpret_cast<const char*>(data), size);
  mc->SetStateString(text.c_str());
  const C3DCamera& cam = mc->GetCamera();
  const vec3i& p = cam.GetPosition();
  FUZZ_CHECK(p.x >= -C3DCamera::kHalfWorld && p.x <= C3DCamera::kHalfWorld);
  FUZZ_CHECK(p.y > 0);
  FUZZ_CHECK(std::isfinite(cam.GetTiltAngle()) && std::isfinite(cam.GetAngleDegrees(C3DCamera::eAxeY)));
  mc->UpdateView(false);
  char out[64];
  mc->GetStateString(out);
  FUZZ_CHECK(out[63] == 0);
  return 0;
}

// Icon database files: the input is opened as the read-only icon file;
// every icon it lists (at most 64) is verified, decoded into a 16 x 16
// 32-bit and a 9 x 5 24-bit image and asked for its natural size. A file
// that does not open is refused cleanly.
#include <string>

#include "Icon/IconDatabase.h"
#include "Platform/CVG/CVGRenderer.h"
#include "wayline_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& dir = fuzz::WaylinePlatform();
  static CCVGRenderer* renderer = [] {
    CCVGRenderer* r = new CCVGRenderer();
    if (r->Init()) CCVGRenderer::SetShared(r);
    return r;
  }();
  (void)renderer;
  const std::string path = dir + "Icon.db";
  fuzz::WriteFile(path, data, size);
  const std::u16string wide(path.begin(), path.end());
  tq7Api::Icon::DB::Service service;
  if (service.OpenReadOnlyResource(tq7PWString(wide.c_str())) != 0) {
    FUZZ_CHECK(service.GetResourceCount() == 0);
    return 0;
  }
  // A file whose stored resource id is not the read-only one opens, but
  // nothing can be looked up in it.
  const int32 count = service.GetIconCount();
  if (count < 0) {
    FUZZ_CHECK(count == -7 && service.GetIconIdAt(0) == -1);
    return 0;
  }
  for (int32 i = 0; i < count && i < 64; ++i) {
    const int32 id = service.GetIconIdAt(i);
    if (id == -1) continue;
    // Verification looks in the resource the id names, which a damaged
    // file's keys need not match.
    const int32 verified = service.VerifyIcon(uint32(id));
    FUZZ_CHECK(verified == 0 || verified == -11);
    const tq7Api::IconImpl icon{uint32(id)};
    tq7POffscreen a, b;
    if (a.Create(16, 16, 32, tq7POffscreen::clrTypeRGB, 4)) service.Load(a, icon);
    if (b.Create(9, 5, 24, tq7POffscreen::clrTypeRGB, 4)) service.Load(b, icon);
    tq7Api::TSize natural{0, 0};
    service.GetSize(natural, icon);
  }
  FUZZ_CHECK(service.GetIconIdAt(count) == -1);
  return 0;
}

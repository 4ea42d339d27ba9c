/*
 * Notes the rectangles handed to a map service's forward conversion so that a test can count them.
 * The wrapper appends each one to a shared list and then makes the real conversion; the test
 * functions count matches in that list or empty it, all under one mutex.
 */
#include "support/element_areas.h"

#include <array>
#include <cstdint>
#include <mutex>
#include <vector>

class CMapService;
namespace tq7Api {
struct TScreenRect;
}

// The linker's --wrap binds this name to the real method, so the mangled spelling must match
// exactly and the object comes first, as its this pointer.
extern "C" void __real__ZNK11CMapService12ToDeviceRectERKN6tq7Api11TScreenRectEPib(const CMapService* service,
                                                                                  const tq7Api::TScreenRect* r,
                                                                                  int32_t* out, bool inverse);

namespace {
std::mutex g_mutex;
std::vector<std::array<int32_t, 4>> g_areas;
}  // namespace

extern "C" void __wrap__ZNK11CMapService12ToDeviceRectERKN6tq7Api11TScreenRectEPib(const CMapService* service,
                                                                                  const tq7Api::TScreenRect* r,
                                                                                  int32_t* out, bool inverse) {
  if (!inverse) {
    // (the rectangle's four int32 values: x, y, width, height)
    const int32_t* v = reinterpret_cast<const int32_t*>(r);
    // The lock ends with this block, so the real conversion runs without it.
    std::lock_guard<std::mutex> g(g_mutex);
    g_areas.push_back({v[0], v[1], v[2], v[3]});
  }
  __real__ZNK11CMapService12ToDeviceRectERKN6tq7Api11TScreenRectEPib(service, r, out, inverse);
}

namespace wayline_test {

int ElementAreasSet(int x, int y, int width, int height) {
  std::lock_guard<std::mutex> g(g_mutex);
  int n = 0;
  // Repeats count: {0, 0, 480, 60} noted twice gives 2.
  for (const auto& a : g_areas) n += a[0] == x && a[1] == y && a[2] == width && a[3] == height;
  return n;
}

void ClearElementAreas() {
  std::lock_guard<std::mutex> g(g_mutex);
  g_areas.clear();
}

}  // namespace wayline_test

/*
 * Counts calls into the renderer, the guidance panel and the bubble background on their way to the
 * real code. With the linker's --wrap option, a reference to a symbol X goes to __wrap_X, and
 * __real_X reaches the original definition. Each wrapper here adds to a tally in the unnamed
 * namespace and forwards its arguments unchanged, so callers still get the real result. The
 * wayline_test functions at the end read these tallies; only the upload list can be cleared.
 */
#include "support/layout_calls.h"

#include <atomic>
#include <cstdint>
#include <mutex>

#include "Platform/Imaging/TextureAtlas.h"

class CRenderer;
class CNavGuidancePanel;
class CNavPanelDrawer;
struct TGuidanceFacts;
struct TStepItem;
struct TRouteStripTexts;

// (Each stand-in takes the wrapped member's arguments as they are passed:
// the object first; references as pointers.)
extern "C" {
// The part after __real_ is the C++ mangled name, which encodes the parameter types. Changing the
// member's parameters changes the symbol, so the __real_ and __wrap_ names and the --wrap option
// must change with it. C linkage keeps these names from being mangled again.
uint32_t __real__ZN9CRenderer11LoadTextureERKN17ITextureAtlasHost13TTextureParamEPKh13ETextureOwner(
    CRenderer* renderer, const ITextureAtlasHost::TTextureParam* param, const uint8_t* pixels, int owner);
bool __real__ZN17CNavGuidancePanel16LayoutNavigationERK14TGuidanceFactsl(CNavGuidancePanel* panel,
                                                                       const TGuidanceFacts* facts, long nowMs);
bool __real__ZN17CNavGuidancePanel16LayoutStepByStepERK9TStepItem(CNavGuidancePanel* panel, const TStepItem* item);
// A mangled member name like this one carries no return type. The void here, and bool on its
// neighbours, must be matched by hand, as the linker would not notice a difference.
void __real__ZN17CNavGuidancePanel22LayoutRouteDescriptionERK16TRouteStripTexts(CNavGuidancePanel* panel,
                                                                              const TRouteStripTexts* texts);
bool __real__ZN17CNavGuidancePanel4DrawERK14TGuidanceFactsl(CNavGuidancePanel* panel, const TGuidanceFacts* facts,
                                                            long nowMs);
// The vector reference arrives as an address, and const void* is enough because the wrapper only
// passes it on.
bool __real__ZN17CNavGuidancePanel14DrawStepByStepERKSt6vectorI9TStepItemSaIS1_EEiib(CNavGuidancePanel* panel,
                                                                                   const void* items, int current,
                                                                                   int dragOffset, bool night);
bool __real__ZN18BackgroundRenderer20DrawBubbleBackgroundER15CNavPanelDrawerRK5TRectIi5vec2iES6_RKSt6vectorINS_4TRowESaIS8_EEiibd(
    void* background, CNavPanelDrawer* drawer, const void* bubble, const void* icon, const void* rows, int selected,
    int anchorX, bool noTail, double scale);
}

namespace {
// Guards g_uploads only; the counters are atomic and need no lock.
std::mutex g_mutex;
std::vector<std::pair<int, int>> g_uploads;
// Never reset, so a test takes a value before and after a step and compares the difference.
std::atomic<int> g_layouts{0}, g_frames{0}, g_bubbles{0};
}  // namespace

extern "C" {

uint32_t __wrap__ZN9CRenderer11LoadTextureERKN17ITextureAtlasHost13TTextureParamEPKh13ETextureOwner(
    CRenderer* renderer, const ITextureAtlasHost::TTextureParam* param, const uint8_t* pixels, int owner) {
  // The real call runs before the lock is taken: its id decides whether to note the upload, and
  // the mutex is not held while the texture is made.
  const uint32_t id =
      __real__ZN9CRenderer11LoadTextureERKN17ITextureAtlasHost13TTextureParamEPKh13ETextureOwner(renderer, param,
                                                                                                  pixels, owner);
  // An id of 0xFFFFFFFF means no texture was made, so no size is noted.
  if (id != 0xFFFFFFFFu) {
    std::lock_guard<std::mutex> g(g_mutex);
    g_uploads.emplace_back(param->width, param->height);
  }
  return id;
}

bool __wrap__ZN17CNavGuidancePanel16LayoutNavigationERK14TGuidanceFactsl(CNavGuidancePanel* panel,
                                                                       const TGuidanceFacts* facts, long nowMs) {
  // Counted before the real call, so a pass that returns false counts too. All three layout
  // wrappers share this counter: one pass of each adds 3.
  ++g_layouts;
  return __real__ZN17CNavGuidancePanel16LayoutNavigationERK14TGuidanceFactsl(panel, facts, nowMs);
}

bool __wrap__ZN17CNavGuidancePanel16LayoutStepByStepERK9TStepItem(CNavGuidancePanel* panel, const TStepItem* item) {
  ++g_layouts;
  return __real__ZN17CNavGuidancePanel16LayoutStepByStepERK9TStepItem(panel, item);
}

void __wrap__ZN17CNavGuidancePanel22LayoutRouteDescriptionERK16TRouteStripTexts(CNavGuidancePanel* panel,
                                                                              const TRouteStripTexts* texts) {
  ++g_layouts;
  __real__ZN17CNavGuidancePanel22LayoutRouteDescriptionERK16TRouteStripTexts(panel, texts);
}

bool __wrap__ZN17CNavGuidancePanel4DrawERK14TGuidanceFactsl(CNavGuidancePanel* panel, const TGuidanceFacts* facts,
                                                            long nowMs) {
  // Shared with DrawStepByStep, and raised whatever the real call returns.
  ++g_frames;
  return __real__ZN17CNavGuidancePanel4DrawERK14TGuidanceFactsl(panel, facts, nowMs);
}

bool __wrap__ZN17CNavGuidancePanel14DrawStepByStepERKSt6vectorI9TStepItemSaIS1_EEiib(CNavGuidancePanel* panel,
                                                                                   const void* items, int current,
                                                                                   int dragOffset, bool night) {
  ++g_frames;
  return __real__ZN17CNavGuidancePanel14DrawStepByStepERKSt6vectorI9TStepItemSaIS1_EEiib(panel, items, current,
                                                                                       dragOffset, night);
}

bool __wrap__ZN18BackgroundRenderer20DrawBubbleBackgroundER15CNavPanelDrawerRK5TRectIi5vec2iES6_RKSt6vectorINS_4TRowESaIS8_EEiibd(
    void* background, CNavPanelDrawer* drawer, const void* bubble, const void* icon, const void* rows, int selected,
    int anchorX, bool noTail, double scale) {
  ++g_bubbles;
  return __real__ZN18BackgroundRenderer20DrawBubbleBackgroundER15CNavPanelDrawerRK5TRectIi5vec2iES6_RKSt6vectorINS_4TRowESaIS8_EEiibd(
      background, drawer, bubble, icon, rows, selected, anchorX, noTail, scale);
}

}  // extern "C"

namespace wayline_test {

std::vector<std::pair<int, int>> TextureUploads() {
  std::lock_guard<std::mutex> g(g_mutex);
  // Returns a copy made under the lock, so later uploads or a clear do not change what the caller
  // holds.
  return g_uploads;
}

int TextureUploadsOf(int width, int height) {
  std::lock_guard<std::mutex> g(g_mutex);
  int n = 0;
  // Each comparison adds 0 or 1. With uploads 64x64, 32x64 and 64x64, asking for 64 by 64 gives 2,
  // and asking for 64 by 32 gives 0.
  for (const auto& u : g_uploads) n += u.first == width && u.second == height;
  return n;
}

void ClearTextureUploads() {
  std::lock_guard<std::mutex> g(g_mutex);
  g_uploads.clear();
}

int PanelLayoutPasses() { return g_layouts.load(); }
int PanelFramesDrawn() { return g_frames.load(); }
int BubbleBackgroundsDrawn() { return g_bubbles.load(); }

}  // namespace wayline_test

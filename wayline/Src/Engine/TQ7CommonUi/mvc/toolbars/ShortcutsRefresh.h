// The per-frame refresh of the shortcuts bar. The instruction layer calls it
// at the end of each map frame; the bar's library sits above the layer's,
// so the bar puts its refresh here while it is shown.
#pragma once

namespace mvc {

typedef void (*ShortcutsRefresh)();

// The refresh of the shown shortcuts bar, or null.
inline ShortcutsRefresh& LiveShortcutsRefresh() {
  static ShortcutsRefresh live = nullptr;
  return live;
}

}  // namespace mvc

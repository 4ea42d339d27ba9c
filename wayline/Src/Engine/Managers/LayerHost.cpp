/*
 * Answers what the layers ask about level altitudes, the colour fade and strings. The constructor
 * fills both altitude tables, which the level lookups then read. StartColorFade stamps the time
 * from which ColorFadeValue counts down, and Current holds the process-wide host pointer, null
 * until it is set.
 */
#include "Engine/Managers/LayerHost.h"

#include <cmath>

#include "Engine/Camera/ZoomAltitudes.h"

TLayerHost::TLayerHost() {
  // The map controller's zoom-level altitudes: a layer's zoom limit is a
  // level of the view the camera zooms through.
  zoom_altitudes::Fill(levelValue, kLevelCount);
  for (int32 z = 0; z < kZoomLevelCount; ++z) zoomAltitude[z] = 60.0f * std::pow(1.6f, float(z));
}

int32 TLayerHost::ColorFadeValue() const {
  if (!fadeRunning) return 0;
  if (!clockMs || fadeDurationMs == 0) return 256;
  uint64 now = clockMs();
  uint64 gone = now > fadeStartMs ? now - fadeStartMs : 0;
  if (gone >= fadeDurationMs) return 0;
  // Falls linearly: 500 ms into a 2000 ms fade gives 256 - 500 * 256 / 2000 = 192.
  return int32(256 - (gone * 256) / fadeDurationMs);
}

void TLayerHost::StartColorFade(uint32 durationMs) {
  fadeRunning = true;
  fadeDurationMs = durationMs;
  fadeStartMs = clockMs ? clockMs() : 0;
}

std::u16string TLayerHost::GetString(uint32 id) const {
  if (stringResources) {
    const wchar* text = stringResources(id);
    return text ? std::u16string(text) : std::u16string();
  }
  auto it = strings.find(id);
  return it == strings.end() ? std::u16string() : it->second;
}

float TLayerHost::GetLevelValue(int32 level) const {
  if (level < 0) level = 0;
  if (level >= kLevelCount) level = kLevelCount - 1;
  return levelValue[level];
}

int32 TLayerHost::GetLevelOfAltitude(float alt) const {
  int32 best = kLowestLevel;
  float bestDiff = std::fabs(levelValue[best] - alt);
  for (int32 l = kLowestLevel + 1; l <= kHighestLevel; ++l) {
    float d = std::fabs(levelValue[l] - alt);
    // The strict comparison lets the lower level win when two are equally near.
    if (d < bestDiff) {
      bestDiff = d;
      best = l;
    }
  }
  return best;
}

TLayerHost*& TLayerHost::Current() {
  static TLayerHost* current = nullptr;
  return current;
}

// The engine services of the screen controller for tests, recording what
// the controller asks (online mode, push tokens, application activity,
// route reads) and answering from what a test sets (installed maps, the
// browsed route, the content manager's idleness); the marker overlays with
// their preview addresses and the preview window of a 480 × 760 screen.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

#include "Engine/Graphics/NavInstructions/NavInstructionsRenderer.h"

namespace wayline_test {

class RecordingEngineServices : public IEngineServices {
 public:
  void SetOnlineMode(bool on) override { online.push_back(on); }
  bool GetLocalMaps(std::vector<TLocalMap>& out) override {
    out = maps;
    return !maps.empty();
  }
  // An empty token is refused, as the engine's push service refuses it.
  bool SendPushToken(const tq7PWString& t) override {
    if (t.IsEmpty()) return false;
    sent.push_back(std::string(tq7PAString(t).GetString()));
    return true;
  }
  bool IsContentManagerIdle() override { return contentIdle; }
  void SetApplicationActive(int32 a) override { activity.push_back(a); }
  bool ReadCurrentRoute(TBrowsedRoute& out) override {
    ++routeReads;
    if (!hasRoute) return false;
    out = route;
    return true;
  }
  std::vector<int32> activity;
  TBrowsedRoute route;
  bool hasRoute = false;
  int32 routeReads = 0;
  bool contentIdle = false;
  std::vector<bool> online;
  std::vector<TLocalMap> maps;
  std::vector<std::string> sent;
};

class PreviewOverlay : public IMarkerOverlayInfo {
 public:
  explicit PreviewOverlay(uint16 id) : m_id(id) {}
  uint16 GetId() override { return m_id; }
  // "preview <latitude>,<longitude> <width>x<height>".
  int32 GetPreviewUrl(tq7PWString& out, double latitude, double longitude, int32 w, int32 h) override {
    char text[96];
    std::snprintf(text, sizeof text, "preview %.4f,%.4f %dx%d", latitude, longitude, int(w), int(h));
    out = tq7PWString(text);
    return 0;
  }

 private:
  uint16 m_id;
};

class OverlayEngineServices : public RecordingEngineServices {
 public:
  std::vector<IMarkerOverlayInfo*> GetMarkerOverlays() override { return overlays; }
  void GetPreviewWindow(int32& w, int32& h) override { w = 480, h = 760; }
  std::vector<IMarkerOverlayInfo*> overlays;
};

}  // namespace wayline_test

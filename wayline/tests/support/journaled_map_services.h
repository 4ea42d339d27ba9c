// Map services of the public interface that write what they are asked to a
// journal ("<name> attach", "<name> ar on fading", ...), with the routes
// collection of the engine and a layers table of one layer (group 3, item
// 12), and the engine's services manager making them. Operations answer as
// the engine's map service does once attached.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include <MapServiceApi.h>
#include "Engine/ApiImpl/Routes.h"
#include "Engine/ApiImpl/ServicesManagerImpl.h"
#include "support/map_preferences_double.h"

namespace wayline_test {

typedef std::vector<std::string> Journal;

// The zoom limits of one layer (group 3, item 12) kept as the layer manager
// keeps them: index 0 the zoom limit, 1 the moving and 2 the zooming one;
// -4 for a group out of range, -11 for an item the group lacks; no
// visibilities file (-6). Every write is listed as "<index>:<group>/<item>=<level>".
class OneLayerZoomLimits : public tq7Api::IMapLayers {
 public:
  int32 GetZoomLimit(int32 g, int32 i) override { return Read(0, g, i, values); }
  int32 GetDefaultZoomLimit(int32 g, int32 i) override { return Read(0, g, i, defaults); }
  int32 SetZoomLimit(int32 g, int32 i, int32 v) override { return Write(0, g, i, v); }
  int32 GetZoomingZoomLimit(int32 g, int32 i) override { return Read(2, g, i, values); }
  int32 GetDefaultZoomingZoomLimit(int32 g, int32 i) override { return Read(2, g, i, defaults); }
  int32 SetZoomingZoomLimit(int32 g, int32 i, int32 v) override { return Write(2, g, i, v); }
  int32 GetMovingZoomLimit(int32 g, int32 i) override { return Read(1, g, i, values); }
  int32 GetDefaultMovingZoomLimit(int32 g, int32 i) override { return Read(1, g, i, defaults); }
  int32 SetMovingZoomLimit(int32 g, int32 i, int32 v) override { return Write(1, g, i, v); }
  int32 LoadVisibilities(const tq7Api::IString&) override { return -6; }
  int32 SaveVisibilities(const tq7Api::IString&, bool) override { return -6; }

  static const int32 kGroup = 3, kItem = 12;
  int32 values[3] = {7, 8, 9};
  const int32 defaults[3] = {7, 8, 9};
  std::vector<std::string> writes;

 private:
  static int32 Find(int32 g, int32 i) {
    if (g < 0 || g >= 7) return -4;
    return g == kGroup && i == kItem ? 0 : -11;
  }
  static int32 Read(int k, int32 g, int32 i, const int32* from) {
    const int32 r = Find(g, i);
    return r != 0 ? r : from[k];
  }
  int32 Write(int k, int32 g, int32 i, int32 v) {
    writes.push_back(std::to_string(k) + ":" + std::to_string(g) + "/" + std::to_string(i) + "=" + std::to_string(v));
    const int32 r = Find(g, i);
    if (r != 0) return r;
    values[k] = v;
    return 0;
  }
};

class JournaledMapService : public tq7Api::IMapService, public MapPreferencesDouble {
 public:
  JournaledMapService(const std::string& name, Journal* j) : name(name), m_journal(j) {}
  int32 AttachRenderingArea(tq7Api::IOpenGLContext* a, int32) override {
    area = a;
    Log("attach");
    return 0;
  }
  void DetachRenderingArea() override {
    area = nullptr;
    Log("detach");
  }
  void ResetRenderingArea() override { Log("reset"); }
  int32 StartRendering(bool, tq7Api::IProgressListener*) override {
    rendering = true;
    Log("render on");
    return 0;
  }
  void StopRendering() override {
    rendering = false;
    Log("render off");
  }
  bool IsRendering() override { return rendering; }
  void Release() override {
    Log("release");
    released = true;
  }
  // A switch the service refuses (failSwitch) leaves the mode as it was.
  bool SetAugmentedRealityMode(bool on, bool fading) override {
    Log(std::string(on ? "ar on" : "ar off") + (fading ? " fading" : ""));
    if (failSwitch) return false;
    ar = on;
    return true;
  }
  bool IsAugmentedRealityMode() override { return ar; }
  void SetCamera(tq7Api::ICamera* c) override { camera = c; }
  void ShowCurrentPosition(bool, tq7Api::IProgressListener*, int32 level) override {
    following = true;
    Log("follow " + std::to_string(level));
  }
  void UnlockPosition() override { following = false; }
  bool IsPositionLocked() const override { return following; }
  IMapServicePreferences* GetPreferences() override { return this; }
  tq7Api::IRoutesCollection* GetRoutesCollection() override { return &routes; }
  tq7Api::IMapLayers* GetMapLayers() override { return mapLayers ? mapLayers : &layers; }
  // The automatic zoom switch.
  void SetUserOption1(int32 on) override { autoZoom = on != 0; }
  bool GetUserOption1() override { return autoZoom; }

  std::string name;
  tq7Api::IOpenGLContext* area = nullptr;
  tq7Api::ICamera* camera = nullptr;
  bool rendering = false, ar = false, following = false, autoZoom = false, failSwitch = false, released = false;
  tq7ApiImpl::CRoutesCollection routes;
  OneLayerZoomLimits layers;
  tq7Api::IMapLayers* mapLayers = nullptr;  // a map view's layer manager, when set

 private:
  void Log(const std::string& what) { m_journal->push_back(name + " " + what); }
  Journal* m_journal;
};

// The engine's manager, whose map services are journaled ones named "ms0",
// "ms1", ... in the order made.
class JournaledServicesManager : public tq7Api::CServicesManager {
 public:
  using tq7Api::CServicesManager::Produce;
  explicit JournaledServicesManager(Journal* j) : m_journal(j) {}
  int32 Produce(tq7Api::IMapService*& out, tq7Api::IMapServiceListener* l) override {
    listener = l;
    made.push_back(std::make_unique<JournaledMapService>("ms" + std::to_string(made.size()), m_journal));
    out = made.back().get();
    return 0;
  }
  JournaledMapService* At(size_t i) { return i < made.size() ? made[i].get() : nullptr; }
  std::vector<std::unique_ptr<JournaledMapService>> made;
  tq7Api::IMapServiceListener* listener = nullptr;

 private:
  Journal* m_journal;
};

}  // namespace wayline_test

// The service host over the written Andorra map for route requests: the
// map written with the extract's administrative areas (the waypoints take
// their area texts from it), the world map holding Andorra's country
// around the principality and the installed-maps list, read from the
// written region file and maps list, naming the map with that country, so
// the landmarks' map is found as on a device.
#pragma once
#include <string>

#include "Engine/ApiImpl/Routes.h"
#include "Engine/JSR293/Landmarks/LandmarkStore.h"
#include "Engine/MapRes/ListInstalledMaps.h"
#include "Engine/MapRes/RouteDrawingData.h"
#include "Engine/ApiImpl/Values/RoutePreferencesImpl.h"
#include "support/failing_lists.h"
#include "support/wwm_writer.h"

#include "andorra_host.h"

namespace jsr_test {

// Andorra's index in the engine's country table (its map's area records, the
// world map's land and the installed-map entry name it).
constexpr uint8_t kAndorraCountry = 5;

using tq7ApiImpl::CLandmarkListImpl;

inline CJSRLandmark At(double longitude, double latitude) {
  CJSRLandmark l;
  l.SetPosition(latitude, longitude);
  return l;
}

// The middle of a path link's stored points (map units).
inline vec2d LinkMiddle(CRouteDrawingData& drawing, int32 k) {
  uint32 count = 0;
  int32 flags = 0;
  const vec2i* p = drawing.GetRouteLinkPoints(k, count, flags);
  if (!p || count < 2) return vec2d(-1, -1);
  const vec2i a = p[count / 2 - 1 + (count % 2)], b = p[count / 2];
  return vec2d((a.x + b.x) / 2.0, (a.y + b.y) / 2.0);
}

class RoutingServiceHost : public AndorraHost {
 protected:
  // The world map holds Andorra's country around the principality, and
  // the installed list names the written map with that country.
  void BeforeEngine() override {
    wayline_test::WriteFile(phone + "Data/Res/WWM.mmd", wwm_test::AndorraWorld(uint8_t(kAndorraCountry)));
  }
  // Waypoints take their area texts from the map: the areas are written.
  const osmroads::Network& Network() override {
    static const osmroads::Network net = [] {
      const std::string path = std::string(WAYLINE_OSM_DATA) + "/andorra.osm.pbf";
      osmroads::Network n = osmroads::Read(path);
      n.admins = osmroads::ReadAdminAreas(path);
      return n;
    }();
    return net;
  }
  // The installed entry read from the written maps list names the map
  // with that country.
  uint8_t Country() override { return kAndorraCountry; }
  void SetUp() override {
    AndorraHost::SetUp();
    ASSERT_FALSE(HasFatalFailure());
    preferences.SetCarType(1);
  }

  uint32 Instances() { return navigation().GetRouteInstances()->Count(); }
  uint32 MapRefs() { return scene().GetMultiMapMgr().GetRefCount(kMapId); }
  // Runs the queued computation until the listener hears its end.
  void Complete(wayline_test::ProgressRecorder& progress) {
    ASSERT_TRUE(TickUntil([&] { return progress.Count("NotifyComplete") == 1; }));
    Tick();
  }

  tq7ApiImpl::CRoutePreferencesImpl preferences;
};

}  // namespace jsr_test

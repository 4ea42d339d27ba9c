// The service host over the Andorra extract: the map written by the
// OpenStreetMap-fed writer into the folder the scene opens maps from, and
// route instances of the navigation service bound to it.
#pragma once
#include <cmath>
#include <memory>
#include <string>

#include "Engine/QTMap/QTMapLoader.h"
#include "OsmMap.h"
#include "SearchSys/inc/Common/DBReading_3D.h"
#include "SearchSys/inc/Routing/PRRouting.h"
#include "SearchSys/inc/Routing/PRWaypoints.h"
#include "support/service_host.h"
#include "support/wwm_writer.h"

namespace jsr_test {

// Map units (1/100000 degree), halves away from zero.
inline int32 Units(double degrees) { return int32(std::lround(degrees * 100000.0)); }

// The extract's roads with its administrative areas and its places
// (settlements and points of interest).
inline const osmroads::Network& AndorraWithPlaces() {
  static const osmroads::Network net = [] {
    const std::string path = std::string(WAYLINE_OSM_DATA) + "/andorra.osm.pbf";
    osmroads::Network n = osmroads::Read(path);
    n.admins = osmroads::ReadAdminAreas(path);
    n.places = osmroads::ReadPlaces(path);
    return n;
  }();
  return net;
}

class AndorraHost : public wayline_test::ServiceHost {
 protected:
  static constexpr uint32 kMapId = 20;

  void SetUp() override {
    ServiceHost::SetUp();
    // The world map holds the map's country round the principality: the
    // scene finds the installed map there.
    wayline_test::WriteFile(phone + "Data/Res/WWM.mmd", wwm_test::AndorraWorld(Country()));
    BeforeEngine();
    ASSERT_TRUE(MakeEngine());
    ASSERT_NO_FATAL_FAILURE(WriteAndInstallMap());
    map = scene().GetMultiMapMgr().CreateMap(kMapId);
    ASSERT_NE(nullptr, map);
  }
  osmmap::Options MapOptions() {
    osmmap::Options o;
    o.mapId = kMapId;
    o.country = Country();
    return o;
  }
  // The written map's entry in a server maps list (the JSON form of the
  // loopback server's list encoder): a server that lists it keeps it on
  // the device.
  std::string WrittenMapListEntry() {
    const osmmap::Options o = MapOptions();
    return "{\"id\": " + std::to_string(o.mapId) + ", \"version\": " + std::to_string(o.version) +
           ", \"kind\": 4, \"name\": \"OpenStreetMap extract\", \"countries\": [[" +
           std::to_string(unsigned(o.country)) + ", 0]]}";
  }
  // The map written where the scene opens maps; the region file and the
  // maps-list entry written beside it are read as the device reads its
  // installed maps (the list the map writer wrote is the server's list).
  virtual void WriteAndInstallMap() {
    osmmap::OsmMap(Network(), MapOptions()).WriteTo(MapsRoot());
    ASSERT_TRUE(InstallWrittenMap(kMapId));
  }
  // The country of the map's tiles and installed entry.
  virtual uint8_t Country() { return osmmap::Options().country; }
  // The roads the map is written from (a fixture may add the extract's
  // administrative areas).
  virtual const osmroads::Network& Network() {
    static const osmroads::Network net = osmroads::Read(std::string(WAYLINE_OSM_DATA) + "/andorra.osm.pbf");
    return net;
  }
  // What a fixture writes before the engine starts.
  virtual void BeforeEngine() {}
  void TearDown() override {
    DestroyEngine();
    ServiceHost::TearDown();
  }

  // A new route instance on the Andorra map with waypoints (longitude,
  // latitude pairs); its id.
  uint32 AndorraRoute(tq7Api::IProgressListener* listener, std::initializer_list<std::pair<double, double>> points) {
    CNavigationService& nav = navigation();
    const uint32 id = nav.NewRouteInstance(listener);
    TRouteInstance* r = nav.GetRouteInstances()->Get(id);
    EXPECT_NE(nullptr, r);
    if (!r) return id;
    r->mapId = int32(kMapId);
    CRoutingEngine* engine = r->routingEngine;
    EXPECT_TRUE(engine->Init(map, nullptr, kMapId, nullptr, nullptr));
    engine->SetRouteType(1, 0);
    EXPECT_TRUE(C3DFile::GetSearchBuffer(engine->GetMapId())->InitBuffer(CAlgorithmsBuffer::EBUF_MAIN, 4000000, false));
    int32 index = 0;
    for (const auto& p : points) {
      CBaseWaypoint w;
      w.SetPosition(vec2i(Units(p.first), Units(p.second)));
      EXPECT_TRUE(engine->GetWaypoints()->InsertWaypoint(w, index++, true));
    }
    return id;
  }

  CQTMapMgr* map = nullptr;
};

}  // namespace jsr_test

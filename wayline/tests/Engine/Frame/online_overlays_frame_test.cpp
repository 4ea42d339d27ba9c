// Online marker overlays in the engine's own GL frame over Andorra la
// Vella: the engine connects through the services directory of the loopback
// server, whose services list names the overlay service; the overlay client
// fetches the overlays list, the listed overlay is shown by a map service's
// collection, its init data (with the marker icon) and the tile in view are
// fetched from the service, and the tile's markers are drawn as their icons
// at their places. Emptied and culled again, the overlay reads the tile from
// its cache file without a transfer. The frame is written as
// town_online_overlays.png.
#include <curl/curl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Engine/ApiImpl/CommonSettings.h"
#include "Engine/JSR293/AlarmService.h"
#include "Engine/JSR293/JSRClient.h"
#include "Engine/Managers/InfoToolMgr.h"
#include "Engine/MapOverlay/Markers/MarkerAlarms.h"
#include "Engine/MapOverlay/Markers/MarkerOverlayRegistry.h"
#include "Engine/MapOverlay/Markers/OnlineMarkerOverlayManager.h"
#include "Engine/MapOverlay/Markers/PoiOnlineMarkerOverlayManager.h"
#include "Engine/MapOverlay/OverlayQuadtree.h"
#include "Engine/MapOverlay/OverlayQuadtreesManager.h"
#include "Engine/Utils/OverlayTileLoader.h"
#include "Engine/Utils/OverlaysOffboard.h"
#include "Platform/Internet/HttpEngines/HttpEngine.h"
#include "Platform/LanguageCode.h"
#include "Platform/Periphery/ApiList.h"
#include "Platform/Periphery/ApiString.h"
#include "Frame/engine_gl_fixture.h"
#include "Frame/online_frame.h"
#include "OnlineOverlaysApi.h"
#include "Platform/Imaging/Offscreen.h"
#include "support/generated_icons.h"
#include "support/alarm_listener.h"
#include "support/gps_fix.h"
#include "support/overlay_list_body.h"
#include "support/clock_calls.h"
#include "support/recording_alarm_query.h"
#include "support/recording_progress.h"
#include "support/marker_alarm_recorder.h"

namespace engine_test {
namespace {

using wayline_test::OverlayVarint;

const int32 kCentreX = 152180, kCentreY = 4250740;
const float kStreetAltitude = 1500.f;
const uint16 kOverlayId = 7;
const uint32 kInitVersion = 2;
const uint16 kIconId = 5;

std::string Zigzag(int32 v) { return OverlayVarint(uint32((v << 1) ^ (v >> 31))); }
std::string Nested(uint32 field, const std::string& bytes) {
  return OverlayVarint(field << 3 | 2) + OverlayVarint(bytes.size()) + bytes;
}
std::string VarField(uint32 field, uint64_t v) { return OverlayVarint(field << 3) + OverlayVarint(v); }

// A PNG of w x h in one colour (r, g, b).
std::string Png(int32 w, int32 h, uint8 r, uint8 g, uint8 b) {
  tq7POffscreen image;
  EXPECT_TRUE(image.Create(w, h, 24, tq7POffscreen::clrTypeRGB, 4));
  for (int32 y = 0; y < h; ++y)
    for (int32 x = 0; x < w; ++x) {
      uint8* p = image.GetBits() + size_t(y) * image.GetLineSize() + x * 3;
      p[0] = r, p[1] = g, p[2] = b;
    }
  std::vector<uint8> out(65536);
  uint32 size = uint32(out.size());
  EXPECT_TRUE(image.SavePNGToMemory(out.data(), size));
  return std::string(reinterpret_cast<const char*>(out.data()), size);
}

// The init reply: its version and one PNG icon.
std::string InitReply(uint32 version, uint16 iconId, const std::string& png) {
  const std::string icon = VarField(1, iconId) + VarField(2, 3) + Nested(3, png);
  return "\x03" + VarField(1, version) + Nested(3, Nested(1, icon)) + "\x04";
}

struct Marker {
  uint64_t id;
  int32 x, y;  // map units
  std::string name;
  uint32 iconSource = 0;  // 0: the overlay's init data; 3: no icon
  uint32 side = 24;       // the icon's width and height in pixels
};

// The tiles reply of one tile: its markers (icon of the overlay's init
// data, 24 x 24 unless the marker says otherwise) in one country section.
std::string TileReply(uint32 tileId, uint32 version, const std::vector<Marker>& markers) {
  std::string items;
  for (const Marker& m : markers) {
    const std::string item = VarField(1, m.id) + OverlayVarint(2 << 3) + Zigzag(m.y) + OverlayVarint(3 << 3) +
                             Zigzag(m.x) + VarField(4, m.iconSource) + VarField(5, kIconId) + Nested(9, m.name) +
                             VarField(12, m.side) + VarField(13, m.side);
    items += Nested(1, item);
  }
  return "\x03" + VarField(1, tileId) + VarField(2, version) + Nested(6, Nested(1, "AND") + Nested(2, items)) +
         "\x04";
}

// The body of the tiles request of one tile.
std::string TileRequest(uint32 variant, uint16 overlayId, uint32 tileId) {
  return "\x03" + VarField(1, variant) + VarField(2, overlayId) + Nested(3, VarField(1, tileId) + VarField(2, 0)) +
         "\x04";
}

struct TileOutcome {
  int result;
  TTileRequestParameter parameter;
};
std::vector<TileOutcome>& TileOutcomes() {
  static std::vector<TileOutcome> outcomes;
  return outcomes;
}
void RecordTile(CMarkerOverlayManagerPtr, int result, TTileRequestParameter parameter) {
  TileOutcomes().push_back({result, parameter});
}
// The icons of a tile of the manager's cache once it is loaded (0 before).
size_t LoadedIcons(CMarkerOverlayManager& manager, uint32 tileId) {
  COverlayQuadtreeTilePtr tile = manager.GetTilesCache().Lookup(tileId);
  return tile && tile->m_Loaded ? tile->m_Icons.size() : 0;
}
// The inputs of one tile request of the test overlay, the marker list as its
// key.
OverlaysTiles::TInputs TileInputs(const std::shared_ptr<OverlayInit>& init, uint32 tileId, uint32 requestId,
                                  CMarkerOverlayManager::TMarkerList& markers, tq7PTime& expiration) {
  OverlaysTiles::TInputs in;
  in.init = init;
  in.tileId = tileId;
  in.requestId = requestId;
  in.markerSink = &markers;
  in.expiration = &expiration;
  in.partPath = COnlineMarkerOverlayManager::GetTilePartPath(kOverlayId, tileId);
  in.key = &markers;
  return in;
}

using Progress = wayline_test::RecordingProgress;

// One chunk of a country reply: a tile with its version, update time and
// the countries it lies in.
std::string CountryChunk(uint32 tileId, uint32 version, uint32 updated, const std::vector<std::string>& isos) {
  std::string countries;
  for (const std::string& iso : isos) countries += Nested(6, Nested(1, iso));
  return "\x03" + VarField(1, tileId) + VarField(2, version) + VarField(3, updated) + countries + "\x04";
}

using ListListener = wayline_test::BasicRecordingProgress<tq7Api::IOverlaysListListener>;

class OnlineOverlaysFrameTest : public EngineGLTest {
 protected:
  vec2i Screen(int32 x, int32 y) const {
    vec2i s;
    EXPECT_TRUE(engine->GetMapController()->GetCamera().TransformToScreen(vec2i(x, y), s));
    return s;
  }
  // Pixels of the colour (within a tolerance) in the square of radius r
  // around a screen point.
  int ColourAround(vec2i at, int r, uint8 red, uint8 green, uint8 blue) {
    int n = 0;
    for (int dy = -r; dy <= r; ++dy)
      for (int dx = -r; dx <= r; ++dx) {
        const int x = at.x + dx, y = at.y + dy;
        if (x < 0 || y < 0 || x >= kWidth || y >= kHeight) continue;
        const uint32 p = Pixel(x, y);
        n += std::abs(int(p & 0xFF) - red) < 24 && std::abs(int((p >> 8) & 0xFF) - green) < 24 &&
             std::abs(int((p >> 16) & 0xFF) - blue) < 24;
      }
    return n;
  }
  // The engine connected through the server's services directory (its
  // list names the overlay service at "/ov") over the town.
  bool Connect(wayline_test::OnlineServer& online, const char* scheme = "http") {
    curl_global_init(CURL_GLOBAL_ALL);
    if (!MakeEngine() || !online.Port()) return false;
    const std::string list = wayline_test::Record(1, online.Base(scheme)) +
                             wayline_test::Record(3, online.Base(scheme) + "/ov");
    if (!ScriptAndorraServices(online, list)) return false;
    CCommonSettingsImpl& settings = engine->GetCommonSettings();
    settings.SetServicesDirectory(online.Base(scheme).c_str());
    const int reloads = log().Count("Multi map files caches size");
    settings.SetAllowConnection(true);
    if (!TickUntil([&] {
          return engine->IsOffboardConnected() && log().Count("Multi map files caches size") > reloads;
        }))
      return false;
    if (!StartOverAndorra(false)) return false;
    LookAt(kCentreX, kCentreY, kStreetAltitude);
    return Frame();
  }
  void Disconnect() {
    engine->GetCommonSettings().SetAllowConnection(false);
    curl_global_cleanup();
  }
  std::string Folder() {
    return static_cast<const char*>(tq7PAString(engine->GetSceneMgr()->GetOnlineDataStorage().GetPath()));
  }
  static std::string FileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // Lists the overlay entry from the service.
  OverlaysOffboard::TSharedOverlaysList FetchList(wayline_test::OnlineServer& online, const std::string& entry) {
    OverlaysOffboard* client = engine->GetOverlaysOffboard();
    ListListener listener;
    if (!online.Script("/ov/overlayslist_terra6", "[" + wayline_test::OnlineServer::Reply(200, entry) + "]") ||
        client->RequestOverlaysList(&listener) != 0 || !TickUntil([&] { return !listener.codes.empty(); }) ||
        listener.codes[0] != 0)
      return nullptr;
    return client->GetOverlaysList();
  }
  // The listed overlay shown by the collection; its manager with its
  // quadtree, or null.
  COnlineMarkerOverlayManager* ShowListed(wayline_test::OnlineServer& online, CMapServiceMarkerOverlayCollection& shown,
                                          OverlaysOffboard::TSharedOverlaysList& list) {
    list = FetchList(online, wayline_test::OverlayListEntry(kOverlayId, "Cafes", kInitVersion));
    if (!list || list->size() != 1u || shown.AddOnlineOverlay(&(*list)[0]) != 0) return nullptr;
    auto* manager = static_cast<COnlineMarkerOverlayManager*>(shown.GetManagerAt(0).get());
    return manager && manager->EnsureQuadtree() ? manager : nullptr;
  }
  // The deepest tile of the overlay's quadtree that holds the point.
  static uint32 TileAt(const TQuadtreeDefinition& d, const vec2i& p) {
    return d.GetTileId((p.x - d.m_OriginX) / d.m_TileWidth, (p.y - d.m_OriginY) / d.m_TileHeight, d.m_MaxLevel);
  }
  // The service answers the overlay's init data (its icon an 8 x 8 PNG of
  // red 230, green 30, blue 200) and the tile with the markers, then empty
  // tiles; the overlays shown and the view over a point until the tile's
  // markers are loaded.
  void ServeTile(wayline_test::OnlineServer& online, CMapServiceMarkerOverlayCollection& shown,
                 COnlineMarkerOverlayManager& manager, uint32 tile, const std::vector<Marker>& markers,
                 const vec2i& view) {
    ASSERT_TRUE(online.Script("/ov/overlaysinit_terra6",
                              "[" + wayline_test::OnlineServer::Reply(200, InitReply(kInitVersion, kIconId,
                                                                                     Png(8, 8, 230, 30, 200))) +
                                  "]"));
    const uint32 variant = tq7Platform::GetAppVariant();
    std::string tiles = "[" + wayline_test::OnlineServer::Reply(
                                  200, "",
                                  "\"chunks\": [[\"p\", \"" + wayline_test::Hex(TileReply(tile, kInitVersion, markers)) +
                                      "\"]], \"headers\": [[\"X-TQ7-LIFE-TIME\", \"3600\"]], \"match\": \"" +
                                      wayline_test::Hex(TileRequest(variant, kOverlayId, tile)) + "\"");
    for (int i = 0; i < 40; ++i) tiles += ", " + wayline_test::OnlineServer::Reply(200, "");
    ASSERT_TRUE(online.Script("/ov/overlaystiles_terra6", tiles + "]"));
    shown.AttachOverlays();
    LookAt(view.x, view.y, kStreetAltitude);
    for (int i = 0; i < 200 && LoadedIcons(manager, tile) < markers.size(); ++i) Frame(40);
    ASSERT_EQ(markers.size(), LoadedIcons(manager, tile)) << "the tile's markers never arrived";
  }
  int Requests(wayline_test::OnlineServer& online, const std::string& path) {
    int n = 0;
    for (const wayline_test::ServerRequest& r : online.Requests()) n += r.path == path;
    return n;
  }
};

TEST_F(OnlineOverlaysFrameTest, ServedMarkersAreDrawnAtTheirPlacesAndComeFromTheCacheAfterwards) {
  wayline_test::OnlineServer online;
  ASSERT_TRUE(Connect(online));
  CSceneMgr& scene = *engine->GetSceneMgr();

  // The overlays list from the service: one overlay, levels 3 to 6, icons
  // of 24 pixels, drawing priority 37.
  OverlaysOffboard* client = engine->GetOverlaysOffboard();
  ASSERT_NE(nullptr, client);
  std::string entry = wayline_test::OverlayListEntry(kOverlayId, "Cafes", kInitVersion);
  entry.insert(entry.size() - 1,
               VarField(9, 24) + VarField(10, 37) + Nested(11, "http://127.0.0.1/cafe?id=%%TQ7_ITEM_ID%%"));
  ASSERT_TRUE(online.Script("/ov/overlayslist_terra6", "[" + wayline_test::OnlineServer::Reply(200, entry) + "]"));
  ListListener listener;
  ASSERT_EQ(0, client->RequestOverlaysList(&listener));
  EXPECT_EQ(-10, client->RequestOverlaysList(&listener)) << "one list request at a time";
  ASSERT_TRUE(TickUntil([&] { return !listener.codes.empty(); }));
  ASSERT_EQ(std::vector<int>{0}, listener.codes);
  OverlaysOffboard::TSharedOverlaysList overlays = client->GetOverlaysList();
  ASSERT_TRUE(overlays && overlays->size() == 1u);
  const uint32 variant = tq7Platform::GetAppVariant();
  std::vector<wayline_test::ServerRequest> sent = online.Requests();
  auto listRequest = std::find_if(sent.begin(), sent.end(), [](const wayline_test::ServerRequest& r) {
    return r.path == "/ov/overlayslist_terra6";
  });
  ASSERT_NE(sent.end(), listRequest);
  EXPECT_EQ("\x03" + VarField(1, variant) + "\x04", listRequest->body);

  // The init data and the tile of the town centre: two markers there, one
  // a little east; the other tiles in view have nothing ("nothing new").
  CMapServiceMarkerOverlayCollection collection(nullptr);
  ASSERT_EQ(0, collection.AddOnlineOverlay(&(*overlays)[0]));
  COnlineMarkerOverlayManager* manager = static_cast<COnlineMarkerOverlayManager*>(collection.GetManagerAt(0).get());
  ASSERT_NE(nullptr, manager);
  ASSERT_TRUE(manager->EnsureQuadtree());
  const TQuadtreeDefinition& d = *manager->GetDefinition();
  // The deepest level's tile under the town centre (the level shown from
  // street heights).
  const uint32 centreTile = d.GetTileId((kCentreX - d.m_OriginX) / d.m_TileWidth,
                                        (kCentreY - d.m_OriginY) / d.m_TileHeight, d.m_MaxLevel);
  const std::vector<Marker> markers = {{1, kCentreX - 300, kCentreY + 150, "Cafe Nord"},
                                       {2, kCentreX + 400, kCentreY - 200, "Cafe Sud"}};
  ASSERT_TRUE(online.Script("/ov/overlaysinit_terra6",
                            "[" + wayline_test::OnlineServer::Reply(200, InitReply(kInitVersion, kIconId,
                                                                                   Png(8, 8, 230, 30, 200))) +
                                "]"));
  std::string tiles = "[" + wayline_test::OnlineServer::Reply(
                                200, "",
                                "\"chunks\": [[\"p\", \"" +
                                    wayline_test::Hex(TileReply(centreTile, kInitVersion, markers)) +
                                    "\"]], \"headers\": [[\"X-TQ7-LIFE-TIME\", \"3600\"]], \"match\": \"" +
                                    wayline_test::Hex(TileRequest(variant, kOverlayId, centreTile)) + "\"");
  for (int i = 0; i < 40; ++i) tiles += ", " + wayline_test::OnlineServer::Reply(200, "");
  ASSERT_TRUE(online.Script("/ov/overlaystiles_terra6", tiles + "]"));
  collection.AttachOverlays();

  // Frames run until the centre tile holds the two markers' icons.
  auto centreIcons = [&] { return LoadedIcons(*manager, centreTile); };
  for (int i = 0; i < 200 && centreIcons() < 2; ++i) Frame(40);
  ASSERT_EQ(2u, centreIcons()) << "the centre tile's markers never arrived";
  EXPECT_TRUE(manager->IsInitLoaded());
  for (int i = 0; i < 3; ++i) Frame(40);
  testing_graphics::DumpFramebuffer(*gl, "town_online_overlays.png");
  // The icon's magenta shows at both marker places, nowhere far from them.
  for (const Marker& m : markers) EXPECT_GT(ColourAround(Screen(m.x, m.y), 12, 230, 30, 200), 20) << m.name;
  int far = 0;
  for (int y = 0; y < kHeight; y += 8)
    for (int x = 0; x < kWidth; x += 8) {
      bool away = true;
      for (const Marker& m : markers) {
        const vec2i s = Screen(m.x, m.y);
        away = away && (std::abs(s.x - x) > 60 || std::abs(s.y - y) > 60);
      }
      if (away) far += ColourAround(vec2i(x, y), 0, 230, 30, 200);
    }
  EXPECT_EQ(0, far);

  // A tap on a marker hands out its wrapper: the marker with its name and
  // the preview address made from the overlay's details template.
  {
    CInfoToolMgr tool(&*engine);
    ASSERT_TRUE(scene.GetMapOverlays()->Pick(&tool, Screen(markers[0].x, markers[0].y), *scene.GetCamera()));
    tq7ApiImpl::CListImpl<tq7Api::IMarkerWrapper, CMarkerOverlayWrapper> picked;
    ASSERT_TRUE(tool.GetMarkers(picked));
    ASSERT_EQ(1, picked.Count()) << "only the tapped marker";
    EXPECT_EQ(kOverlayId, picked.GetAt(0)->GetOverlayId());
    const CMarkerOverlayWrapper::TIconPtr& icon = static_cast<CMarkerOverlayWrapper*>(picked.GetAt(0))->GetIcon();
    ASSERT_TRUE(icon);
    EXPECT_EQ(37u, icon->GetPriority()) << "the overlay's drawing priority";
    tq7Api::IMarker* tapped = picked.GetAt(0)->GetMarker();
    ASSERT_NE(nullptr, tapped);
    EXPECT_EQ(1u, tapped->GetId());
    EXPECT_EQ(std::u16string(u"Cafe Nord"), std::u16string(tapped->GetName().GetBuffer()));
    EXPECT_EQ(std::u16string(u"http://127.0.0.1/cafe?id=1"),
              std::u16string(tapped->GetPreviewUrl(0, 0, nullptr).GetBuffer()));
  }

  // The transfers: one init request for the overlay, and the centre tile's
  // request body as the service expects it.
  sent = online.Requests();
  int inits = 0, centreRequests = 0;
  for (const wayline_test::ServerRequest& r : sent) {
    if (r.path == "/ov/overlaysinit_terra6") {
      ++inits;
      EXPECT_EQ("\x03" + VarField(1, variant) + VarField(2, kOverlayId) + "\x04", r.body);
    }
    centreRequests += r.path == "/ov/overlaystiles_terra6" && r.body == TileRequest(variant, kOverlayId, centreTile);
  }
  EXPECT_EQ(1, inits);
  EXPECT_EQ(1, centreRequests);
  const std::string folder = static_cast<const char*>(tq7PAString(scene.GetOnlineDataStorage().GetPath()));
  EXPECT_TRUE(std::filesystem::exists(folder + "overlay.7.info"));
  const std::string tileFile = folder + "overlay.7." + std::to_string(centreTile) + ".tile";
  ASSERT_TRUE(std::filesystem::exists(tileFile));
  std::ifstream in(tileFile, std::ios::binary);
  char magic[4] = {};
  in.read(magic, 4);
  EXPECT_EQ("otil", std::string(magic, 4));

  // Emptied as when all map data is reloaded (the scene's overlays reset
  // through the engine's marker overlay registry), the overlay reads the
  // tile back from its cache file: the markers return without another
  // transfer.
  online.Clear();
  ASSERT_NE(nullptr, engine->GetOverlays());
  scene.GetMapOverlays()->Reset(engine->GetOverlays());
  EXPECT_EQ(0u, centreIcons());
  for (int i = 0; i < 200 && centreIcons() < 2; ++i) Frame(40);
  EXPECT_EQ(2u, centreIcons());
  EXPECT_EQ(0, Requests(online, "/ov/overlaystiles_terra6")) << "served from the cache";
  EXPECT_EQ(0, Requests(online, "/ov/overlaysinit_terra6"));
  // Through the registry the reset reports nothing; without it, it is
  // reported and the quadtrees still start over.
  const int reported = log().Count("Assert - \"overlaysManager != NULL\"");
  scene.GetMapOverlays()->Reset(engine->GetOverlays());
  EXPECT_EQ(reported, log().Count("Assert - \"overlaysManager != NULL\""));
  for (int i = 0; i < 200 && centreIcons() < 2; ++i) Frame(40);
  scene.GetMapOverlays()->Reset(nullptr);
  EXPECT_EQ(reported + 1, log().Count("Assert - \"overlaysManager != NULL\""));
  EXPECT_EQ(0u, centreIcons());

  collection.DetachOverlays();
  Disconnect();
}

using wayline_test::MarkerAlarmRecorder;

int64& DriveNow() {
  static int64 now = 0;
  return now;
}
int64 ReadDriveNow() { return DriveNow(); }

// A drive north through the town past the served markers of an online
// overlay that the map shows and the alarm service watches: far from them
// nothing is told; at the stop the four markers ahead within the alarm
// distance are alarms, nearest first with the two nearest marked, but not
// the one behind, the one abreast (in the area's rectangle, not ahead) nor
// the one beyond the distance; driven past them, the alarms end once.
TEST_F(OnlineOverlaysFrameTest, ServedMarkersAheadRaiseAlarmsOnADrive) {
  wayline_test::OnlineServer online;
  ASSERT_TRUE(Connect(online));
  OverlaysOffboard::TSharedOverlaysList list;
  CMapServiceMarkerOverlayCollection shown(nullptr);
  COnlineMarkerOverlayManager* manager = ShowListed(online, shown, list);
  ASSERT_NE(nullptr, manager);
  // The stop lies south of the centre; the markers along the street north
  // of it (map units north: 1.112 m each at this latitude).
  const vec2i stop(kCentreX, kCentreY - 500);
  const uint32 tile = TileAt(*manager->GetDefinition(), stop);
  ASSERT_EQ(tile, TileAt(*manager->GetDefinition(), vec2i(stop.x, stop.y + 700))) << "the drive stays in one tile";
  const std::vector<Marker> markers = {
      {1, stop.x, stop.y + 250, "Mid"},         {2, stop.x, stop.y + 150, "Near"},
      {3, stop.x, stop.y + 330, "Far"},         {4, stop.x, stop.y - 100, "Behind"},
      {5, stop.x + 200, stop.y + 100, "Aside"}, {6, stop.x + 50, stop.y, "Abreast"},
      {7, stop.x, stop.y + 600, "Beyond"}};
  ServeTile(online, shown, *manager, tile, markers, stop);
  if (HasFatalFailure()) return;

  // The alarm service watches the same overlay.
  CAlarmService* alarm = client().CreateAlarmService();
  ASSERT_NE(nullptr, alarm);
  EXPECT_EQ(0, alarm->GetMarkerOverlays().AddOnlineOverlay(&(*list)[0]));
  EXPECT_EQ(-5, alarm->GetMarkerOverlays().AddOnlineOverlay(&(*list)[0]));
  MarkerAlarmRecorder heard;
  DriveNow() = int64(1554642000) * 1000000;
  wayline_test::SetNowFunction(&ReadDriveNow);
  AttachPositions();
  // One fix a second, heading north.
  auto drive = [&](int32 y) {
    DriveNow() += 1000000;
    positions.Deliver(wayline_test::MovingFix(y / 100000.0, stop.x / 100000.0, 10.0f, 0.0f, DriveNow()));
    engine->GetSensorSys().SensorDataUpdate();
    Ticks(4, 250);
  };
  drive(stop.y - 1200);
  alarm->SetListener(&heard);
  ASSERT_EQ(0, alarm->SetAlarmDistance(400));
  drive(stop.y - 1100);
  EXPECT_TRUE(heard.calls.empty()) << "nothing within the distance";
  ASSERT_EQ(stop.y - 1100, alarm->GetPosition().y);

  drive(stop.y);
  ASSERT_EQ(stop, alarm->GetPosition());
  ASSERT_FALSE(heard.calls.empty());
  // 150, 250 and 330 map units north: 167, 278 and 367 m; 200 east and
  // 100 north: 198 m (a map unit east is 0.820 m here).
  const std::vector<std::string>& at = heard.calls.back();
  ASSERT_EQ(4u, at.size()) << ::testing::PrintToString(at);
  const char* names[] = {"Near", "Aside", "Mid", "Far"};
  const double metres[] = {150 * 1.112, std::hypot(200 * 0.820, 100 * 1.112), 250 * 1.112, 330 * 1.112};
  const uint32 marks[] = {TMarkerAlarmsImplementation::kNearest, TMarkerAlarmsImplementation::kSecond, 0, 0};
  for (size_t i = 0; i < 4; ++i) {
    std::istringstream fields(at[i]);
    std::string name;
    int distance = 0;
    uint32 mark = 0;
    fields >> name >> distance >> mark;
    EXPECT_EQ(names[i], name) << at[i];
    EXPECT_NEAR(metres[i], distance, 3.0) << at[i];
    EXPECT_EQ(marks[i], mark) << at[i];
  }

  // The markers carry their alarm distances; those that are no alarm -1.
  auto written = [&] {
    std::vector<std::string> out;
    COverlayQuadtreeTilePtr t = manager->GetTilesCache().Lookup(tile);
    for (size_t i = 0; t && i < t->m_Icons.size(); ++i) {
      CMarkerOverlayIcon* icon = dynamic_cast<CMarkerOverlayIcon*>(t->m_Icons[i].get());
      if (!icon) continue;
      const std::u16string name(icon->GetMarker()->GetName().GetBuffer());
      out.push_back(std::string(name.begin(), name.end()) + " " + std::to_string(icon->GetAlarmData().alarmDistance) +
                    " " + std::to_string(icon->GetAlarmData().flags & 0x180u));
    }
    std::sort(out.begin(), out.end());
    return out;
  };
  std::vector<std::string> expected = at;
  for (const char* other : {"Abreast", "Behind", "Beyond"}) expected.push_back(std::string(other) + " -1 0");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(expected, written());

  // Past every marker: the alarms end with one empty report, and the
  // markers' marks and distances are cleared.
  const size_t before = heard.calls.size();
  drive(stop.y + 700);
  drive(stop.y + 800);
  ASSERT_EQ(before + 1, heard.calls.size());
  EXPECT_TRUE(heard.calls.back().empty());
  for (const std::string& w : written()) EXPECT_EQ(" -1 0", w.substr(w.find(' '))) << w;

  alarm->SetListener(nullptr);
  engine->GetSensorSys().SetPositionSource(nullptr);
  wayline_test::SetNowFunction(nullptr);
  client().ReleaseAlarmService(alarm);
  shown.DetachOverlays();
  Disconnect();
}

// In the application that marks its alarms on the map (application 16),
// the two markers nearest ahead are drawn once more after the labels, at
// the label icon size with their own picture, over the tiny icons the
// label pass gave them; the other markers keep their tiny icons.
TEST_F(OnlineOverlaysFrameTest, TheNearestAlarmMarkersAreDrawnAgainOverTheLabels) {
  const uint32 variant = tq7Platform::GetAppVariant();
  tq7Platform::SetAppVariant(16);
  struct Restore {
    uint32 v;
    ~Restore() { tq7Platform::SetAppVariant(v); }
  } restore{variant};
  wayline_test::OnlineServer online;
  ASSERT_TRUE(Connect(online));
  OverlaysOffboard::TSharedOverlaysList list;
  CMapServiceMarkerOverlayCollection shown(nullptr);
  COnlineMarkerOverlayManager* manager = ShowListed(online, shown, list);
  ASSERT_NE(nullptr, manager);
  const vec2i stop(kCentreX, kCentreY - 500);
  const uint32 tile = TileAt(*manager->GetDefinition(), stop);
  // Icons of 6 x 6 pixels, well apart on the screen: two ahead within the
  // alarm distance, one ahead beyond it.
  const std::vector<Marker> markers = {{1, stop.x, stop.y + 150, "Near", 0, 6},
                                       {2, stop.x + 60, stop.y + 300, "Next", 0, 6},
                                       {3, stop.x + 250, stop.y + 600, "Beyond", 0, 6}};
  ServeTile(online, shown, *manager, tile, markers, vec2i(stop.x, stop.y + 250));
  if (HasFatalFailure()) return;

  // The navigation system follows the vehicle on the town's map, as a
  // route's start binds it (the harness's world map has no countries to
  // find the map by position).
  ASSERT_TRUE(scene().GetNavigationSys().InitGpsAndNav(kAndorra));
  CAlarmService* alarm = client().CreateAlarmService();
  ASSERT_NE(nullptr, alarm);
  ASSERT_EQ(0, alarm->GetMarkerOverlays().AddOnlineOverlay(&(*list)[0]));
  MarkerAlarmRecorder heard;
  alarm->SetListener(&heard);
  ASSERT_EQ(0, alarm->SetAlarmDistance(400));
  DriveNow() = int64(1554642000) * 1000000;
  wayline_test::SetNowFunction(&ReadDriveNow);
  AttachPositions();
  for (int32 y : {stop.y - 200, stop.y - 100, stop.y}) {
    DriveNow() += 1000000;
    positions.Deliver(wayline_test::MovingFix(y / 100000.0, stop.x / 100000.0, 10.0f, 0.0f, DriveNow()));
    engine->GetSensorSys().SensorDataUpdate();
    Ticks(4, 250);
  }
  ASSERT_FALSE(heard.calls.empty());
  // name, distance, marks: the nearest marked 0x80, the second 0x100
  std::vector<std::string> marked;
  for (const std::string& a : heard.calls.back()) marked.push_back(a.substr(0, a.find(' ')) + a.substr(a.rfind(' ')));
  ASSERT_EQ((std::vector<std::string>{"Near 128", "Next 256"}), marked);
  LookAt(stop.x, stop.y + 250, kStreetAltitude);
  ASSERT_TRUE(Frame());
  testing_graphics::DumpFramebuffer(*gl, "town_alarm_markers.png");

  const int32 side = labels().GetIconSize().x;
  ASSERT_GE(side, 20) << "the label icon size";
  // The marked markers fill the label icon's square; the other keeps its
  // tiny icon.
  const int inner = side / 2 - 2;
  for (const Marker& m : {markers[0], markers[1]}) {
    SCOPED_TRACE(m.name);
    const vec2i at = Screen(m.x, m.y);
    EXPECT_GE(ColourAround(at, inner, 230, 30, 200), (2 * inner + 1) * (2 * inner + 1) * 9 / 10);
    EXPECT_EQ(0, ColourAround(vec2i(at.x + side, at.y), 2, 230, 30, 200)) << "nothing beyond the square";
  }
  const vec2i beyond = Screen(markers[2].x, markers[2].y);
  EXPECT_GT(ColourAround(beyond, 2, 230, 30, 200), 0) << "the tiny icon";
  EXPECT_LE(ColourAround(beyond, inner, 230, 30, 200), 8 * 8);

  alarm->SetListener(nullptr);
  engine->GetSensorSys().SetPositionSource(nullptr);
  wayline_test::SetNowFunction(nullptr);
  client().ReleaseAlarmService(alarm);
  shown.DetachOverlays();
  Disconnect();
}

// What the service answers wrongly leaves the caches as they were: a list
// refused with 404 keeps the list file and the list; an init reply with an
// error status or without its end byte is not moved into place; tile
// replies are judged by their form (chunked, with or without a length),
// their version and their length, and a running one can be cancelled. A
// part file left by an aborted download never replaces a good cached tile.
TEST_F(OnlineOverlaysFrameTest, RefusedRepliesLeaveTheCachesAsTheyWere) {
  wayline_test::OnlineServer online;
  ASSERT_TRUE(Connect(online));
  OverlaysOffboard* client = engine->GetOverlaysOffboard();
  OverlaysOffboard::TSharedOverlaysList list =
      FetchList(online, wayline_test::OverlayListEntry(kOverlayId, "Cafes", kInitVersion));
  ASSERT_TRUE(list && list->size() == 1u);
  const std::string folder = Folder();
  const std::string listFile = FileText(folder + "overlay.list");
  ASSERT_EQ("olst", listFile.substr(0, 4));

  // 404 with a page: -15, file and list unchanged.
  ASSERT_TRUE(online.Script("/ov/overlayslist_terra6",
                            "[" + wayline_test::OnlineServer::Reply(404, "<html>not here</html>") + "]"));
  ListListener refused;
  ASSERT_EQ(0, client->RequestOverlaysList(&refused));
  ASSERT_TRUE(TickUntil([&] { return !refused.codes.empty(); }));
  EXPECT_EQ(std::vector<int>{-15}, refused.codes);
  EXPECT_EQ(listFile, FileText(folder + "overlay.list"));
  EXPECT_EQ(list, client->GetOverlaysList());

  // Init replies: a 500 page, then a reply without its end byte, then a
  // sound one; only the last is loaded.
  const std::string init = InitReply(kInitVersion, kIconId, Png(8, 8, 230, 30, 200));
  ASSERT_TRUE(online.Script("/ov/overlaysinit_terra6",
                            "[" + wayline_test::OnlineServer::Reply(500, "\x03\x04") + ", " +
                                wayline_test::OnlineServer::Reply(200, init.substr(0, init.size() - 1)) + ", " +
                                wayline_test::OnlineServer::Reply(200, init) + "]"));
  CMapServiceMarkerOverlayCollection collection(nullptr);
  ASSERT_EQ(0, collection.AddOnlineOverlay(&(*list)[0]));
  COnlineMarkerOverlayManager* manager = static_cast<COnlineMarkerOverlayManager*>(collection.GetManagerAt(0).get());
  for (int attempt = 0; attempt < 2; ++attempt) {
    EXPECT_FALSE(manager->EnsureOverlayInit());
    EXPECT_TRUE(manager->IsInitRequestPending());
    ASSERT_TRUE(TickUntil([&] { return !manager->IsInitRequestPending(); }));
    EXPECT_FALSE(manager->IsInitLoaded()) << attempt;
    EXPECT_FALSE(std::filesystem::exists(folder + "overlay.7.info")) << attempt;
    EXPECT_EQ("fail", FileText(folder + "overlay.7.info.part").substr(0, 4)) << attempt;
  }
  EXPECT_FALSE(manager->EnsureOverlayInit());
  ASSERT_TRUE(TickUntil([&] { return manager->IsInitLoaded(); }));
  std::shared_ptr<OverlayInit> data = manager->GetOverlayInit();
  ASSERT_TRUE(data);
  EXPECT_EQ(kInitVersion, data->GetVersion());

  // Tile replies, each for tile 40 (key: its reply's slot).
  const std::vector<Marker> one = {{1, kCentreX, kCentreY, "Cafe"}};
  const std::string chunk = "[[\"p\", \"" + wayline_test::Hex(TileReply(40, kInitVersion, one)) + "\"]]";
  const std::string newer = "[[\"p\", \"" + wayline_test::Hex(TileReply(40, 7, one)) + "\"]]";
  struct Case {
    const char* what;
    std::string reply;
    int result;
    uint32 version;
    size_t markers;
    std::string magic;
  } cases[] = {
      {"chunked", wayline_test::OnlineServer::Reply(200, "", "\"chunks\": " + chunk), 0, kInitVersion, 1, "otil"},
      {"chunked without a length", wayline_test::OnlineServer::Reply(200, "", "\"chunks\": " + chunk + ", \"no_length\": true"), 0,
       kInitVersion, 1, "otil"},
      {"plain", wayline_test::OnlineServer::Reply(200, TileReply(40, kInitVersion, one)), -6, 0, 0, "fail"},
      {"newer than the init data", wayline_test::OnlineServer::Reply(200, "", "\"chunks\": " + newer), -17, 7, 1, "otil"},
      {"refused", wayline_test::OnlineServer::Reply(500, "oops"), -15, 0, 0, ""},
      {"nothing new", wayline_test::OnlineServer::Reply(200, ""), 0, 0, 0, "otil"},
  };
  CMarkerOverlayManagerPtr owner = collection.GetManagerAt(0);
  for (const Case& c : cases) {
    ASSERT_TRUE(online.Script("/ov/overlaystiles_terra6", "[" + c.reply + "]"));
    std::filesystem::remove(folder + "overlay.7.40.tile.part");
    TileOutcomes().clear();
    CMarkerOverlayManager::TMarkerList markers;
    tq7PTime expiration;
    ASSERT_EQ(1, client->RequestOverlayTile(owner, OverlaysTiles::TDone(&RecordTile),
                                            TileInputs(data, 40, 3, markers, expiration)))
        << c.what;
    ASSERT_TRUE(TickUntil([&] { return !TileOutcomes().empty(); })) << c.what;
    EXPECT_EQ(c.result, TileOutcomes()[0].result) << c.what;
    EXPECT_EQ(40u, TileOutcomes()[0].parameter.m_TileId);
    EXPECT_EQ(3u, TileOutcomes()[0].parameter.m_RequestId);
    EXPECT_EQ(static_cast<void*>(&markers), TileOutcomes()[0].parameter.m_Key);
    EXPECT_EQ(c.version, TileOutcomes()[0].parameter.m_DataVersion) << c.what;
    EXPECT_EQ(c.markers, size_t(markers.Count())) << c.what;
    EXPECT_EQ(c.magic, FileText(folder + "overlay.7.40.tile.part").substr(0, 4)) << c.what;
    for (int i = 0; i < markers.Count(); ++i) (*markers.GetAt(i))->Release();
    markers.Clear();
  }
  // The header-only file of "nothing new" (the last case) carries the init
  // data's version.
  {
    const std::string part = FileText(folder + "overlay.7.40.tile.part");
    ASSERT_EQ(22u, part.size());
    EXPECT_EQ(kInitVersion, uint32(uint8(part[14])));
  }

  // Cancelling: an unknown key 0; a running transfer 1, its caller hears -3.
  int unknown = 0;
  EXPECT_EQ(0, client->CancelTileRequest(&unknown));
  ASSERT_TRUE(online.Script("/ov/overlaystiles_terra6",
                            "[" + wayline_test::OnlineServer::Reply(200, "", "\"chunks\": " + chunk + ", \"hold\": true") +
                                "]"));
  TileOutcomes().clear();
  CMarkerOverlayManager::TMarkerList held;
  tq7PTime heldExpiry;
  ASSERT_EQ(1, client->RequestOverlayTile(owner, OverlaysTiles::TDone(&RecordTile),
                                          TileInputs(data, 41, 4, held, heldExpiry)));
  ASSERT_EQ(1, online.WaitHeld(1));
  EXPECT_EQ(1, client->CancelTileRequest(&held));
  EXPECT_EQ(0, client->CancelTileRequest(&held)) << "no longer known";
  online.Release(true);
  ASSERT_TRUE(TickUntil([&] { return !TileOutcomes().empty(); }));
  EXPECT_EQ(-3, TileOutcomes()[0].result);

  // A good cached tile and, beside it, the part file of an aborted
  // download: the cache read serves the tile and keeps its file.
  manager->EnsureQuadtree();
  const TQuadtreeDefinition& d = *manager->GetDefinition();
  const uint32 centreTile = d.GetTileId((kCentreX - d.m_OriginX) / d.m_TileWidth,
                                        (kCentreY - d.m_OriginY) / d.m_TileHeight, d.m_MaxLevel);
  const std::string reply = TileReply(centreTile, kInitVersion, one);
  const std::string tileFile = folder + "overlay.7." + std::to_string(centreTile) + ".tile";
  {
    OverlayTileFileWriter w(kOverlayId, centreTile, COnlineMarkerOverlayManager::GetTilePath(kOverlayId, centreTile));
    ASSERT_TRUE(w.Begin() && w.Write(reply.data(), uint32(reply.size())));
    w.SetVersion(kInitVersion);
    tq7PTime later;
    later.SetNowUTC();
    w.SetExpirationTime(uint32(later.GetValue() / 1000000) + 3600);
    ASSERT_TRUE(w.Finish());
    OverlayTileFileWriter aborted(kOverlayId, centreTile,
                                  COnlineMarkerOverlayManager::GetTilePartPath(kOverlayId, centreTile));
    ASSERT_TRUE(aborted.Begin());
  }
  const std::string cached = FileText(tileFile);
  online.Clear();
  ASSERT_TRUE(online.Script("/ov/overlaystiles_terra6", "[" + wayline_test::OnlineServer::Reply(200, "") + "]"));
  collection.AttachOverlays();
  auto centreIcons = [&] { return LoadedIcons(*manager, centreTile); };
  for (int i = 0; i < 200 && centreIcons() < 1; ++i) Frame(40);
  EXPECT_EQ(1u, centreIcons());
  EXPECT_EQ(cached, FileText(tileFile)) << "the aborted part file did not replace the tile";
  for (const wayline_test::ServerRequest& r : online.Requests())
    EXPECT_NE(TileRequest(tq7Platform::GetAppVariant(), kOverlayId, centreTile), r.body) << "read from the cache";
  collection.DetachOverlays();
  Disconnect();
}

// The tiles of chosen countries in one transfer: each chunk becomes its
// tile's cache file and raises the update times of the requested countries
// it lies in; a chunk that fails keeps the tiles before it.
TEST_F(OnlineOverlaysFrameTest, CountryTilesAreStoredTileByTileWithTheirCountriesTimes) {
  wayline_test::OnlineServer online;
  ASSERT_TRUE(Connect(online));
  OverlaysOffboard::TSharedOverlaysList list =
      FetchList(online, wayline_test::OverlayListEntry(kOverlayId, "Cafes", kInitVersion));
  ASSERT_TRUE(list && list->size() == 1u);
  CMapServiceMarkerOverlayCollection collection(nullptr);
  ASSERT_EQ(0, collection.AddOnlineOverlay(&(*list)[0]));
  COnlineMarkerOverlayManager* manager = static_cast<COnlineMarkerOverlayManager*>(collection.GetManagerAt(0).get());
  const std::string folder = Folder();
  const std::string init = InitReply(kInitVersion, kIconId, Png(8, 8, 230, 30, 200));
  ASSERT_TRUE(online.Script("/ov/overlaysinit_terra6", "[" + wayline_test::OnlineServer::Reply(200, init) + "]"));

  // Nothing to ask for: no list, only codes of other lengths.
  typedef tq7ApiImpl::CListImpl<tq7Api::IString, tq7ApiImpl::TStringImpl> TCodes;
  auto codes = [](std::vector<std::string> in) {
    TCodes* out = new TCodes();
    for (const std::string& c : in) {
      tq7ApiImpl::TStringImpl s;
      s.AssignUtf8(c.c_str(), int(c.size()));
      out->Add(s);
    }
    return std::unique_ptr<TCodes>(out);
  };
  Progress progress;
  EXPECT_EQ(-11, manager->RequestTilesForCountries(codes({}).get(), &progress));
  EXPECT_EQ(-11, manager->RequestTilesForCountries(codes({"DE", "DEUT"}).get(), &progress));

  // Germany and Andorra: three chunks, the second cut inside its message.
  const std::string second = CountryChunk(101, 4, 900, {"AND"});
  ASSERT_TRUE(online.Script(
      "/ov/overlaystiles_terra6",
      "[" + wayline_test::OnlineServer::Reply(
                200, "",
                "\"chunks\": [[\"p\", \"" + wayline_test::Hex(CountryChunk(100, 3, 500, {"DEU", "FRA"})) +
                    "\"], [\"p\", \"" + wayline_test::Hex(second.substr(0, second.size() - 1)) + "\"], [\"p\", \"" +
                    wayline_test::Hex(CountryChunk(102, 5, 700, {"AND"})) + "\"]]") +
          "]"));
  online.Clear();
  ASSERT_EQ(0, manager->RequestTilesForCountries(codes({"DEU", "AN", "AND"}).get(), &progress));
  EXPECT_EQ(1, progress.starts);
  EXPECT_EQ(1, manager->GetActiveCountryRequests());
  ASSERT_TRUE(TickUntil([&] { return !progress.codes.empty(); }));
  EXPECT_EQ(std::vector<int>{-15}, progress.codes);
  EXPECT_EQ(0, manager->GetActiveCountryRequests());
  // The body: overlay 7, countries DEU (17382) and AND, both never updated.
  const uint32 variant = tq7Platform::GetAppVariant();
  const uint16 deu = OverlayReplies::PackIso3(uint32('D') | uint32('E') << 8 | uint32('U') << 16);
  const uint16 andorra = OverlayReplies::PackIso3(uint32('A') | uint32('N') << 8 | uint32('D') << 16);
  EXPECT_EQ(17382, deu);
  bool asked = false;
  for (const wayline_test::ServerRequest& r : online.Requests())
    asked = asked || (r.path == "/ov/overlaystiles_terra6" &&
                      r.body == "\x03" + VarField(1, variant) + VarField(2, kOverlayId) +
                                    Nested(4, OverlayVarint(deu) + OverlayVarint(andorra)) + Nested(5, std::string(2, '\0')) +
                                    "\x04");
  EXPECT_TRUE(asked);
  // The first tile kept, the others not; only the requested Germany got
  // its time, France (not asked for) none; the update file written.
  EXPECT_EQ("otil", FileText(folder + "overlay.7.100.tile").substr(0, 4));
  EXPECT_FALSE(std::filesystem::exists(folder + "overlay.7.101.tile"));
  EXPECT_FALSE(std::filesystem::exists(folder + "overlay.7.102.tile"));
  ASSERT_TRUE(manager->GetUpdateInfo());
  EXPECT_EQ(500u, manager->GetUpdateInfo()->GetTimestamp(deu, 0));
  const uint16 france = OverlayReplies::PackIso3(uint32('F') | uint32('R') << 8 | uint32('A') << 16);
  EXPECT_EQ(0u, manager->GetUpdateInfo()->GetTimestamp(france, 0));
  EXPECT_EQ(0u, manager->GetUpdateInfo()->GetTimestamp(andorra, 0));
  EXPECT_EQ("oupd", FileText(folder + "overlay.7.update").substr(0, 4));
  collection.DetachOverlays();
  Disconnect();
}

// A marker the service sends without an icon is drawn with the icon
// service's no-icon picture (6005) at the overlay's icon size, beside a
// marker with its own icon.
TEST_F(OnlineOverlaysFrameTest, AMarkerWithoutAnIconShowsTheNoIconPicture) {
  wayline_test::OnlineServer online;
  ASSERT_TRUE(Connect(online));
  // The icon service: the no-icon picture only, one solid colour.
  wayline_test::GeneratedIcons service({CMarkerOverlayIcon::kNoIcon});
  ASSERT_TRUE(service.ok);
  const uint32 noIcon = wayline_test::GeneratedIcons::PixelOf(CMarkerOverlayIcon::kNoIcon);
  const uint8 red = noIcon & 0xFF, green = (noIcon >> 8) & 0xFF, blue = (noIcon >> 16) & 0xFF;
  std::string entry = wayline_test::OverlayListEntry(kOverlayId, "Cafes", kInitVersion);
  entry.insert(entry.size() - 1, VarField(9, 24));
  OverlaysOffboard::TSharedOverlaysList list = FetchList(online, entry);
  ASSERT_TRUE(list && list->size() == 1u);
  CMapServiceMarkerOverlayCollection collection(nullptr);
  ASSERT_EQ(0, collection.AddOnlineOverlay(&(*list)[0]));
  COnlineMarkerOverlayManager* manager = static_cast<COnlineMarkerOverlayManager*>(collection.GetManagerAt(0).get());
  ASSERT_TRUE(manager->EnsureQuadtree());
  const TQuadtreeDefinition& d = *manager->GetDefinition();
  const uint32 centreTile = d.GetTileId((kCentreX - d.m_OriginX) / d.m_TileWidth,
                                        (kCentreY - d.m_OriginY) / d.m_TileHeight, d.m_MaxLevel);
  const std::vector<Marker> markers = {{1, kCentreX - 300, kCentreY + 150, "Cafe Nord", 3},
                                       {2, kCentreX + 400, kCentreY - 200, "Cafe Sud", 0}};
  ASSERT_TRUE(online.Script("/ov/overlaysinit_terra6",
                            "[" + wayline_test::OnlineServer::Reply(200, InitReply(kInitVersion, kIconId,
                                                                                   Png(8, 8, 230, 30, 200))) +
                                "]"));
  std::string tiles = "[" + wayline_test::OnlineServer::Reply(
                                200, "",
                                "\"chunks\": [[\"p\", \"" +
                                    wayline_test::Hex(TileReply(centreTile, kInitVersion, markers)) + "\"]], \"match\": \"" +
                                    wayline_test::Hex(TileRequest(tq7Platform::GetAppVariant(), kOverlayId, centreTile)) +
                                    "\"");
  for (int i = 0; i < 40; ++i) tiles += ", " + wayline_test::OnlineServer::Reply(200, "");
  ASSERT_TRUE(online.Script("/ov/overlaystiles_terra6", tiles + "]"));
  collection.AttachOverlays();
  for (int i = 0; i < 200 && LoadedIcons(*manager, centreTile) < 2; ++i) Frame(40);
  ASSERT_EQ(2u, LoadedIcons(*manager, centreTile));
  COverlayQuadtreeTilePtr tile = manager->GetTilesCache().Lookup(centreTile);
  ASSERT_TRUE(tile);
  IOverlayIconPtr bare;
  for (uint32 i = 0; i < tile->m_Icons.size(); ++i) {
    auto* icon = dynamic_cast<CMarkerOverlayIcon*>(tile->m_Icons[i].get());
    if (icon && icon->GetMarker() && icon->GetMarker()->GetId() == 1) bare = tile->m_Icons[i];
  }
  ASSERT_TRUE(bare);
  EXPECT_EQ(uint32(CMarkerOverlayIcon::kNoIcon) | uint32(kOverlayId) << 16, bare->GetIconId());
  for (int i = 0; i < 3; ++i) Frame(40);
  testing_graphics::DumpFramebuffer(*gl, "town_online_overlay_no_icon.png");
  // The no-icon picture at the bare marker, the overlay's icon at the other,
  // and neither picture at the other's place.
  const vec2i bareAt = Screen(markers[0].x, markers[0].y), iconAt = Screen(markers[1].x, markers[1].y);
  EXPECT_GT(ColourAround(bareAt, 12, red, green, blue), 20);
  EXPECT_EQ(0, ColourAround(bareAt, 12, 230, 30, 200));
  EXPECT_GT(ColourAround(iconAt, 12, 230, 30, 200), 20);
  EXPECT_EQ(0, ColourAround(iconAt, 12, red, green, blue));
  // The picture is the overlay's icon size, 24 pixels (at the display's
  // density), square as the marker.
  ASSERT_NE(nullptr, bare->GetImage());
  EXPECT_EQ(bare->GetImage()->GetWidth(), bare->GetImage()->GetHeight());
  collection.DetachOverlays();
  Disconnect();
}

// The overlay of points of interest (40960) over the town: its quadtree is
// the map's own grid, it asks only for the map tiles in view that lie in
// its countries (the town's), its markers fill those tiles, and once its init
// data is loaded the map drawing knows its version and countries, so that
// the map's own points of interest there are left out. Its going resets
// the version.
TEST_F(OnlineOverlaysFrameTest, ThePoiOverlayFollowsTheTownsGridAndCountries) {
  wayline_test::OnlineServer online;
  ASSERT_TRUE(Connect(online));
  CSceneMgr& scene = *engine->GetSceneMgr();
  CQTMapMgr* map = scene.GetCurrentMap();
  ASSERT_NE(nullptr, map);
  const uint32 version = map->GetDataStamp() + 1;
  const uint16 poiId = 40960;
  // The town's country (its tiles' and its installed map's).
  const uint8 country = osmmap::Options().country;
  const char* iso = CountryIso3FromIndex(country);
  ASSERT_TRUE(iso && std::strlen(iso) == 3);
  const uint16 town = OverlayReplies::PackIso3(uint32(uint8(iso[0])) | uint32(uint8(iso[1])) << 8 |
                                               uint32(uint8(iso[2])) << 16);
  // Levels 0 to 15 (every map level), the country list the town's.
  const std::string entry = "\x03" + VarField(1, poiId) + Nested(2, "POI") + VarField(18, 0) + VarField(19, 15) +
                            VarField(20, version) + Nested(21, OverlayVarint(town)) + "\x04";
  OverlaysOffboard::TSharedOverlaysList list = FetchList(online, entry);
  ASSERT_TRUE(list && list->size() == 1u);
  ASSERT_TRUE(online.Script("/ov/overlaysinit_terra6",
                            "[" + wayline_test::OnlineServer::Reply(200, InitReply(version, kIconId,
                                                                                   Png(8, 8, 230, 30, 200))) +
                                "]"));
  const std::vector<Marker> markers = {{1, kCentreX, kCentreY, "Museu"}};
  std::string tiles = "[";
  for (int i = 0; i < 60; ++i)
    tiles += std::string(i ? ", " : "") +
             wayline_test::OnlineServer::Reply(200, "",
                                               "\"chunks\": [[\"p\", \"" +
                                                   wayline_test::Hex(TileReply(1, version, markers)) + "\"]]");
  ASSERT_TRUE(online.Script("/ov/overlaystiles_terra6", tiles + "]"));
  COverlayQuadtreesManager* overlays = scene.GetMapOverlays();
  ASSERT_NE(nullptr, overlays);
  // the resources' icon of the category: a solid square of its id's colour
  const uint32 category = uint32(CStaticData::GetPoiCategoryResId(kIconId));
  const uint8 red = uint8(category), green = uint8(category >> 8), blue = uint8(category >> 16);
  INodeServices* services = scene.GetMapScene().GetNodeServices();
  ASSERT_NE(nullptr, services);
  {
    CMapServiceMarkerOverlayCollection collection(nullptr);
    ASSERT_EQ(0, collection.AddOnlineOverlay(&(*list)[0]));
    CMarkerOverlayManagerPtr manager = collection.GetManagerAt(0);
    CPOIOnlineMarkerOverlayManager* poi = dynamic_cast<CPOIOnlineMarkerOverlayManager*>(manager.get());
    ASSERT_NE(nullptr, poi);
    ASSERT_TRUE(poi->EnsureQuadtree());
    const TQuadtreeDefinition& d = *poi->GetDefinition();
    EXPECT_EQ(map->GetMapRect()->left, d.m_OriginX) << "the map's grid";
    EXPECT_EQ(map->GetMapRect()->top, d.m_OriginY);
    EXPECT_EQ(map->GetDepth(), d.m_MaxLevel);
    collection.AttachOverlays();
    auto shownIcons = [&]() {
      size_t n = 0;
      poi->GetTilesCache().ForEach([&n](COverlayQuadtreeTilePtr& tile) {
        if (tile && tile->m_Loaded) n += tile->m_Icons.size();
      });
      return n;
    };
    for (int i = 0; i < 200 && shownIcons() == 0; ++i) Frame(40);
    EXPECT_LT(0u, shownIcons());
    // Its icons are the icon service's pictures of their categories.
    IOverlayIconPtr shown;
    poi->GetTilesCache().ForEach([&shown](COverlayQuadtreeTilePtr& tile) {
      if (!shown && tile && tile->m_Loaded && tile->m_Icons.size()) shown = tile->m_Icons[0];
    });
    ASSERT_TRUE(shown);
    ASSERT_NE(nullptr, dynamic_cast<CPOIOverlayIcon*>(shown.get()));
    EXPECT_EQ(uint32(CStaticData::GetPoiCategoryResId(kIconId)), shown->GetIconId());
    EXPECT_EQ(nullptr, shown->GetImage()) << "no picture of its own";
    // At the render style's icon size of the marker's point-of-interest
    // layer: the icon's square across its row, once the frames on a slow
    // machine have caught up with the labels' placing.
    const CPOIOverlayIcon* icon = static_cast<const CPOIOverlayIcon*>(shown.get());
    const int32 size = scene.GetRenderStyleMgr()->GetPoiIconSize(
        CPOIOverlayIcon::PoiLayerOfItemValue(icon->GetMarker()->GetShortValue()));
    EXPECT_LT(0, size);
    const vec2i at = Screen(kCentreX, kCentreY);
    auto across = [&]() {
      int n = 0;
      for (int x = at.x - 80; x <= at.x + 80; ++x) n += ColourAround(vec2i(x, at.y), 0, red, green, blue);
      return n;
    };
    for (int i = 0; i < 3; ++i) Frame(40);
    for (int i = 0; i < 100 && across() != size; ++i) Frame(40);
    testing_graphics::DumpFramebuffer(*gl, "town_online_poi_overlay.png");
    EXPECT_GT(ColourAround(at, 12, red, green, blue), 20) << "the category's icon shows";
    EXPECT_EQ(size, across());
    EXPECT_TRUE(poi->IsInitLoaded());
    EXPECT_TRUE(poi->IsVisible());
    // The category switched off on the map hides the online icon as it
    // hides the map's own; switched on again, it shows again.
    scene.GetMapScene().SetPoiCategoryHidden(uint8(kIconId), true);
    for (int i = 0; i < 12; ++i) Frame(40);
    EXPECT_EQ(0, ColourAround(Screen(kCentreX, kCentreY), 12, red, green, blue)) << "its category is hidden";
    EXPECT_FALSE(shown->Prepare());
    scene.GetMapScene().SetPoiCategoryHidden(uint8(kIconId + 1), true);
    scene.GetMapScene().SetPoiCategoryHidden(uint8(kIconId), false);
    for (int i = 0; i < 12; ++i) Frame(40);
    EXPECT_GT(ColourAround(Screen(kCentreX, kCentreY), 12, red, green, blue), 20) << "another category is hidden";
    scene.GetMapScene().SetPoiCategoryHidden(uint8(kIconId + 1), false);
    // An alarm query takes the icon only when its layers take the
    // category's layer of the point-of-interest group.
    wayline_test::RecordingAlarmQuery query;
    query.radius = 0;
    query.acceptedLayer = 256 + kIconId;
    EXPECT_TRUE(shown->MatchesAlarm(query));
    ASSERT_EQ(1u, query.asked.size());
    EXPECT_EQ(0x6000000, query.asked[0].first);
    EXPECT_EQ(256 + kIconId, query.asked[0].second);
    query.acceptedLayer = 256 + kIconId + 1;
    EXPECT_FALSE(shown->MatchesAlarm(query)) << "a layer set without the category";
    // The map drawing leaves out its own points of interest in the town's
    // country, not elsewhere.
    EXPECT_EQ(version, overlays->GetOnlinePoiVersion());
    EXPECT_EQ(version, services->GetOverlayDataStamp());
    const uint8 inTown[] = {country, 0};
    const uint8 elsewhere[] = {uint8(country == 5 ? 6 : 5), 0};
    EXPECT_TRUE(services->CoversCountry(inTown));
    EXPECT_FALSE(services->CoversCountry(elsewhere));
    // Every tile asked for is one of the overlay's.
    int asked = 0;
    for (const wayline_test::ServerRequest& r : online.Requests()) {
      if (r.path != "/ov/overlaystiles_terra6") continue;
      ++asked;
      EXPECT_EQ(0u, r.body.find("\x03" + VarField(1, tq7Platform::GetAppVariant()) + VarField(2, poiId)));
    }
    EXPECT_LT(0, asked);
    collection.DetachOverlays();
  }
  // Gone with its collection (once its transfers ended): the version is
  // reset, the countries kept.
  list.reset();
  EXPECT_TRUE(TickUntil([&] { return overlays->GetOnlinePoiVersion() == 0; }));
  const uint8 inTown[] = {country, 0};
  EXPECT_TRUE(overlays->IsOnlinePoiCountry(inTown));
  Disconnect();
}

// Over HTTPS (a certificate made for the test, its own authority): the list,
// the init data and the tile in view come from the service. A second start
// of the engine on the same folders reads them all from the cache files: the
// list from "overlay.list", the init data from its info file and the tile
// from its tile file, with no transfer of the overlay service.
// Online, a cached tile is held against the lowest data version the
// overlay asks for: init data below it gives -17 with that version, a tile
// below it -39 with the expiration time zero (to be downloaded again); at
// that version the tile is current.
TEST_F(OnlineOverlaysFrameTest, OnlineCachedTilesAreHeldAgainstTheLowestVersionAskedFor) {
  wayline_test::OnlineServer online;
  ASSERT_TRUE(Connect(online));
  ASSERT_TRUE(OverlaysOffboard::IsOnline());
  const std::string folder = Folder() + "versions/";
  std::filesystem::create_directories(folder);
  auto path = [&](const std::string& name) { return TSharedPath(new tq7PWString((folder + name).c_str())); };
  tq7PTime now;
  now.SetNowUTC();
  const uint32 later = uint32(now.GetValue() / 1000000) + 3600;
  struct Case {
    const char* what;
    uint32 initVersion, tileVersion, lowest;
    int32 result;
    uint32 version;
    int64 expiry;  // -1: left as it was
  } cases[] = {
      {"init data below the lowest version", 3, 3, 5, -17, 5, -1},
      {"tile below the lowest version", 5, 4, 5, -39, 4, 0},
      {"tile at the lowest version", 5, 5, 5, 0, 5, int64(later) * 1000000},
  };
  for (const Case& c : cases) {
    const std::string name = "overlay.7." + std::to_string(c.initVersion) + ".info";
    OverlayInitFileWriter initWriter(kOverlayId, path(name));
    ASSERT_TRUE(initWriter.Begin());
    initWriter.SetVersion(c.initVersion);
    ASSERT_TRUE(initWriter.Finish());
    std::shared_ptr<OverlayInitFileStorage> init(new OverlayInitFileStorage(path(name)));
    ASSERT_TRUE(init->Load());
    const TSharedPath tile = path("overlay.7.40." + std::to_string(c.tileVersion) + ".tile");
    {
      OverlayTileFileWriter w(kOverlayId, 40, tile);
      ASSERT_TRUE(w.Begin());
      w.SetVersion(c.tileVersion);
      w.SetExpirationTime(later);
      ASSERT_TRUE(w.Finish());
    }
    CMarkerOverlayManager::TMarkerList markers;
    tq7PTime expiration = now;
    int key = 0;
    OverlayTileLoaderImpl loader(&key);
    OverlayTileLoader::TInputs in;
    in.init = init;
    in.minimumVersion = c.lowest;
    in.path = tile;
    in.tileId = 40;
    in.defaultWidth = in.defaultHeight = 24;
    in.markerSink = &markers;
    in.expiration = &expiration;
    ASSERT_EQ(1, loader.Start(in, tq7std::procedure<void>())) << c.what;
    EXPECT_EQ(1, loader.Cancel());
    EXPECT_EQ(c.result, loader.GetResult()) << c.what;
    EXPECT_EQ(c.version, loader.GetVersion()) << c.what;
    EXPECT_EQ(c.expiry == -1 ? now.GetValue() : c.expiry, expiration.GetValue()) << c.what;
  }
  std::filesystem::remove_all(folder);
  Disconnect();
}

TEST_F(OnlineOverlaysFrameTest, OverHttpsAndOnASecondStartFromTheCacheAlone) {
  char dir[] = "/tmp/overlaytlsXXXXXX";
  ASSERT_NE(nullptr, mkdtemp(dir));
  const std::string certs = dir;
  ASSERT_TRUE(test_server::MakeTestCertificate(certs));
  HttpEngine::SetCertificateAuthorities((certs + "/cert.pem").c_str());
  {
    wayline_test::OnlineServer online({"--cert", certs + "/cert.pem", "--key", certs + "/key.pem"});
    ASSERT_TRUE(Connect(online, "https"));
    std::string entry = wayline_test::OverlayListEntry(kOverlayId, "Cafes", kInitVersion);
    entry.insert(entry.size() - 1, VarField(9, 24));
    OverlaysOffboard::TSharedOverlaysList list = FetchList(online, entry);
    ASSERT_TRUE(list && list->size() == 1u);
    const std::vector<Marker> markers = {{1, kCentreX - 300, kCentreY + 150, "Cafe Nord"},
                                         {2, kCentreX + 400, kCentreY - 200, "Cafe Sud"}};
    uint32 centreTile = 0;
    // Runs the overlay until the centre tile shows both markers.
    auto show = [&](const OverlaysOffboard::TSharedOverlaysList& overlays, bool script) {
      CMapServiceMarkerOverlayCollection collection(nullptr);
      ASSERT_EQ(0, collection.AddOnlineOverlay(&(*overlays)[0]));
      COnlineMarkerOverlayManager* manager =
          static_cast<COnlineMarkerOverlayManager*>(collection.GetManagerAt(0).get());
      ASSERT_NE(nullptr, manager);
      ASSERT_TRUE(manager->EnsureQuadtree());
      const TQuadtreeDefinition& d = *manager->GetDefinition();
      centreTile = d.GetTileId((kCentreX - d.m_OriginX) / d.m_TileWidth, (kCentreY - d.m_OriginY) / d.m_TileHeight,
                               d.m_MaxLevel);
      if (script) {
        ASSERT_TRUE(online.Script("/ov/overlaysinit_terra6",
                                  "[" +
                                      wayline_test::OnlineServer::Reply(
                                          200, InitReply(kInitVersion, kIconId, Png(8, 8, 230, 30, 200))) +
                                      "]"));
        const std::string life = "\"headers\": [[\"X-TQ7-LIFE-TIME\", \"3600\"]]";
        std::string tiles = "[" + wayline_test::OnlineServer::Reply(
                                      200, "",
                                      "\"chunks\": [[\"p\", \"" +
                                          wayline_test::Hex(TileReply(centreTile, kInitVersion, markers)) + "\"]], " +
                                          life + ", \"match\": \"" +
                                          wayline_test::Hex(TileRequest(tq7Platform::GetAppVariant(), kOverlayId,
                                                                        centreTile)) +
                                          "\"");
        for (int i = 0; i < 40; ++i) tiles += ", " + wayline_test::OnlineServer::Reply(200, "", life);
        ASSERT_TRUE(online.Script("/ov/overlaystiles_terra6", tiles + "]"));
      }
      collection.AttachOverlays();
      auto centreIcons = [&] { return LoadedIcons(*manager, centreTile); };
      for (int i = 0; i < 200 && centreIcons() < 2; ++i) Frame(40);
      EXPECT_EQ(2u, centreIcons());
      EXPECT_TRUE(manager->IsInitLoaded());
      // The other tiles in view end too (their files are kept for the
      // second start).
      for (int i = 0; i < 20; ++i) {
        ASSERT_TRUE(TickUntil([&] { return manager->GetPendingTiles().empty(); }));
        Frame(4);
      }
      EXPECT_TRUE(manager->GetPendingTiles().empty());
      collection.DetachOverlays();
    };
    show(list, true);
    EXPECT_EQ(1, Requests(online, "/ov/overlaysinit_terra6"));
    EXPECT_LE(1, Requests(online, "/ov/overlaystiles_terra6"));
    const std::string folder = Folder();
    EXPECT_TRUE(std::filesystem::exists(folder + "overlay.list"));
    EXPECT_TRUE(std::filesystem::exists(folder + "overlay.7.info"));
    EXPECT_TRUE(std::filesystem::exists(folder + "overlay.7." + std::to_string(centreTile) + ".tile"));
    // A description kept by the application across the restart.
    const CMarkerOverlayInfo kept((*list)[0]);
    list.reset();
    Disconnect();
    DestroyEngine();

    // The second start: connected again, nothing of the overlay service
    // is asked for.
    online.Clear();
    ASSERT_TRUE(Connect(online, "https"));
    EXPECT_EQ(folder, Folder());
    OverlaysOffboard* client = engine->GetOverlaysOffboard();
    ASSERT_NE(nullptr, client);
    OverlaysOffboard::OverlayInfo found;
    EXPECT_EQ(0, client->FindOverlayInfo(kOverlayId, &found)) << "the cache file is not read by a look-up";
    {
      // Until the list is read from its cache file, the overlay cannot be
      // shown (its description is looked up in the list in memory).
      CMapServiceMarkerOverlayCollection early(nullptr);
      CMarkerOverlayInfo description(kept);
      EXPECT_EQ(-14, early.AddOnlineOverlay(&description));
    }
    OverlaysOffboard::TSharedOverlaysList cached = client->GetOverlaysList();
    ASSERT_TRUE(cached && cached->size() == 1u);
    EXPECT_EQ(kOverlayId, (*cached)[0].GetId());
    EXPECT_EQ(1, client->FindOverlayInfo(kOverlayId, &found));
    show(cached, false);
    for (const wayline_test::ServerRequest& r : online.Requests())
      EXPECT_NE(0u, r.path.rfind("/ov/", 0)) << r.path << " asked on the second start " << wayline_test::Hex(r.body);
    Disconnect();
  }
  HttpEngine::SetCertificateAuthorities(nullptr);
  EXPECT_EQ(0, std::system(("rm -rf '" + certs + "'").c_str()));
}

}  // namespace
}  // namespace engine_test

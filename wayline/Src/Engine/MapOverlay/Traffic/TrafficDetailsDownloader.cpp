/*
 * Answers where a traffic event starts and ends with a named landmark read from the open map, and
 * fetches the needed tiles when the map lacks them. StartDownload gathers up to four tile ids into
 * a shared request, DownloadMissingTiles asks the online service for those without data, and
 * CheckCompletion polls until all are there or the status holds a failure. The steps share only
 * the request: they look the map up again by id each time, so a map closed in between ends the
 * download with -1. The listener cell carries the caller's interest, and emptying it ends the
 * polling.
 */
#include "Engine/MapOverlay/Traffic/TrafficDetailsDownloader.h"

#include <cmath>
#include <new>

#include "Engine/ApiImpl/Values/TrafficEvent.h"
#include "Engine/JSR293/Landmarks/JSRLandmark.h"
#include "Engine/Managers/InfoToolMgr.h"
#include "Engine/Managers/SceneMgr.h"
#include "Engine/MapOverlay/Traffic/TrafficManager.h"
#include "Engine/MapRes/MapDB.h"
#include "Engine/MapRes/NodTileData.h"
#include "Engine/QTMap/QTMapLoader.h"
#include "Engine/QTMap/QTMultiMapMgr.h"
#include "Engine/QTMap/QTreeNode.h"
#include "Engine/StringRes/StringResourceManager.h"
#include "Engine/Utils/HTTPOffboard.h"
#include "Platform/Periphery/RouteTrafficEvent.h"
#include "Platform/Startup/StaticData.h"
#include "Platform/Timers.h"
#include "SearchSys/src/TMC/OpenLR_ClientTraffic.h"
#include "SearchSys/src/TMC/TrafficMapData.h"
#include "Platform/Internet/ProgressListener.h"

namespace {

// Borrowed, not copied: the context set here has to stay alive while steps can still run, since
// each of them reads it again.
const CTrafficDetailsDownloader::TContext* g_pContext = nullptr;

// The result a refused download leaves when the service said nothing: the
// connection is not there.
const int32 kNotOnline = -25;

}  // namespace

void CTrafficDetailsDownloader::SetContext(const TContext* context) { g_pContext = context; }

// Without a scene manager all members stay null, which is why the callers test maps, offboard and
// strings before use.
CTrafficDetailsDownloader::TContext CTrafficDetailsDownloader::Context() {
  if (g_pContext) return *g_pContext;
  TContext c;
  if (CSceneMgr* scene = CStaticData::GetSceneMgr()) {
    c.maps = &scene->GetMultiMapMgr();
    c.offboard = scene->GetOffboard();
    c.statistics = &scene->GetTransferStatistics();
    c.strings = &scene->GetUIStrings();
  }
  return c;
}

bool CTrafficDetailsDownloader::HasTileData(CQTMapMgr* map, uint32 tileId) {
  // a map on the device holds all its tiles; an online one those fetched
  return map->GetMapDB().GetDiskCache() == nullptr || map->IsTileDataAvailable(tileId);
}

// The strings of a tile can be kept in a tile of another level; kNoTile as the answer means the
// tile serves as its own name tile.
uint32 CTrafficDetailsDownloader::NameTile(CQTMapMgr* map, uint32 tileId) {
  const uint32 nameTile = map->GetStringLevelTileId(tileId);
  return nameTile == kNoTile ? tileId : nameTile;
}

// True has two meanings. With needsDownload set, out has not been touched; with it cleared, out
// holds the name and perhaps an address. Callers have to look at the flag before they use the
// landmark.
bool CTrafficDetailsDownloader::GetLocationDetails(uint32 mapId, uint32 linkId, uint32 tileId, CJSRLandmark& out,
                                                   bool& needsDownload) {
  const TContext c = Context();
  CQTMapMgr* map = c.maps ? c.maps->GetMap(mapId) : nullptr;
  CTrafficManager* traffic = map ? map->GetTrafficManager() : nullptr;
  if (!traffic) return false;
  if (!HasTileData(map, tileId)) {
    needsDownload = true;
    return true;
  }
  needsDownload = false;
  IOpenLR_ClientTraffic* client = traffic->GetMapDataClient();
  // Two separate references come back for the link: nameIndex, -1 for a road without a name, and
  // value, which leads to the address and has all bits set when there is none.
  uint32 value = 0;
  int32 nameIndex = -1;
  if (!client || !client->GetLinkNameIndex(tileId, linkId, value, nameIndex)) return false;
  const uint32 nameTile = NameTile(map, tileId);
  tq7PWString name;
  if (nameIndex != -1) {
    enum { kRoom = 1024 };
    wchar raw[kRoom];
    const wchar* text = CNodTileData::GetNameText(&map->GetMapDB(), nameTile, uint32(nameIndex), raw, kRoom);
    if (!text) return false;
    TTrafficNameSettings settings;
    const CMapBaseValues* mbv = map->GetMapDB().GetMBV();
    settings.shortNumbers = mbv && mbv->FORMAT_VALUE_B == 1 ? 1 : 0;
    FormatTrafficRoadName(settings, text, name);
    // Line breaks become spaces so that the landmark's name stays on one line.
    name.ReplaceChars(u"\r\n", u' ');
  } else {
    const wchar* text = c.strings ? c.strings->GetString(kUnnamedRoadString) : nullptr;
    name = text ? text : u"";
  }
  out.SetName(name.GetString());
  // A link without an address is still a success, with only the name filled in.
  if (value == 0xFFFFFFFFu) return true;
  TNodeDetails address;
  if (!map->GetMapDB().FillAddress(address, nameTile, value)) return false;
  for (uint32 i = 0; i < TNodeDetails::kFields; ++i)
    if (address.fields[i][0]) out.Address().Field(i).Set(address.fields[i]);
  return true;
}

// The timer call gets its own reference to the request, so the request lives on between steps
// although nobody else holds it.
void CTrafficDetailsDownloader::Schedule(void (*step)(TRequestPtr), const TRequestPtr& request) {
  tq7PEmulTimer::CallLater(kStepMs, tq7std::procedure<void>(step, TRequestPtr(request)));
}

// The cell is emptied before the listener is called: a listener that starts a new download from
// its callback does not have its new entry wiped afterwards, and no later step can report
// completion twice.
void CTrafficDetailsDownloader::Complete(const TRequestPtr& request, int32 code) {
  tq7Api::IProgressListener* listener = *request->m_ListenerCell;
  *request->m_ListenerCell = nullptr;
  if (listener) listener->NotifyComplete(code, nullptr);
}

// The first request runs at once, so an immediate failure comes back as the return value and the
// listener hears nothing. Otherwise NotifyStart comes first and completion follows from a later
// timer step, even when no tile was missing.
int32 CTrafficDetailsDownloader::StartDownload(uint32 mapId, uint32 startTile, uint32 endTile,
                                               const TListenerCell& cell) {
  const TContext c = Context();
  CQTMapMgr* map = c.maps ? c.maps->GetMap(mapId) : nullptr;
  if (!map) return -1;
  TRequestPtr request;
  try {
    request = std::make_shared<TRequest>();
    request->m_Status = std::make_shared<int32>(0);
  } catch (const std::bad_alloc&) {
    return -14;
  }
  request->m_MapId = mapId;
  request->m_ListenerCell = cell;
  // The list ends at the first 0, for which the fifth slot is kept. Start and end tile 5 with name
  // tile 3 give {5, 3, 0}. A tile that is its own name tile is listed twice, which
  // DownloadMissingTiles sorts out by node.
  uint32 n = 0;
  request->m_Tiles[n++] = startTile;
  if (endTile != startTile) request->m_Tiles[n++] = endTile;
  const uint32 startName = NameTile(map, startTile), endName = NameTile(map, endTile);
  request->m_Tiles[n++] = startName;
  if (endName != startName) request->m_Tiles[n++] = endName;
  request->m_Tiles[n] = 0;
  DownloadMissingTiles(request);
  const int32 status = *request->m_Status;
  if (status != 0 && status != -10) return status;
  if (cell && *cell) (*cell)->NotifyStart(false);
  Schedule(&CTrafficDetailsDownloader::CheckCompletion, request);
  return 0;
}

void CTrafficDetailsDownloader::DownloadMissingTiles(TRequestPtr request) {
  const TContext c = Context();
  CQTMapMgr* map = c.maps ? c.maps->GetMap(request->m_MapId) : nullptr;
  if (!map) {
    *request->m_Status = -1;
    return;
  }
  tq7std::vector<CQTreeNode*> nodes;
  for (uint32 i = 0; i < kMaxTiles && request->m_Tiles[i]; ++i) {
    const uint32 tile = request->m_Tiles[i];
    if (HasTileData(map, tile)) continue;
    CQTreeNode* node = map->GetNode(tile, false, false);
    // A tile already being fetched is not requested again; CheckCompletion waits for its data
    // whoever asked for it.
    if (!node || (node->GetStatus() & kTS_Pending)) continue;
    bool listed = false;
    for (uint32 k = 0; k < nodes.size(); ++k) listed = listed || nodes[k] == node;
    if (!listed && !nodes.push_back(node)) {
      *request->m_Status = -14;
      return;
    }
  }
  if (nodes.empty()) return;
  *request->m_Status = 0;
  HTTPOffboard::TOperationObserver observer;
  // Success and failure share one handler, because the outcome is read from m_Status, which the
  // observer also holds as its result.
  observer.success = tq7std::procedure<void>(&CTrafficDetailsDownloader::OnTilesDownloaded, TRequestPtr(request));
  observer.failure = observer.success;
  observer.result = request->m_Status;
  if (c.offboard && c.offboard->DownloadTiles(request->m_MapId, &nodes, nullptr, c.statistics, observer)) {
    // Nodes are marked pending only once the service has accepted the request, so that a refused
    // one can be asked for again.
    for (uint32 k = 0; k < nodes.size(); ++k) nodes[k]->SetStatus(kTS_Pending);
  } else if (*request->m_Status == 0) {
    // refused without a word (no connection): the download cannot run
    *request->m_Status = kNotOnline;
  }
}

// Only the busy code leads to another attempt, one step later. Other results are left in m_Status
// for CheckCompletion to find.
void CTrafficDetailsDownloader::OnTilesDownloaded(TRequestPtr request) {
  if (*request->m_Status == -10) Schedule(&CTrafficDetailsDownloader::DownloadMissingTiles, request);
}

// Each run either schedules exactly one successor or ends the chain. Tile data is tested before
// the status, so a failed request still completes with 0 when the tiles have arrived by another
// way.
void CTrafficDetailsDownloader::CheckCompletion(TRequestPtr request) {
  if (!request->m_ListenerCell || !*request->m_ListenerCell) return;
  const TContext c = Context();
  CQTMapMgr* map = c.maps ? c.maps->GetMap(request->m_MapId) : nullptr;
  if (!map) {
    Complete(request, -1);
    return;
  }
  for (uint32 i = 0; i < kMaxTiles && request->m_Tiles[i]; ++i) {
    if (HasTileData(map, request->m_Tiles[i])) continue;
    const int32 status = *request->m_Status;
    if (status == 0 || status == -10)
      Schedule(&CTrafficDetailsDownloader::CheckCompletion, request);
    else
      Complete(request, status);
    return;
  }
  Complete(request, 0);
}

// The result 0 with an empty out means that a download is needed first. Clearing out at the start
// keeps an earlier landmark from being taken for the answer.
int32 CTrafficDetailsDownloader::Locate(uint32 mapId, uint32 linkId, uint32 tileId, const vec2i& point,
                                        std::unique_ptr<CJSRLandmark>& out) {
  out.reset();
  if (!mapId || !tileId) return -15;
  std::unique_ptr<CJSRLandmark> landmark;
  try {
    landmark.reset(new CJSRLandmark());
  } catch (const std::bad_alloc&) {
    return -14;
  }
  bool needsDownload = false;
  if (!GetLocationDetails(mapId, linkId, tileId, *landmark, needsDownload)) return -1;
  if (needsDownload) return 0;
  // Map units are 1/100000 degree with x as longitude and y as latitude: y = 5212345 becomes
  // 52.12345.
  landmark->SetPosition(point.y / 100000.0, point.x / 100000.0);
  out = std::move(landmark);
  return 0;
}

int32 CTrafficDetailsDownloader::GetEventLocation(const TRouteTrafficEvent& event, bool end,
                                                  std::unique_ptr<CJSRLandmark>& out) {
  const int32 link = end ? event.lastLinkId : event.firstLinkId, tile = end ? event.lastTileId : event.firstTileId;
  // The event keeps its ids signed, and a negative one means there is no link at that end. Tile 0
  // passes here and gets the same -15 from Locate.
  if (tile < 0 || link < 0) {
    out.reset();
    return -15;
  }
  return Locate(event.mapId, uint32(link), uint32(tile), end ? event.end : event.start, out);
}

namespace {
// The traffic events' landmarks and loads, read from the open maps.
class TEventLocations : public tq7ApiImpl::ITrafficEventLocations {
 public:
  int32 GetLandmark(const tq7ApiImpl::CTrafficEventImpl& event, bool end, tq7Api::ILandmark*& out) override {
    const tq7ApiImpl::CTrafficEventImpl::TLocation& at = end ? event.GetEndLocation() : event.GetStartLocation();
    const tq7Api::ICoordinates& point = end ? event.GetEndPosition() : event.GetStartPosition();
    std::unique_ptr<CJSRLandmark> landmark;
    // Rounded rather than cut off, as the product of a decimal degree value can land just below
    // the whole unit.
    const vec2i units = point.IsValid() ? vec2i(int32(std::llround(point.GetLongitude() * 100000)),
                                                int32(std::llround(point.GetLatitude() * 100000)))
                                        : vec2i(0, 0);
    const int32 result = CTrafficDetailsDownloader::Locate(event.GetMapId(), at.element, at.tile, units, landmark);
    // A result of 0 without a landmark goes up unchanged, with out left alone, and tells the
    // caller to load first.
    if (result != 0 || !landmark) return result;
    // Replaces the position Locate derived from rounded units by the event's full coordinates.
    if (point.IsValid()) landmark->SetPosition(point.GetLatitude(), point.GetLongitude());
    landmark->SetDescription(event.GetDescription());
    // The place of a traffic event: its category is the event's icon.
    landmark->category = int32(event.GetIcon().GetId());
    // From here the caller owns the landmark.
    out = landmark.release();
    return 0;
  }
  int32 StartLoad(uint32 mapId, uint32 startTile, uint32 endTile, const TListenerCell& cell) override {
    return CTrafficDetailsDownloader::StartDownload(mapId, startTile, endTile, cell);
  }
};
}  // namespace

void CTrafficDetailsDownloader::InstallEventLocations() {
  // Static because SetLocations gets its address; a local object would be gone when the first
  // event asks for its landmark.
  static TEventLocations locations;
  tq7ApiImpl::CTrafficEventImpl::SetLocations(&locations);
}

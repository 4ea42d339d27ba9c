// The engine's client of the online overlay service: the list of overlays
// the service offers (kept in memory and in the "overlay.list" cache file of
// the online data folder) and the look-up of one overlay's description by
// id. The list, init and tile transfers start from here.
#pragma once
#include <memory>
#include <vector>

#include "Engine/Utils/HTTPOffboard.h"
#include "Engine/Utils/OnlineDataStorage.h"
#include "Engine/Utils/OverlayTransfers.h"
#include "Platform/DString.h"
#include "Platform/Internet/HttpEngines/HttpEngineObserver.h"
#include "Platform/ThreadSync.h"
#include "Platform/TQ7Types.h"
#include "Platform/stl/vector.h"

struct TOverlayInfoRecord;
struct DecoderOverlayInfo;
class CMarkerOverlayInfo;
class OverlayListFileWriter;
template <typename T>
class StructureDecoder;
class CMarkerOverlayManager;
namespace tq7Api {
class IOverlaysListListener;
class IProgressListener;
}  // namespace tq7Api

class OverlaysOffboard : public HttpEngineObserver {
 public:
  typedef TOverlayInfoRecord OverlayInfo;
  typedef std::vector<CMarkerOverlayInfo> TOverlaysList;
  typedef std::shared_ptr<TOverlaysList> TSharedOverlaysList;

  OverlaysOffboard();
  ~OverlaysOffboard();
  OverlaysOffboard(const OverlaysOffboard&) = delete;
  OverlaysOffboard& operator=(const OverlaysOffboard&) = delete;

  // True while the engine's online connection is connected and the online
  // data folder can be written: the condition of every request.
  static bool IsOnline();
  // "<online data folder>" + name; false when it cannot be made.
  static bool MakePath(tq7PWString& out, const char* name);

  // Starts a list request: 0 started, -10 while one runs, -25 offline, -14
  // without memory, -1 without an address or when no transfer could be
  // started. The listener hears the end on the timer thread.
  int32 RequestOverlaysList(tq7Api::IOverlaysListListener* listener);
  // The current list; without one in memory it is read from the cache file
  // (null when that cannot be read).
  TSharedOverlaysList GetOverlaysList();
  // Starts the download of an overlay's init data into partPath for
  // owner: 1 when started, 0 when it could not be (offline, no address, the
  // part file not begun). done hears the outcome on the timer thread.
  int32 RequestOverlayInit(const std::shared_ptr<CMarkerOverlayManager>& owner, const OverlaysInit::TDone& done,
                           uint16 overlayId, const std::shared_ptr<tq7PWString>& partPath,
                           tq7Api::IProgressListener* listener);
  // Starts the download of one tile (inputs.key names it for a cancel): 1
  // when started, else 0.
  int32 RequestOverlayTile(const std::shared_ptr<CMarkerOverlayManager>& owner, const OverlaysTiles::TDone& done,
                           const OverlaysTiles::TInputs& inputs);
  // 1 when a running tile transfer of key was cancelled (its completion
  // then hears -3), 0 for an unknown key.
  int32 CancelTileRequest(void* key);
  // Starts the download of the overlay's tiles in the countries (packed
  // three-letter codes): 1 when started, or when there is nothing to fetch
  // (done then hears 0 at once); 0 when it could not be started.
  int32 RequestCountryTiles(const std::shared_ptr<CMarkerOverlayManager>& owner,
                            const COverlayTilesForIsoDownloader::TDone& done, uint16 overlayId,
                            const tq7std::vector<uint32>& codes, const std::shared_ptr<OverlayUpdateInfoStorage>& store,
                            tq7Api::IProgressListener* listener);
  // The completion of a country request, posted to the timer thread.
  static void NotifyCountryTilesDone(COverlayTilesForIsoDownloader::TDone done, CMarkerOverlayManagerPtr manager,
                                     uint32 version, int result, tq7Api::IProgressListener* listener);
  // A finished tile transfer leaves the registry (on the transfer thread).
  void RemoveTileRequest(void* key);
  // 1 and a copy of the entry of id from the list in memory; 0 without it.
  int32 FindOverlayInfo(uint16 id, OverlayInfo* out) const;
  // A completed list request (on the timer thread): for result 0 the part
  // file becomes the cache file, the list replaces the current one and the
  // running overlays get their new descriptions.
  void OnOverlaysListReceived(const TSharedOverlaysList& list, int32 result);

  // The list transfer (on the transfer thread).
  void HeaderRecieved(const HttpEngineHeader& header) override;
  int DataReceived(const void* data, uint32 size) override;
  // The list transfer's end: the outcome and the decoded list are posted to
  // the timer thread.
  void RequestCompleted(int result);
  void HttRequestCompleted(int result) override { RequestCompleted(result); }

 private:
  class TListSink;
  // The engine's client's OnOverlaysListReceived (none once it is gone).
  static void DeliverList(TSharedOverlaysList list, tq7Api::IOverlaysListListener* listener, int32 result);
  void ReleaseListTransfer();

  tq7Api::IOverlaysListListener* m_listener = nullptr;
  tq7Api::IOverlaysListListener* m_deliverTo = nullptr;
  TSharedOverlaysList m_list;
  // Lists replaced by newer ones: their elements were handed out as plain
  // pointers and stay valid while the client lives.
  tq7std::vector<TSharedOverlaysList> m_retiredLists;
  tq7PCriticalSection m_lock;
  tq7std::vector<OverlaysTiles*> m_tileTransfers;
  uint32 m_countryRequests = 0;
  DecoderOverlayInfo* m_decoderStructure = nullptr;
  StructureDecoder<DecoderOverlayInfo>* m_decoder = nullptr;
  TListSink* m_sink = nullptr;
  TSharedOverlaysList m_received;
  std::shared_ptr<OverlayListFileWriter> m_writer;
  bool m_error = false;
  bool m_busy = false;
};

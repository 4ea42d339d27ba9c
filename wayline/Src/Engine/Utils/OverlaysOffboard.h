// The engine's client of the online overlay service: the list of overlays
// the service offers (kept in memory and in the "overlay.list" cache file of
// the online data folder) and the look-up of one overlay's description by
// id. The list, init and tile transfers start from here.
#pragma once
#include <memory>
#include <vector>

#include "Engine/Standins/Standins.h"
#include "Engine/Utils/HTTPOffboard.h"
#include "Engine/Utils/OnlineDataStorage.h"
#include "Platform/DString.h"
#include "Platform/TQ7Types.h"

struct TOverlayInfoRecord;
class CMarkerOverlayInfo;
class CMarkerOverlayManager;
namespace tq7Api {
class IOverlaysListListener;
class IProgressListener;
}  // namespace tq7Api

class OverlaysOffboard : public tq7Alloc {
 public:
  STANDIN_NEW(OverlaysOffboard)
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

  // Starts a list request: -10 while one runs, -25 offline, -1 when no
  // transfer could be started.
  int32 RequestOverlaysList(tq7Api::IOverlaysListListener* listener);
  // The current list; without one in memory it is read from the cache file
  // (null when that cannot be read).
  TSharedOverlaysList GetOverlaysList();
  // Starts the download of an overlay's init data into partPath for
  // owner: a positive value when started, 0 when it could not be (offline;
  // the init transfer is not made here yet).
  int32 RequestOverlayInit(const std::shared_ptr<CMarkerOverlayManager>& owner, uint16 overlayId,
                           const std::shared_ptr<tq7PWString>& partPath, tq7Api::IProgressListener* listener);
  // 1 and a copy of the entry of id from the list in memory; 0 without it.
  int32 FindOverlayInfo(uint16 id, OverlayInfo* out) const;
  // A completed list request (on the timer thread): for result 0 the part
  // file becomes the cache file, the list replaces the current one and the
  // running overlays get their new descriptions.
  void OnOverlaysListReceived(const TSharedOverlaysList& list, int32 result);

 private:
  TSharedOverlaysList m_list;
  bool m_busy = false;
};

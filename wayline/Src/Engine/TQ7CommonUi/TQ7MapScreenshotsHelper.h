// Queued map screenshots: requests to render the map around a place into an
// image file, worked off later by the screen controller. Requests without a
// listener survive a restart through the request file
// "Data/Recent/ScreeshotReq.dat" (section-and-key settings file of the
// services manager): "REQ_COUNT" at the top, then one section "REQ_<n>" per
// request with "LATITUDE", "LONGITUDE", "FILE_PATH", "SHOW_GPS", "WIDTH" and
// "HEIGHT".
//
// The screen controller owns the helper as its screenshots client: it hands
// it the map service that draws (the file's requests are read then), lets
// it work off the queue on its timer (one request per tick, rendered through
// the map service) and has it write what is left at the end.
//
// Runs on the thread that ticks the engine.
#pragma once
#include <CommonUiApi.h>

#include <string>
#include <vector>

#include "Engine/Graphics/NavInstructions/NavInstructionsServices.h"
#include "Platform/DString.h"
#include "Platform/TQ7MemMgr.h"
#include "Platform/TQ7Types.h"
#include "Platform/Timers.h"

namespace tq7Api {
class ICoordinates;
class IMapService;
class IServicesManager;
class ISettingsService;
}  // namespace tq7Api

class CTQ7MapScreenshotsHelper : public IScreenshotHelper, public tq7Alloc {
 public:
  struct ScreenshotReq {
    double latitude = 0.0;
    double longitude = 0.0;
    std::string path;
    int32 width = 0;
    int32 height = 0;
    bool showPosition = false;
    tq7Api::ITQ7SaveThumbnailListener* listener = nullptr;
    int32 state = 0;
  };
  enum : uint32 { kSoonMs = 1, kAfterLoadMs = 2000 };
  // A request whose tiles stay incomplete is tried again this many times
  // (kAfterLoadMs apart) before it is given up.
  enum : int32 { kMaxAttempts = 3 };
  // The largest side a stored request may ask for, and the most requests a
  // file is read for: a damaged file asks for nothing huge.
  enum : int32 { kMaxSide = 4096, kMaxStoredRequests = 256 };
  static const wchar kRequestFile[];  // "Data\\Recent\\ScreeshotReq.dat"

  CTQ7MapScreenshotsHelper();
  ~CTQ7MapScreenshotsHelper();
  CTQ7MapScreenshotsHelper(const CTQ7MapScreenshotsHelper&) = delete;
  CTQ7MapScreenshotsHelper& operator=(const CTQ7MapScreenshotsHelper&) = delete;

  // Ready once both the map service and its surface are known.
  void SetMapService(tq7Api::IMapService* ms, void* surface);
  tq7Api::IMapService* GetMapService() const { return m_mapService; }
  bool IsReady() const { return m_mapService && m_surface; }
  // While running (ProcessRequests until Finish), a new request restarts
  // the timer to be processed soon.
  bool IsRunning() const { return m_running; }

  // IScreenshotHelper. The map service that draws (its surface is its GL
  // context; null: not ready any more); the request file is read the first
  // time a map service comes.
  void TakeMapService(tq7Api::IMapService* ms) override;
  // Running from now on: the queue is worked off on the timer.
  void ProcessRequests() override;
  // Stopped; the requests still waiting (without listener) written.
  void Finish() override;
  // The first waiting request rendered through the map service: written,
  // its listener told the result and the request dropped; with incomplete
  // tiles it stays for a later tick (kMaxAttempts in all). The timer is
  // started again while requests wait. The rendering's result, 1 with
  // nothing to do, -15 when not ready.
  int32 ProcessNextRequest();

  // -15 when not ready; else the request is queued, the file written, and
  // (while running) the timer started with 1 ms; 0.
  int32 AddRequest(double latitude, double longitude, const char* path, int32 width, int32 height,
                   bool showPosition, tq7Api::ITQ7SaveThumbnailListener* listener);
  // The requests without a listener into the file; -21 when it cannot be opened.
  int32 SaveRequests();
  // Appends the file's requests (without listener), then restarts the timer
  // with 2000 ms; -21 when the file cannot be opened.
  int32 LoadRequests();
  // 0 when the file's settings service is there; -21 without a services manager.
  int32 OpenRequestFile();

  // The map around a place rendered now into path (a picture of width x
  // height from the middle of the screen, zoom level 84): -21 without a map
  // service with a view, without the screen controller or when one of the
  // position icons 6019 to 6022 is missing; else the rendering result. The
  // picture is written to "<path>_temp" and moved onto path only when the
  // view's tiles were complete (tilesStatus, when given, receives the
  // status). Without showPosition the position cursor is hidden during the
  // rendering; the view and the cursor are as before afterwards.
  enum : int32 { kScreenshotZoom = 84, kMarkerExtent = 54, kTilesComplete = 0, kPreparingFrames = 8 };
  static int32 SaveMapAsImage(tq7Api::IMapService* ms, const tq7Api::ICoordinates& centre, const char* path,
                              int32 width, int32 height, bool showPosition, int32* tilesStatus);

  std::vector<ScreenshotReq>& GetRequests() { return m_requests; }
  tq7PEmulTimer& GetTimer() { return m_timer; }
  // The request file's path (set by OpenRequestFile).
  const tq7PWString& GetRequestFilePath() const { return m_filePath; }

 private:
  void OnTimer();

  std::vector<ScreenshotReq> m_requests;
  tq7PEmulTimer m_timer;
  tq7Api::ISettingsService* m_file = nullptr;
  tq7Api::IServicesManager* m_fileOwner = nullptr;
  tq7PWString m_filePath;
  tq7Api::IMapService* m_mapService = nullptr;
  void* m_surface = nullptr;
  bool m_running = false;
  bool m_fileRead = false;
};

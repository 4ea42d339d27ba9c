// The command server of the service layer: it owns the service client and
// the engine's voice prompt, runs the queue of long public-interface
// commands (offline route calculations and searches) one step per expiry of
// its repeating 5 ms timer, and keeps the rendering map services with the
// engine's current one.
#pragma once
#include "Platform/Imaging/Vector.h"
#include "Platform/Timers.h"
#include "Platform/TQ7Types.h"
#include "Platform/stl/deque.h"
#include "Platform/stl/vector.h"
#include "Sound/Prompt.h"

class CJSRClient;
class CEngine;
class CMapService;
class IAtomicSearchObj;
class CPathBase;

namespace IQueableObject {
enum TQCommandType : int32 { eQSearch = 0, eQRoute = 1 };
enum TQOfflineCommandStatus : int32 { eQNotStarted = 0, eQRunning = 1, eQFinished = 2, eQFailed = 3 };
}  // namespace IQueableObject

namespace tq7Api {
typedef int32 TCommandPriority;
}

// A map's id as the map manager keys it.
typedef uint32 TMapId;

// One queued command, owned by the server from AddCommand on.
struct TQueuedCommand : public tq7Alloc {
  // Route form.
  TQueuedCommand(CJSRClient* client, uint32 routeInstance, int32 type, tq7Api::TCommandPriority priority)
      : m_eType(type), m_pClient(client), m_nRouteInstance(routeInstance), m_ePriority(priority) {}
  // Search form: the command owns the search object.
  TQueuedCommand(CJSRClient* client, IAtomicSearchObj* search, tq7Api::TCommandPriority priority)
      : m_eType(IQueableObject::eQSearch), m_pClient(client), m_pSearchObj(search), m_ePriority(priority) {}

  int32 m_eStatus = IQueableObject::eQNotStarted;
  int32 m_eType;
  CJSRClient* m_pClient;
  uint32 m_nRouteInstance = 0xFFFFFFFFu;
  IAtomicSearchObj* m_pSearchObj = nullptr;
  tq7Api::TCommandPriority m_ePriority;
};

class CJSRServer : public tq7PEmulTimer {
 public:
  enum : uint32 { kPeriodMs = 5, kWaitPauseMs = 50, kDefaultWaitLimitMs = 30000 };

  // A new server bound to the engine and initialised; null on failure
  // (error type 1 or 28 recorded).
  static CJSRServer* Create();
  CJSRServer();
  ~CJSRServer() override;
  bool Init();
  // Cancels and frees every command, closes the extras, deletes the client.
  void Shutdown();

  // The command queue.
  bool AddCommand(TQueuedCommand* command);
  void OnTimer() override { TimerEvent(); }
  void TimerEvent();
  void CancelSearchCommands();
  // Runs steps until no command is queued or running; a limit of 0 takes
  // the default. False when the limit passed first.
  bool WaitUntilIsFinished(uint32 limitMs);
  uint32 GetQueuedCount() const { return m_Commands.size(); }
  const TQueuedCommand* GetCurrentCommand() const { return m_pCurrentCommand; }

  // Rendering map services and the current one.
  bool AddActiveMapService(CMapService* service);
  void RemoveActiveMapService(CMapService* service);
  bool SwitchToNextMapService();
  uint32 GetMapServiceCount() const { return m_ActiveMapServices.size(); }
  CMapService* GetActiveMapServiceAt(uint32 i) const {
    return i < m_ActiveMapServices.size() ? m_ActiveMapServices[i] : nullptr;
  }
  // The index SwitchToNextMapService makes current next (the count at the end).
  uint32 GetNextMapServiceIndex() const { return m_itNextMapService; }
  CMapService* GetCurrentMapService() const { return m_pCurrentMapService; }
  void SetCurrentMapService(CMapService* service) { m_pCurrentMapService = service; }
  // The application's own map service: the first rendering one.
  CMapService* GetAppMapService() const { return m_ActiveMapServices.size() ? m_ActiveMapServices[0] : nullptr; }
  bool IsFirst(const CMapService* s) const { return s && GetAppMapService() == s; }
  bool IsLast(const CMapService* s) const {
    return s && m_ActiveMapServices.size() && m_ActiveMapServices[m_ActiveMapServices.size() - 1] == s;
  }
  int32 GetAttachedViews() const { return m_nAttachedViews; }
  void AddAttachedView() { ++m_nAttachedViews; }
  void RemoveAttachedView() {
    if (m_nAttachedViews > 0) --m_nAttachedViews;
  }

  tq7Api::Audio::Prompt* GetAudio() { return &m_Audio; }
  CJSRClient* GetClient() const { return m_pClient; }

  // Event relays to the map services.
  void UpdateScene();
  // Every map service of the client refreshes its labels, each made the
  // current one in turn (a service without an area has none).
  void RefreshMapServiceLabels();
  void RedrawActiveMapServices();
  // A new language: every map service drops what it drew in the old one.
  void ResetMapServicesLanguage();
  void RedrawMapServicesOfStore(int32 store);
  // A landmark store reported a change (or was added or removed): the
  // active map services redraw its landmarks.
  void NotifyLandmarkStoreChanged(int32 store);
  // Map data of an area (map units; null for all) arrived: every map
  // service with a rendering context re-evaluates what it misses.
  void BroadcastToMapServices(const recti* area, bool flag, int32 mode);
  // The rendering services that show the path redraw.
  void RedrawMapServicesOfPath(const CPathBase* path);
  bool OnMapDataReady(TMapId mapId);
  // The newest position (degrees) to every map service of the client with
  // a rendering area, as its last position.
  void BroadcastLastPosition(double longitude, double latitude);

 private:
  void FreeCommand(TQueuedCommand* command);

  tq7std::vector<CMapService*> m_ActiveMapServices;
  uint32 m_itNextMapService = 0;  // index in m_ActiveMapServices; its size = the end
  tq7std::deque<TQueuedCommand*> m_Commands;
  CMapService* m_pCurrentMapService = nullptr;
  int32 m_nAttachedViews = 0;
  tq7Api::Audio::Prompt m_Audio;
  CJSRClient* m_pClient = nullptr;
  CEngine* m_pEngine = nullptr;  // the engine Init bound the server to
  TQueuedCommand* m_pCurrentCommand = nullptr;
};

// One kind of proximity alarm of the engine's alarm service connected to the
// common UI: the object produces its own alarm service, chooses what that
// service watches (the favourites store, the map's points of interest, the
// speed) and hands each alarm to its owner's display operation.
//
// Kinds: 0 markers of the online overlay 0x8100, 1 the favourites store,
// 2 speed alarms, 3 the map's points of interest. Flags (one byte): bit 0 and
// bit 1 the two speed reports, bit 2 the speed alarm's end, bits 3 to 6 the
// four guidance notices, bit 7 landmark and marker alarms.
//
// Runs on the thread that ticks the engine (the alarm service's timer).
#pragma once
#include <AlarmApi.h>

#include "Platform/TQ7MemMgr.h"
#include "Platform/TQ7Types.h"

namespace tq7Api {

class ILandmark;
class IServicesManager;
class ITQ7CommonUiSettings;

// What the alarms need of the alarms manager that owns them.
class IUiAlarmsOwner {
 public:
  virtual ~IUiAlarmsOwner() {}
  // Shows (visible 1) or hides (type, null, 0, 0, 0, 0) an alarm: value is
  // a distance in metres or a speed.
  virtual void DisplayAlarm(int32 type, const ILandmark* landmark, int32 visible, int32 changed, float value,
                            int32 last) = 0;
  virtual void SetAlarmFlag(int32 on) = 0;
  // The common-UI navigation runs guidance or a simulation (asked with arg).
  virtual bool IsGuidingOrSimulating(int32 arg) = 0;
  // The engine has a usable position and the application is in the
  // foreground (marker alarms are shown then).
  virtual bool HasUsablePositionInForeground() = 0;
  // The common UI's settings (setting 49 "NightColors"); null when none.
  virtual ITQ7CommonUiSettings* GetUiSettings() = 0;
};

class UiAlarms : public tq7Alloc, public IAlarmListener {
 public:
  enum TType { eMarkers = 0, eFavourites = 1, eSpeed = 2, eMapPois = 3, eTypeCount = 4 };
  enum : int32 { kMarkerOverlay = 0x8100, kNightColors = 49 };
  enum : uint8 {
    kFirstSpeedReport = 1,
    kSecondSpeedReport = 2,
    kSpeedEnd = 4,
    kNotice3 = 8,
    kNotice4 = 16,
    kNotice1 = 32,
    kNotice2 = 64,
    kProximity = 128
  };
  static const double kFirstSpeed;   // 250 / 3.6 m/s
  static const double kSecondSpeed;  // 1 / 3.6 m/s
  static const double kAlarmDistance;  // 400 m

  // type 0 to 3 (asserted); initialises at once.
  UiAlarms(IUiAlarmsOwner* owner, int32 type, uint8 flags);
  ~UiAlarms() override;
  UiAlarms(const UiAlarms&) = delete;
  UiAlarms& operator=(const UiAlarms&) = delete;

  // False, with nothing kept, when the services manager, the store (bit 7),
  // the landmark buffer or the alarm service is missing.
  bool Initialize();
  bool IsInitialized() const { return m_service != nullptr; }
  // Whether the alarms are watched (SetEnabled).
  bool IsEnabled() const { return m_enabled; }
  // Sources removed, the service released, the buffer deleted.
  void Release();

  int32 RemoveSource();
  int32 AddCategory(int32 category);
  int32 AddWholeSource();
  bool SetEnabled(bool on);
  double SetAlarmDistance(double metres);
  double SetFirstSpeed(double metresPerSecond);
  double SetSecondSpeed(double metresPerSecond);
  void SetSpeedValue(double kmh, int32 which);

  int32 GetType() const { return m_type; }
  int32 GetStoreId() const { return m_storeId; }
  int32 GetLastShown() const { return m_lastShown; }
  IAlarmService* GetService() const { return m_service; }

  // IAlarmListener
  void OnGeographicAreaAlarm(IList<IGeographicArea>& changed, const IPosition& position) override;
  void OnPositionStatusChanged(bool hasFix) override;
  void OnUTurnWaitingStarted() override;
  void OnUTurnWaitingEnded() override;
  void OnGuidanceNotice1() override;
  void OnGuidanceNotice2() override;
  void OnLandmarkAlarms(ILandmarkAlarms& alarms) override;
  void OnMarkerAlarms(IAlarmList<IMarkerWrapper>& alarms) override;
  void OnSpeedBelowMinimum(double minimum) override;
  void OnSpeedAboveMaximum(double limit) override;
  void OnSpeedNormal() override;

 private:
  void Hide();
  // Displays the buffer's alarm at distance (told as changed when shown
  // differs from the last one), or hides it below 1 m.
  void Show(int32 shown, int32 distance);
  void Notice(uint8 bit, int32 alarmFlag);
  int32 FindFavourites() const;

  IServicesManager* m_manager = nullptr;
  IAlarmService* m_service = nullptr;
  ILandmark* m_buffer = nullptr;
  int32 m_storeId = -1;
  int32 m_type;
  int32 m_lastShown = -1;
  IUiAlarmsOwner* m_owner;
  uint8 m_flags;
  bool m_enabled = false;
};

}  // namespace tq7Api

// The common UI's listener of the engine's position fixes: it centres the
// main map once on the first valid fix after start-up (when the "FirstRun"
// setting asks for it), hands every fix to the common-UI navigation and the
// valid ones to the common-UI position service, passes each to the UI
// listener and asks for a layout update whenever the validity changes.
// Without a map service only the position service hears the valid fixes.
//
// Fixes arrive on the thread that ticks the engine.
#pragma once
#include <PositionApi.h>

#include "Platform/TQ7MemMgr.h"
#include "Platform/TQ7Types.h"

class CTQ7CommonUiPositionService;

namespace tq7Api {

class IMapService;
class ITQ7CommonUIListener;
class ITQ7CommonUiNavigation;
class ITQ7CommonUiSettings;

// What the listener needs of the screen controller that owns it.
class IPositionListenerOwner {
 public:
  virtual ~IPositionListenerOwner() {}
  virtual ITQ7CommonUiNavigation* GetUiNavigation() = 0;
  virtual ::CTQ7CommonUiPositionService* GetUiPositionService() = 0;
  // The controller holds the common UI's settings.
  virtual bool HasUiSettings() = 0;
  // The controller's point of the position on a map's screen; false when
  // it has none.
  virtual bool GetPositionScreenPoint(IMapService* ms, int32& x, int32& y) = 0;
  virtual bool IsLayoutActive() = 0;
  virtual void UpdatePositionLayout() = 0;
};

}  // namespace tq7Api

class CTQ7CommonUiPositionListener : public tq7Api::IPositionListener, public tq7Alloc {
 public:
  enum : int32 { kFirstRun = 29, kCentringLevel = 88 };

  explicit CTQ7CommonUiPositionListener(tq7Api::IPositionListenerOwner* owner) : m_owner(owner) {}
  ~CTQ7CommonUiPositionListener() override {}
  CTQ7CommonUiPositionListener(const CTQ7CommonUiPositionListener&) = delete;
  CTQ7CommonUiPositionListener& operator=(const CTQ7CommonUiPositionListener&) = delete;

  void SetMapService(tq7Api::IMapService* ms) { m_mapService = ms; }
  tq7Api::IMapService* GetMapService() const { return m_mapService; }
  void SetForwardListener(tq7Api::ITQ7CommonUIListener* listener) { m_forward = listener; }
  // The settings kept; the centring flag takes setting 29 while it is still
  // set. False (with a warning) without an owner or settings.
  bool Initialize(tq7Api::ITQ7CommonUiSettings* settings);
  void PositionInfoUpdated(const tq7Api::IPosition& position, int status) override;

  bool WillCentreOnFirstFix() const { return m_centreOnFirstFix; }
  int32 GetLastValidity() const { return m_lastValidity; }

 private:
  void CentreOn(const tq7Api::IPosition& position);

  tq7Api::IPositionListenerOwner* m_owner;
  tq7Api::IMapService* m_mapService = nullptr;
  tq7Api::ITQ7CommonUiSettings* m_settings = nullptr;
  tq7Api::ITQ7CommonUIListener* m_forward = nullptr;
  int32 m_lastValidity = -1;
  bool m_centreOnFirstFix = true;
};

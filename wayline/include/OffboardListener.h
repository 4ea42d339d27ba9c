// What the engine tells the application about its online services: events
// and states of the online data, the traffic totals of its transfers, the
// online map list, a failed online mode and the questions it asks the user
// before acting on maps.
#pragma once
#include <stdint.h>

#include "ApiList.h"
#include "ApiString.h"

namespace tq7Api {

class IOffboardListener {
 public:
  // Why the online mode failed: 0 no connection, 1 the server refused (or
  // the online cache could not be cleaned), 2 the server's map list is empty.
  typedef int32_t TOnlineFailReason;
  // The question of an action on maps (0, 1, 2 ask the user).
  typedef int32_t TOnlineModeAction;

  virtual ~IOffboardListener() {}                                                            // 0, 1
  virtual void OnOffboardEvent(int32_t kind, int32_t value) { (void)kind, (void)value; }    // 2
  virtual void OnOffboardStatus(int32_t kind, int32_t value) { (void)kind, (void)value; }   // 3
  virtual bool OnOffboardRequest(int32_t kind) { return (void)kind, true; }                 // 4
  // The online data's own transfer totals, in KiB.
  virtual void OnOnlineDataTotals(int32_t sentKiB, int32_t receivedKiB) { (void)sentKiB, (void)receivedKiB; }  // 5
  // The totals of every HTTP transfer of the engine, in KiB.
  virtual void OnTrafficTotals(int32_t sentKiB, int32_t receivedKiB) { (void)sentKiB, (void)receivedKiB; }  // 6
  virtual void OnOffboardNotice(int32_t value) { (void)value; }                             // 7
  virtual void OnMapListChanged(int32_t code) { (void)code; }                               // 8
  virtual void OnOnlineModeFailed(TOnlineFailReason reason) { (void)reason; }               // 9
  // True when the user accepts the action on the listed maps.
  virtual bool OnlineModeAction(TOnlineModeAction action, const IList<IString>& maps) {
    return (void)action, (void)maps, true;
  }                                                                                          // 10
  virtual bool OnOffboardConfirm() { return true; }                                         // 11
};

// The online services' detail value, kept by the online map service.
class IOffboardDetails {
 public:
  enum { kFeatureId = 20091215 };
  virtual ~IOffboardDetails() {}                  // 0, 1
  virtual void SetOffboardDetails(int32_t value) = 0;  // 2
};

}  // namespace tq7Api

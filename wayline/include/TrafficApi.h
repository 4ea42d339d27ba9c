// Live traffic as the application sets it up: whether traffic is fetched
// and shown, how often it is refreshed, how long a loaded tile holds and how
// far around a point traffic for routing is fetched; and the byte counters
// of the traffic downloads.
#pragma once
#include "ExtrasManagerApi.h"

namespace tq7Api {

class ITransferStatistics;

// Setters clamp to their ranges and return 0.
class ITrafficPreferences {
 public:
  virtual ~ITrafficPreferences() {}                 // 0, 1
  virtual int SetEnabled(bool enabled) = 0;         // 2
  virtual bool IsEnabled() = 0;                     // 3
  // Seconds, 240 to 86400.
  virtual int SetUpdateInterval(int seconds) = 0;   // 4
  virtual int GetUpdateInterval() = 0;              // 5
  // Seconds, 120 to 240.
  virtual int SetDataValidity(int seconds) = 0;     // 6
  virtual int GetDataValidity() = 0;                // 7
  // Metres, 5000 to 300000.
  virtual int SetDownloadRadius(int metres) = 0;    // 8
  virtual int GetDownloadRadius() = 0;              // 9
};

// The list of installed traffic-service items (content kind 103) with the
// traffic preferences and counters.
class ITraffic : public IExtrasList {
 public:
  ~ITraffic() override {}                                       // 0, 1
  // 2 to 6: the list's Count, GetAt, SetObserver, ClearObserver, Refresh.
  virtual ITrafficPreferences* GetPreferences() = 0;            // 7
  // Reserved: 0.
  virtual int Reserved() = 0;                                   // 8
  // Null until the traffic downloads first ask for their counters.
  virtual ITransferStatistics* GetTransferStatistics() = 0;     // 9
  virtual int SetEnabled(bool enabled) = 0;                     // 10
  virtual bool IsEnabled() = 0;                                 // 11
  virtual int SetUpdateInterval(int seconds) = 0;               // 12
  virtual int GetUpdateInterval() = 0;                          // 13
  virtual int SetDataValidity(int seconds) = 0;                 // 14
  virtual int GetDataValidity() = 0;                            // 15
  virtual int SetDownloadRadius(int metres) = 0;                // 16
  virtual int GetDownloadRadius() = 0;                          // 17
};

}  // namespace tq7Api

// The shop's in-app notifications and the registration of the device's push
// token, reached through IServicesManager::GetFeature (20100720 and
// 20100721).
#pragma once
#include <stdint.h>

#include <ApiList.h>
#include <ApiString.h>
#include <ContentStoreApi.h>
#include <Coordinates.h>
#include <ProgressListener.h>

namespace tq7Api {
namespace WebLBS {

class INotification {
 public:
  virtual ~INotification() {}                                          // 0, 1
  virtual uint32_t GetType() const = 0;                                // 2
  // The address; with a valid position followed by "&x=<lat>&y=<lon>".
  virtual const IString& GetUrl(const ICoordinates* position) const = 0;  // 3
  virtual bool HasFlag(uint32_t mask) const = 0;                       // 4
};

typedef IList<INotification> INotificationList;

// Called on the engine thread.
class IObserver {
 public:
  virtual ~IObserver() {}                                                     // 0, 1
  // A command link was handled; its key/value pairs.
  virtual void OnOperation(const IParameters& parameters) = 0;                // 2
  virtual void OnNotificationsRetrieved(const INotificationList& list) = 0;  // 3
  virtual void OnNotificationsRetrieveError(int code) = 0;                    // 4
};

class IService {
 public:
  enum { kFeatureId = 20100720 };
  virtual ~IService() {}                                // 0, 1
  virtual IObserver* GetObserver() = 0;                 // 2
  virtual int SetObserver(IObserver* observer) = 0;     // 3
  // A "tq7://" command link with a "commands" key: true (the observer hears
  // of it); anything else false.
  virtual bool HandleUrl(const IString& url) = 0;       // 4
  // Every argument may be null. False when one runs, nobody is signed in,
  // there is no shop or the request was refused.
  virtual bool RetrieveNotifications(const uint32_t* pair, const ICoordinates* position,
                                     const ICoordinates* secondPosition) = 0;  // 5
  // True when a retrieval ran (it ends with -3).
  virtual bool CancelRetrieveNotifications() = 0;       // 6
};

class IPushNotificationService {
 public:
  enum { kFeatureId = 20100721 };
  virtual ~IPushNotificationService() {}  // 0, 1
  // Registers token for the signed-in account, trying again every 10 s
  // until the shop takes it; the listener hears the result. -15 empty token
  // or no listener; -1 the first request was refused.
  virtual int AsyncSetPushNotificationToken(const IString& token, IProgressListener* listener) = 0;  // 2
  // Ends the registration; its listener hears -3.
  virtual void Cancel() = 0;                                     // 3
  // The token registered last.
  virtual const IString& GetPushNotificationToken() = 0;         // 4
};

}  // namespace WebLBS
}  // namespace tq7Api

// The shop's in-app notifications (fetched for the signed-in account, with
// the command links their pages open) and the registration of the device's
// push token, retried every 10 s until the shop takes it. Both send through
// the connection pool under one owner id, so cancelling either's transfers
// ends the other's too. Their HTTP callbacks run on the pool's threads and
// hand every outcome to the engine thread by a one-shot call.
#pragma once
#include <deque>
#include <memory>

#include "Engine/Extras/ContentStoreItem.h"
#include "Platform/DString.h"
#include "Platform/Internet/BinMemOutputStream.h"
#include "Platform/Internet/HttpEngines/HttpEngineObserver.h"
#include "Platform/Internet/StructureDecoder.h"
#include "Platform/Periphery/ApiString.h"
#include "Platform/ThreadSync.h"
#include "Platform/TQ7MemMgr.h"
#include "Platform/TQ7Types.h"
#include "WebLBSApi.h"

class CContentManager;
class HTTPConnectionPool;

namespace weblbs {

enum : uint32 { kOwnerId = 0x40004 };

// What the two services ask of the engine.
class IHost {
 public:
  virtual ~IHost() {}
  // The content manager when it has been made (never made for the asking).
  virtual CContentManager* GetContentManager() = 0;
  // The secure base address of the shop; empty when there is none.
  virtual tq7PAString GetShopAddress() = 0;
  // The code text of the interface language ("eng-GBR-Latn-0"); empty: none.
  virtual tq7PAString GetLanguageCodeText() = 0;
};

class Notification : public tq7Alloc, public tq7Api::WebLBS::INotification {
 public:
  Notification() {}
  Notification(const Notification& other);
  Notification& operator=(const Notification& other);
  uint32_t GetType() const override { return m_type; }
  const tq7Api::IString& GetUrl(const tq7Api::ICoordinates* position) const override;
  bool HasFlag(uint32_t mask) const override { return (m_flags & mask) != 0; }

  void Set(uint32 type, const char* url, uint32 length, uint32 flags);
  // Copies a notification of another implementation through its getters.
  void CopyFrom(const tq7Api::WebLBS::INotification& other);

 private:
  uint32 m_type = 0;
  tq7ApiImpl::TStringImpl m_url;
  mutable tq7ApiImpl::TStringImpl m_positionedUrl;
  uint32 m_flags = 0;
};

class NotificationList : public tq7Alloc, public tq7Api::WebLBS::INotificationList {
 public:
  int Assign(const tq7Api::IList<tq7Api::WebLBS::INotification>& other) override;
  int Count() const override { return int(m_items.size()); }
  const tq7Api::WebLBS::INotification* GetAt(int index) const override;
  tq7Api::WebLBS::INotification* GetAt(int index) override;
  // -12 outside 0..Count()-1 (out untouched).
  int CopyAt(tq7Api::WebLBS::INotification& out, int index) override;
  void Clear() override { m_items.clear(); }
  // -12 outside 0..Count()-1.
  int Remove(int index) override;
  int Add(const tq7Api::WebLBS::INotification& item) override;
  tq7Api::WebLBS::INotification* AddNew() override;
  // -12 outside 0..Count().
  int Insert(const tq7Api::WebLBS::INotification& item, int index) override;
  void Release() override { delete this; }

 private:
  std::deque<Notification> m_items;
};

// The worker of the notifications service.
class ServicePrivateData : public HttpEngineObserver {
 public:
  struct NotificationsResponse {
    uint32 type = 0;
    LengthDelimitedString url;
    uint32 flags = 0;
    NotificationList* list = nullptr;
    void BindFields(AbstractStructureDecoder& d);
    void OnDecodeBegin(uint8& state);
    void OnDecodeEnd(uint8& state);
  };

  ServicePrivateData(IHost* host, HTTPConnectionPool* pool);
  ~ServicePrivateData() override;

  tq7Api::WebLBS::IObserver* GetObserver() { return m_pObserver; }
  int SetObserver(tq7Api::WebLBS::IObserver* observer) {
    m_pObserver = observer;
    return 0;
  }
  bool HandleUrl(const tq7Api::IString& url);
  bool RetrieveNotifications(const uint32* pair, const tq7Api::ICoordinates* position,
                             const tq7Api::ICoordinates* secondPosition);
  bool CancelRetrieveNotifications();
  // The parameters of the last command link.
  CContentStoreItem::CParameters& GetLinkParameters() { return m_linkParameters; }

  void HeaderRecieved(const HttpEngineHeader& header) override;
  int DataReceived(const void* data, uint32 size) override;
  void HttRequestCompleted(int result) override;

 private:
  void Deliver(int32 result);
  void DeliverOperation();

  IHost* m_pHost;
  HTTPConnectionPool* m_pPool;
  tq7Api::WebLBS::IObserver* m_pObserver = nullptr;
  NotificationList m_list;
  NotificationsResponse m_record;
  StructureDecoder<NotificationsResponse> m_decoder;
  tq7PCriticalSection m_lock;
  bool m_inProgress = false;
  int32 m_httpStatus = 0;
  CContentStoreItem::CParameters m_linkParameters;
};

class Service : public tq7Alloc, public tq7Api::WebLBS::IService {
 public:
  // pool null: the platform's.
  explicit Service(IHost* host, HTTPConnectionPool* pool = nullptr);
  ~Service() override;
  Service(const Service&) = delete;
  Service& operator=(const Service&) = delete;

  tq7Api::WebLBS::IObserver* GetObserver() override { return m_pData->GetObserver(); }
  int SetObserver(tq7Api::WebLBS::IObserver* observer) override { return m_pData->SetObserver(observer); }
  bool HandleUrl(const tq7Api::IString& url) override { return m_pData->HandleUrl(url); }
  bool RetrieveNotifications(const uint32_t* pair, const tq7Api::ICoordinates* position,
                             const tq7Api::ICoordinates* secondPosition) override {
    return m_pData->RetrieveNotifications(pair, position, secondPosition);
  }
  bool CancelRetrieveNotifications() override { return m_pData->CancelRetrieveNotifications(); }
  ServicePrivateData* GetData() { return m_pData; }

 private:
  ServicePrivateData* m_pData;
};

// The worker of the push registration. States: 0 idle, 1 request running,
// 2 retry scheduled.
class PushNotificationServicePrivate : public HttpEngineObserver {
 public:
  enum : int32 { kIdle = 0, kRunning = 1, kRetryScheduled = 2 };
  enum : uint32 { kRetrySeconds = 10 };
  struct PushNotificationResponse {
    uint32 result = 1;
    void BindFields(AbstractStructureDecoder& d);
    void OnDecodeBegin(uint8& state);
    void OnDecodeEnd(uint8&) {}
  };

  PushNotificationServicePrivate(IHost* host, HTTPConnectionPool* pool);
  ~PushNotificationServicePrivate() override;

  void HeaderRecieved(const HttpEngineHeader& header) override;
  int DataReceived(const void* data, uint32 size) override;
  void HttRequestCompleted(int result) override;
  virtual void SetRegisteredToken(const tq7Api::IString& token) { m_registeredToken.Assign(token); }
  virtual const tq7Api::IString& GetRegisteredToken() { return m_registeredToken; }

  int32 AsyncSetPushNotificationToken(const tq7Api::IString& token, tq7Api::IProgressListener* listener);
  void Cancel(bool abort);
  int32 GetState();

 private:
  int32 InitOperation(const tq7Api::IString& token, tq7Api::IProgressListener* listener);
  // The body from the registered token, the pending one and the session of
  // this moment.
  void BuildRequestBody();
  int32 MakeRequest();
  void OnError(int32 code);
  void OnSuccess();
  void RetryRequest(uint64 seconds);
  void Retry();

  IHost* m_pHost;
  HTTPConnectionPool* m_pPool;
  tq7PCriticalSection m_lock;
  int32 m_state = kIdle;
  PushNotificationResponse m_reply;
  StructureDecoder<PushNotificationResponse> m_decoder;
  int32 m_httpStatus = 0;
  std::shared_ptr<tq7PBinMemOutputStream> m_body;
  tq7Api::IProgressListener* m_pListener = nullptr;
  bool m_abort = false;
  tq7ApiImpl::TStringImpl m_registeredToken;
  tq7ApiImpl::TStringImpl m_pendingToken;
};

class PushNotificationService : public tq7Alloc, public tq7Api::WebLBS::IPushNotificationService {
 public:
  explicit PushNotificationService(IHost* host, HTTPConnectionPool* pool = nullptr);
  ~PushNotificationService() override;
  PushNotificationService(const PushNotificationService&) = delete;
  PushNotificationService& operator=(const PushNotificationService&) = delete;

  int AsyncSetPushNotificationToken(const tq7Api::IString& token, tq7Api::IProgressListener* listener) override {
    return m_pData->AsyncSetPushNotificationToken(token, listener);
  }
  void Cancel() override { m_pData->Cancel(true); }
  const tq7Api::IString& GetPushNotificationToken() override { return m_pData->GetRegisteredToken(); }
  PushNotificationServicePrivate* GetData() { return m_pData; }

 private:
  PushNotificationServicePrivate* m_pData;
};

}  // namespace weblbs

// The account login of the online shop: the session string every shop
// request carries, sign-in and account changes, the verification e-mail and
// e-mails sent through the shop service.
#pragma once
#include <LoginApi.h>

#include <memory>

#include "Platform/DString.h"
#include "Platform/Internet/BinMemOutputStream.h"
#include "Platform/Internet/HttpEngines/HttpEngineObserver.h"
#include "Platform/Internet/NotificationsManager.h"
#include "Platform/Internet/StructureDecoder.h"
#include "Platform/Periphery/ApiString.h"
#include "Platform/ThreadSync.h"
#include "Platform/TQ7MemMgr.h"
#include "Platform/TQ7Types.h"

class HTTPConnectionPool;

namespace login {

// The device and product facts of the requests. Each text stays valid until
// the next call of the same operation.
class ILoginParameters {
 public:
  virtual ~ILoginParameters() {}
  virtual const char* GetShopUrl() = 0;
  virtual const char* GetLanguageCodes() = 0;
  virtual const char* GetApplicationId() = 0;
  virtual const char* GetProductName() = 0;
  virtual const char* GetProductVersion() = 0;
  virtual const char* GetEngineVersion() = 0;
  virtual const char* GetSystemIdentifier() = 0;
  virtual const char* GetHostText1() = 0;
  virtual const char* GetHostText2() = 0;
  virtual const char* GetPlatformName() = 0;
  virtual void Release() = 0;
};

// What the service asks of its owner: signing out resets the content store.
class ILoginOwner {
 public:
  virtual ~ILoginOwner() {}
  virtual void RefreshContentStore() = 0;
};

// An account identifier or address as the log may show it: "null" when
// empty, an address as its first letter, "***" and the domain, anything else
// (a social account's identifier or token) as "(given)".
tq7PAString MaskedAccountText(const tq7Api::IString* text);

class CLoginService : public tq7Api::ILoginService, public HttpEngineObserver {
 public:
  enum : uint32 { kOwnerId = 0x40001 };
  enum { kStatusTexts = 9 };

  struct ResponseStruct {
    uint32 result = 1;
    uint32 status = 0;
    LengthDelimitedString session;
    uint32 fourth = 0;
    bool complete = false;
    void BindFields(AbstractStructureDecoder& d);
    void OnDecodeBegin(uint8& state);
    void OnDecodeEnd(uint8& state);
  };

  // parameters must not be null; owner and pool may be (the platform's pool
  // is taken then).
  CLoginService(ILoginOwner* owner, ILoginParameters* parameters, HTTPConnectionPool* pool = nullptr);
  ~CLoginService() override;

  int AsyncLogin(const tq7Api::IString* account, tq7Api::IProgressListener* listener, EAccountType type,
                 const tq7Api::IString* userName) override;
  int AsyncVerifyEmail(tq7Api::IProgressListener* listener) override;
  int AsyncChangeAccount(const tq7Api::IString& account, tq7Api::IProgressListener* listener, EAccountType type,
                         const tq7Api::IString* userName) override;
  int AsyncSendEmail(const tq7Api::IString& subject, const tq7Api::IString& body,
                     const tq7Api::IList<tq7Api::IString>& recipients, tq7Api::IProgressListener* listener,
                     const tq7Api::IList<tq7Api::IString>* copyRecipients) override;
  int Cancel(tq7Api::IProgressListener* listener) override;
  bool IsNotConfirmed(const tq7Api::IString& status) override;
  bool IsMailConfirmationNeeded(const tq7Api::IString& status) override;
  bool IsAccountCreated(const tq7Api::IString& status) override;
  bool IsLoggedIn() override { return !m_session.IsEmpty(); }
  void Logout() override;
  void SignOut() override { Logout(); }

  // The session of the signed-in account (engine thread).
  const tq7PAString& GetSessionString() const { return m_session; }

  void HeaderRecieved(const HttpEngineHeader& header) override;
  int DataReceived(const void* data, uint32 size) override;
  void HttRequestCompleted(int result) override;

  // The text an account type is sent as (empty: left out).
  static const char* AccountTypeText(int type);
  // At most 254 units, exactly one "@", and a "." two or more characters
  // after it that is not the last character.
  static bool IsValidEmail(const tq7Api::IString& address);

 private:
  // The shared checks of a start (address, when given, must be a valid
  // e-mail address); 0 when the operation starts with listener as its own.
  int32 CheckStart(tq7Api::IProgressListener* listener, const tq7Api::IString* address);
  static bool AllValid(const tq7Api::IList<tq7Api::IString>* addresses);
  int32 SendBody(const char* path, const std::shared_ptr<tq7PBinMemOutputStream>& body);
  void LogRequest(const char* operation, const tq7Api::IString* account, int type, const tq7Api::IString* userName);
  // Runs on the engine thread when the completion is delivered: the session
  // of a completed reply is taken, the service becomes idle.
  int Deliver(int code, tq7Api::IString* text);

  ResponseStruct m_reply;
  StructureDecoder<ResponseStruct> m_decoder;
  ILoginOwner* m_pOwner;
  ILoginParameters* m_pParameters;
  HTTPConnectionPool* m_pPool;
  tq7Api::IProgressListener* m_pListener = nullptr;
  tq7ApiImpl::TStringImpl m_statusTexts[kStatusTexts];
  bool m_requestActive = false;
  tq7PAString m_session;
  // The session of the completed reply, taken at delivery.
  tq7PAString m_pendingSession;
  bool m_sessionPending = false;
  tq7PCriticalSection m_lock;
};

}  // namespace login

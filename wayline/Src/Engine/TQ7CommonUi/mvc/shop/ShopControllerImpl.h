// The content shop's controller: the content screens by screen id, the
// user's account (anonymous, e-mail or social-network login, the stored
// login the host keeps, e-mail verification and change, logout and sign
// out), whether the shop is usable (logged in, network up, engine online)
// with the observers told when that changes, and the global busy indicator
// while an account operation runs. Everything runs on the engine's tick
// thread.
#pragma once
#include <CommonSettings.h>
#include <CommonUiListener.h>
#include <LoginApi.h>
#include <ProgressListener.h>

#include <vector>

#include "Engine/TQ7CommonUi/TQ7CommonUiNavigation.h"
#include "Engine/TQ7CommonUi/mvc/GenericButtons.h"
#include "Engine/TQ7CommonUi/mvc/dialog/GenericDialog.h"
#include "Engine/TQ7CommonUi/mvc/list/ShopController.h"
#include "Platform/Periphery/ApiString.h"
#include "Platform/TQ7MemMgr.h"

class CNavInstructionsRenderer;
namespace tq7CommonUi {
class CTQ7CommonUiNetworkProvider;
}

class ShopControllerImpl : public ShopController,
                           public ShopController::Observer,
                           public tq7Api::INetworkListener,
                           public tq7Api::ITQ7CommonUiOnlineStatusListener,
                           public tq7Alloc {
 public:
  enum { kIdle = 0, kRunning = 1, kFinished = 2 };
  // UI strings.
  enum : int32 {
    kTextOk = 178, kTextVerifyTitle = 623, kTextVerifyMessage = 624, kTextResend = 625, kTextChangeEmail = 626,
    kTextSignIn = 629, kTextCancel = 139, kTextQuerySettings = 641, kTextQueryList = 642, kTextAccountCreated = 696,
    kTextConfirmationNeeded = 809, kTextVerificationSent = 812, kTextAddressTaken = 814
  };

  class GenericProgressListener : public tq7Api::IProgressListener {
   public:
    explicit GenericProgressListener(ShopControllerImpl* owner) : m_owner(owner) {}
    void NotifyStart(bool) override { state = kRunning; }
    void NotifyProgress(int) override {}
    void NotifyStatusChanged() override {}
    int32 state = kIdle;
    bool silent = false;

   protected:
    ShopControllerImpl* m_owner;
  };
  class LoginProgressListener : public GenericProgressListener {
   public:
    using GenericProgressListener::GenericProgressListener;
    void NotifyComplete(int code, const tq7Api::IString* hint) override;
  };
  class SendVerificationEmailListener : public GenericProgressListener {
   public:
    using GenericProgressListener::GenericProgressListener;
    void NotifyComplete(int code, const tq7Api::IString* hint) override;
  };
  class ChangeEmailProgressListener : public GenericProgressListener {
   public:
    using GenericProgressListener::GenericProgressListener;
    void NotifyComplete(int code, const tq7Api::IString* hint) override;
  };
  // Told when the shop's catalogue request ended.
  class CatalogListener {
   public:
    virtual void onCatalogComplete(int32 code) = 0;
    virtual ~CatalogListener() {}
  };
  class ProgressListener : public GenericProgressListener {
   public:
    using GenericProgressListener::GenericProgressListener;
    void NotifyComplete(int code, const tq7Api::IString* hint) override;
    CatalogListener* catalogListener = nullptr;
  };

  // Asks whether to sign in.
  class LoginQueryDialog : public GenericDialogImpl {
   public:
    explicit LoginQueryDialog(bool listScreen);
    void didPushButton(int32 index) override;
  };
  // Asks the user to confirm the account's e-mail address.
  class VerifyEmailDialog : public GenericDialogImpl {
   public:
    explicit VerifyEmailDialog(const tq7Api::IString& address);
    void didPushButton(int32 index) override;
  };

  ShopControllerImpl();
  ~ShopControllerImpl() override;
  ShopControllerImpl(const ShopControllerImpl&) = delete;
  ShopControllerImpl& operator=(const ShopControllerImpl&) = delete;

  // The services the shop needs, in order; false (logged) at the first
  // missing one.
  bool initialize();
  // The shop controller when one exists as this class.
  static ShopControllerImpl* existingImpl();
  // The launcher's screens 0 to 4, 23 and 24 go to the shop's requestView
  // (the shop made on first use).
  static void RegisterScreens();

  // ShopController
  void requestView(int32 screen) override;
  bool isConnected() override { return m_connected; }
  bool ensureLoggedIn() override;
  bool showAccountProviders() override;
  bool IsLoggedIn() override { return m_loginService && m_loginService->IsLoggedIn(); }
  bool hasAccount() override;
  void getAccountName(tq7Api::IString& out) override { out.Assign(m_sCrtAccountName); }
  void signOut() override;
  void addObserver(ShopController::Observer* observer) override;
  void removeObserver(ShopController::Observer* observer) override;
  void logout() override;
  void getPreviousAccountName(tq7Api::IString& out) override { out.Assign(m_sPrevAccountName); }

  // ShopController::Observer: the observers' own change notice passed on.
  bool onShopContentChanged() override;
  // tq7Api::INetworkListener
  void OnConnectFinished(int32_t result, TNetworkType type, TProxyType proxyType, const tq7Api::IString* proxyHost,
                         int32_t proxyPort) override;
  void OnNetworkFailed(int32_t reason) override;
  void OnNetworkEvent(int32_t) override {}
  // tq7Api::ITQ7CommonUiOnlineStatusListener
  bool OnOnlineStatusChanged(bool online) override;

  // The account operations.
  void login(const tq7Api::IString& name, int32 type, bool silent);
  int32 readLoginFromWallet(tq7Api::IString& name);
  void saveLoginToWallet(const tq7Api::IString& name);
  void didTapResendEmail();
  void didTapChangeEmail(const tq7Api::IString& address);
  // The account screens' sign-in of a chosen account: the previous account
  // kept, the type and identifier taken, then login.
  void signInWith(const tq7Api::IString& name, const tq7Api::IString& id, int32 type);

  // tq7Api::TSocialNetworkType to the login service's account type.
  static int32 AccountTypeOf(int32 socialType);
  // An identifier or address as the log may show it: "null" when empty, an
  // address as its first letter, "***" and the domain, anything else as
  // "(given)".
  static tq7PAString Masked(const tq7Api::IString& text);
  // The UI string with its "%s" placeholders replaced by the texts in
  // order (a placeholder without a text becomes empty; nothing else is
  // read as a conversion).
  static tq7PWString FormatText(int32 stringId, const tq7Api::IString* first, const tq7Api::IString* second = nullptr);
  // A message dialog with the text (no title, style flag false).
  static void ShowMessage(const tq7PWString& text);
  static tq7PWString ErrorText(int32 code);

  // The account the shop signs in with (the account screens show it).
  const tq7ApiImpl::TStringImpl& currentName() const { return m_sCrtAccountName; }
  // Whether the device has a network (the online catalogue's reload asks).
  bool isNetworkUp() const { return m_networkUp; }
  // The host's UI listener through the top-level controller (null when
  // either is missing).
  static tq7Api::ITQ7CommonUIListener* UiListener();
  // The common UI's network provider the engine listens to (the common
  // settings' provider, which the host feeds), else the one the top-level
  // controller's services hold.
  static tq7CommonUi::CTQ7CommonUiNetworkProvider* NetworkProvider();

 private:
  void setFlags(bool notify);
  void startAutomaticLogin();
  void notifyConnected();
  void notifyDisconnected();
  void showBusy();
  void hideBusy();
  void refreshProviders();

  LoginProgressListener loginListener{this};
  SendVerificationEmailListener verificationEmailListener{this};
  ChangeEmailProgressListener changeEmailListener{this};
  ProgressListener catalogueListener{this};
  tq7ApiImpl::TStringImpl m_sCrtAccountName;
  int32 m_nCrtAccountType = -1;
  tq7ApiImpl::TStringImpl m_sCrtAccountId;
  tq7ApiImpl::TStringImpl m_sPrevAccountName;
  int32 m_nPrevAccountType = -1;
  bool m_bListScreenRequested = false;
  tq7Api::ILoginService* m_loginService = nullptr;
  BusyIndicatorController* m_busyIndicator = nullptr;
  std::vector<ShopController::Observer*> m_observers;
  bool m_connected = false;
  bool m_loggedIn = false;
  bool m_networkUp = false;
  bool m_online = false;
  // Where the controller registered (unregistered there at destruction).
  CNavInstructionsRenderer* m_controller = nullptr;
  tq7CommonUi::CTQ7CommonUiNetworkProvider* m_provider = nullptr;
};

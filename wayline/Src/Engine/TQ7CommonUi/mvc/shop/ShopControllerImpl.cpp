/*
 * Keeps the one shop object, decides whether the shop is usable and runs the account operations on
 * the login service. Network and engine callbacks update the usability flags and start a silent
 * login when both are up. Login, change of account and address verification are asynchronous: each
 * has its own listener, whose NotifyComplete hides the busy indicator and carries on from the
 * result. The current account is noted when a request is accepted, with the previous one kept so
 * that a refused change can be undone. The UI listener holds the account between sessions of the
 * shop.
 */
#include "Engine/TQ7CommonUi/mvc/shop/ShopControllerImpl.h"
#include "Engine/TQ7CommonUi/mvc/settings/SettingsScreen.h"

#include <algorithm>

#include <ServicesManager.h>

#include "Engine/ApiImpl/ServicesManagerImpl.h"
#include "Engine/Extras/ContentManager.h"
#include "Engine/Graphics/NavInstructions/NavInstructionsRenderer.h"
#include "Engine/Managers/Engine.h"
#include "Engine/TQ7CommonUi/ExtrasDownloadManager.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiNetworkProvider.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiOwnedServices.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiShared.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiUtil.h"
#include "Engine/TQ7CommonUi/mvc/dialog/Dialogs.h"
#include "Engine/TQ7CommonUi/mvc/list/GenericControllerImpl.h"
#include "Engine/TQ7CommonUi/mvc/cars/model/CarsModelImpl.h"
#include "Engine/TQ7CommonUi/mvc/colorschemes/model/ColorSchemesModelImpl.h"
#include "Engine/TQ7CommonUi/mvc/maps/model/MapsModelImpl.h"
#include "Engine/TQ7CommonUi/mvc/voices/model/VoicesModelImpl.h"
#include "Engine/TQ7CommonUi/mvc/shop/AccountScreens.h"
#include "Engine/TQ7CommonUi/mvc/shop/OnlineCatalog.h"
#include "Engine/TQ7CommonUi/mvc/ControllerLauncher.h"
#include "Platform/Logger.h"
#include "Platform/Startup/StaticData.h"

namespace {

// Made by getInstance and deleted by releaseInstance; the other lookups return it without creating
// it.
ShopControllerImpl* g_shop = nullptr;

tq7CommonUi::CTQ7CommonUiOwnedServices* OwnedServices() {
  CNavInstructionsRenderer* c = CNavInstructionsRenderer::HasInstance() ? CNavInstructionsRenderer::GetInstance() : nullptr;
  return tq7CommonUi::CTQ7CommonUiOwnedServices::Of(c);
}

// The text for a log line.
tq7PAString Narrow(const tq7Api::IString& s) {
  tq7PWString w;
  w.Append(s.GetBuffer());
  return tq7PAString(w);
}

bool IsEmpty(const tq7Api::IString& s) { return s.GetLength() == 0; }

// Counts as offline while the engine does not exist.
bool EngineOnline() {
  CEngine* engine = CStaticData::Exists() ? CStaticData::GetEngine() : nullptr;
  return engine && engine->IsOffboardConnected();
}

}  // namespace

// ---- the singleton ----

ShopController* ShopController::getInstance() {
  if (g_shop) return g_shop;
  // Assigned before initialize, so that existing() already finds the shop during the callbacks and
  // the automatic login that initialize can set off. On failure it is null again, and the next
  // call makes a fresh attempt.
  g_shop = new ShopControllerImpl();
  if (!g_shop->initialize()) {
    delete g_shop;
    g_shop = nullptr;
    return nullptr;
  }
  // Released with the controller's services, before the network provider
  // it listens to goes.
  tq7CommonUi::CTQ7CommonUiOwnedServices::AddReleaseHook(&ShopController::releaseInstance);
  return g_shop;
}

ShopController* ShopController::existing() { return g_shop; }

namespace {

// A shop screen opened by the launcher: the shop made on first use, then
// its requestView; 0 without a shop.
int32 OpenShopScreen(int32 screen) {
  ShopController* shop = ShopController::getInstance();
  if (!shop) return 0;
  shop->requestView(screen);
  return 1;
}

}  // namespace

void ShopControllerImpl::RegisterScreens() {
  mvc::ControllerLauncher& launcher = mvc::ControllerLauncher::Instance();
  // One maker serves all these numbers, since it passes the number on to requestView, which tells
  // the screens apart.
  for (int32 screen : {0, 1, 2, 3, 4, 23, 24}) launcher.SetScreenMaker(screen, &OpenShopScreen);
}

ShopControllerImpl* ShopControllerImpl::existingImpl() { return g_shop; }

void ShopController::releaseInstance() {
  ShopControllerImpl* shop = g_shop;
  // Cleared before the delete, so that a lookup made during destruction finds no shop. Without a
  // shop the delete of null does nothing.
  g_shop = nullptr;
  delete shop;
}

// ---- construction ----

ShopControllerImpl::ShopControllerImpl() {}

ShopControllerImpl::~ShopControllerImpl() {
  // Null when initialize stopped before it registered with the provider.
  if (m_provider) m_provider->RemoveListener(this);
  // The renderer may be gone or replaced by now, so the stored pointer is compared with the
  // current instance before it is used.
  if (m_controller && CNavInstructionsRenderer::HasInstance() && CNavInstructionsRenderer::GetInstance() == m_controller)
    m_controller->RemoveOnlineStatusListener(this);
  // The listeners are members of this object; a request still pending would otherwise report to
  // freed memory.
  if (m_loginService) {
    m_loginService->Cancel(&loginListener);
    m_loginService->Cancel(&changeEmailListener);
    m_loginService->Cancel(&verificationEmailListener);
  }
  catalogueListener.catalogListener = nullptr;
  BusyIndicatorController::release(m_busyIndicator);
  m_busyIndicator = nullptr;
}

// All steps that can fail come before the two listener registrations, so an early return leaves
// nothing registered. A busy indicator made by then is released by the destructor.
bool ShopControllerImpl::initialize() {
  TQ7_LOG(TQ7_LOG_DEBUG, "[SHOP] initialize");
  tq7Api::IServicesManager* services = tq7Api::IServicesManager::ServicesManager(true);
  if (!services) {
    TQ7_LOG(TQ7_LOG_ERROR, "[SHOP] initialize failed: ServicesManager is null.");
    return false;
  }
  CContentManager* content = static_cast<tq7Api::CServicesManager*>(services)->GetContentManager(false);
  if (!content) {
    TQ7_LOG(TQ7_LOG_ERROR, "[SHOP] initialize failed: ContentManager is null.");
    return false;
  }
  m_loginService = content->GetLoginService();
  if (!m_loginService) {
    TQ7_LOG(TQ7_LOG_ERROR, "[SHOP] initialize failed: LoginService is null.");
    return false;
  }
  m_busyIndicator = createBusyIndicatorController(nullptr);
  if (!m_busyIndicator) {
    TQ7_LOG(TQ7_LOG_ERROR, "[SHOP] initialize failed: BusyIndicatorController is null.");
    return false;
  }
  m_busyIndicator->setDelay(0);
  CNavInstructionsRenderer* controller =
      CNavInstructionsRenderer::HasInstance() ? CNavInstructionsRenderer::GetInstance() : nullptr;
  if (!controller) {
    TQ7_LOG(TQ7_LOG_ERROR, "[SHOP] initialize failed: CNavInstructionsRenderer is null.");
    return false;
  }
  tq7CommonUi::CTQ7CommonUiNetworkProvider* provider = NetworkProvider();
  if (!provider) {
    TQ7_LOG(TQ7_LOG_ERROR, "[SHOP] initialize failed: CTQ7CommonUiNetworkProvider is null.");
    return false;
  }
  m_provider = provider;
  m_provider->AddListener(this);
  m_controller = controller;
  m_controller->AddOnlineStatusListener(this);
  // The callbacks report changes, so the state at the start has to be read here once; the silent
  // login begins at once if both sides are already up.
  m_networkUp = provider->IsConnected();
  m_online = EngineOnline();
  setFlags(true);
  if (m_networkUp && m_online) startAutomaticLogin();
  return true;
}

// ---- usability ----

void ShopControllerImpl::setFlags(bool notify) {
  // Usable means logged in, network up and engine online together, and observers hear of changes
  // in that result alone. If the engine goes offline while all three hold, they get one
  // onShopDisconnected; a network failure after that changes nothing and stays quiet.
  const bool was = m_connected;
  m_connected = m_loggedIn && m_networkUp && m_online;
  if (!notify || was == m_connected) return;
  if (m_connected)
    notifyConnected();
  else
    notifyDisconnected();
}

void ShopControllerImpl::notifyConnected() {
  // Works on a copy because observers may add or remove themselves while being told. The search in
  // the live list skips one that was removed during the round, whose pointer may no longer be
  // valid.
  const std::vector<ShopController::Observer*> observers = m_observers;
  for (ShopController::Observer* o : observers)
    if (std::find(m_observers.begin(), m_observers.end(), o) != m_observers.end()) o->onShopConnected();
}

// Over a copy as well: a list model that reloads may leave the observers
// while it is told, which on the live array skipped the next one.
void ShopControllerImpl::notifyDisconnected() {
  const std::vector<ShopController::Observer*> observers = m_observers;
  for (ShopController::Observer* o : observers)
    if (std::find(m_observers.begin(), m_observers.end(), o) != m_observers.end()) o->onShopDisconnected();
}

bool ShopControllerImpl::onShopContentChanged() {
  // An observer that returns false is dropped. The index stays put after an erase because the next
  // one moves into its place: with A, B, C and B dropped, C is now at 1 and is asked next.
  for (size_t i = 0; i < m_observers.size();) {
    if (m_observers[i]->onShopContentChanged())
      ++i;
    else
      m_observers.erase(m_observers.begin() + long(i));
  }
  return true;
}

// Silent, so neither the indicator nor an error message appears. If no account is stored the name
// is empty, and login sends a request without an account.
void ShopControllerImpl::startAutomaticLogin() {
  tq7ApiImpl::TStringImpl name;
  const int32 type = readLoginFromWallet(name);
  m_sCrtAccountName.Assign(name);
  login(name, type, true);
}

void ShopControllerImpl::OnConnectFinished(int32_t result, TNetworkType, TProxyType, const tq7Api::IString*,
                                           int32_t) {
  m_networkUp = result == 0;
  setFlags(true);
  // Network and engine can come up in either order; whichever is second finds both flags set and
  // starts the login. OnOnlineStatusChanged makes the same test.
  if (!m_loggedIn && m_networkUp && m_online) startAutomaticLogin();
}

void ShopControllerImpl::OnNetworkFailed(int32_t) {
  m_networkUp = false;
  // A lost network ends usability but leaves m_loggedIn as it was, so the shop is usable again
  // without a new login once the network returns.
  setFlags(true);
}

bool ShopControllerImpl::OnOnlineStatusChanged(bool online) {
  // Stored before the flags are worked out, so observers are told by the new state and the login
  // test below sees it.
  m_online = online;
  setFlags(true);
  if (!m_loggedIn && m_networkUp && m_online) startAutomaticLogin();
  return true;
}

void ShopControllerImpl::addObserver(ShopController::Observer* observer) {
  if (!observer) return;
  // A second registration is ignored, so an observer is told once per change and one removal is
  // enough.
  if (std::find(m_observers.begin(), m_observers.end(), observer) != m_observers.end()) return;
  m_observers.push_back(observer);
}

void ShopControllerImpl::removeObserver(ShopController::Observer* observer) {
  auto it = std::find(m_observers.begin(), m_observers.end(), observer);
  if (it != m_observers.end()) m_observers.erase(it);
}

// A login without an account leaves the name empty and therefore does not count as having an
// account.
bool ShopControllerImpl::hasAccount() {
  if (!IsLoggedIn()) return false;
  tq7ApiImpl::TStringImpl name;
  getAccountName(name);
  return !IsEmpty(name);
}

// ---- the screens ----

void ShopControllerImpl::requestView(int32 screen) {
  TQ7_LOG(TQ7_LOG_DEBUG, "[SHOP] requestView: %d", screen);
  // Remembered beyond this call: ensureLoggedIn passes it to the login dialog to choose its
  // message.
  m_bListScreenRequested = screen == kMaps || screen == kVoices || screen == kCarModels || screen == kColorSchemes;
  if (screen == kCatalogue) {
    OnlineCatalogViewController::open(&catalogueListener);
  } else if (m_bListScreenRequested) {
    mvc::Displayable* list = nullptr;
    if (screen == kMaps)
      list = mvc::MapsViewController::instance();
    else if (screen == kVoices)
      list = mvc::VoicesControllerImpl::instance();
    else if (screen == kCarModels)
      list = mvc::CarsControllerImpl::instance();
    else
      list = mvc::ColorSchemesControllerImpl::instance();
    // The list belongs to the settings screen when one is open.
    if (list)
      if (mvc::SettingsControllerImpl* settings = mvc::SettingsControllerImpl::instance()) list->setParent(settings);
  }
  // The running login may have started silently; now that a screen was asked for, the indicator is
  // shown and no second login is sent.
  if (loginListener.state == kRunning) {
    showBusy();
    return;
  }
  if (IsLoggedIn() || !m_online) return;
  tq7ApiImpl::TStringImpl none;
  // An empty name with type -1 asks for a login without an account. It is not silent, so a failure
  // is shown to the user.
  login(none, -1, false);
}

void ShopControllerImpl::showBusy() {
  if (m_busyIndicator) m_busyIndicator->show();
}

void ShopControllerImpl::hideBusy() {
  if (m_busyIndicator) m_busyIndicator->hide();
}

void ShopControllerImpl::refreshProviders() { AccountsProvidersController::refreshOpen(); }

// ---- texts ----

int32 ShopControllerImpl::AccountTypeOf(int32 socialType) {
  // Indexed by the type plus one, so that -1 fits: -1 gives index 0 and EAccountNull, 3 gives
  // index 4 and EAccountEmail. Types outside -1 to 3 give -1.
  static const int32 kTypes[5] = {tq7Api::ILoginService::EAccountNull, tq7Api::ILoginService::EAccountFacebook,
                                  tq7Api::ILoginService::EAccountTwitter, tq7Api::ILoginService::EAccountZembraPlus,
                                  tq7Api::ILoginService::EAccountEmail};
  const int32 index = socialType + 1;
  return index >= 0 && index < 5 ? kTypes[index] : -1;
}

tq7PAString ShopControllerImpl::Masked(const tq7Api::IString& text) { return login::MaskedAccountText(&text); }

tq7PWString ShopControllerImpl::FormatText(int32 stringId, const tq7Api::IString* first, const tq7Api::IString* second) {
  const tq7PWString format = GetLocalizedString(stringId);
  const wchar* f = format.GetString() ? format.GetString() : u"";
  const tq7Api::IString* args[2] = {first, second};
  int32 next = 0;
  std::u16string out;
  // Each "%s" takes the next argument in order, so "%s, %s" with A and B gives "A, B". A null
  // argument or a third "%s" leaves nothing in its place, and a "%" not followed by "s" is copied
  // as it is.
  for (const wchar* p = f; *p; ++p) {
    if (p[0] == u'%' && p[1] == u's') {
      const tq7Api::IString* a = next < 2 ? args[next] : nullptr;
      ++next;
      if (a) out.append(a->GetBuffer(), size_t(a->GetLength()));
      ++p;
    } else {
      out += *p;
    }
  }
  return tq7PWString(out.c_str());
}

tq7PWString ShopControllerImpl::ErrorText(int32 code) {
  if (code == 0) return GetLocalizedString(kTextOk);
  return GetLocalizedString(CTQ7CommonUiUtil::Get()->GetErrorStringId(code));
}

void ShopControllerImpl::ShowMessage(const tq7PWString& text) { MessageDialog::show(nullptr, text.GetString(), false); }

tq7CommonUi::CTQ7CommonUiNetworkProvider* ShopControllerImpl::NetworkProvider() {
  tq7Api::IServicesManager* services = tq7Api::IServicesManager::ServicesManager(false);
  tq7Api::ICommonSettings* settings = services ? services->GetCommonSettings() : nullptr;
  // The provider in the common settings comes first, but the host may have set one of another
  // class; the cast then gives null and the renderer's own provider is used.
  if (settings)
    if (auto* p = dynamic_cast<tq7CommonUi::CTQ7CommonUiNetworkProvider*>(settings->GetNetworkProvider())) return p;
  tq7CommonUi::CTQ7CommonUiOwnedServices* owned = OwnedServices();
  return owned ? owned->GetNetworkProvider() : nullptr;
}

tq7Api::ITQ7CommonUIListener* ShopControllerImpl::UiListener() {
  // Asked for anew at each use, because the renderer can come and go; callers must handle null.
  return CNavInstructionsRenderer::HasInstance() ? CNavInstructionsRenderer::GetInstance()->GetUiListener() : nullptr;
}

// ---- the account operations ----

void ShopControllerImpl::login(const tq7Api::IString& nameIn, int32 type, bool silent) {
  // The name may be one of the fields changed below.
  const tq7ApiImpl::TStringImpl name(nameIn.GetBuffer());
  TQ7_LOG(TQ7_LOG_DEBUG, "[SHOP] login - Account: %s, Account Type: %d", Masked(name).GetString(), type);
  // One login at a time, because the account fields describe a single request and a second one
  // would overwrite them before the answer arrives.
  if (loginListener.state == kRunning || changeEmailListener.state == kRunning) {
    TQ7_LOG(TQ7_LOG_ERROR, "[SHOP] login failed: operation in progress.");
    return;
  }
  if (!m_loginService) return;
  const tq7Api::ILoginService::EAccountType accountType = tq7Api::ILoginService::EAccountType(AccountTypeOf(type));
  // With a session open, the account is changed instead of logged in anew, and the answer goes to
  // the change-e-mail listener.
  if (IsLoggedIn()) {
    TQ7_LOG(TQ7_LOG_DEBUG, "[SHOP] AsyncChangeAccount - Account: %s, m_sCrtAccountId: %s, Account Type: %d",
            Masked(name).GetString(), Masked(m_sCrtAccountId).GetString(), type);
    // An e-mail account is identified by its address, the other types by the id the host supplied;
    // the name travels along separately.
    const tq7Api::IString& account = type == 3 ? static_cast<const tq7Api::IString&>(name) : m_sCrtAccountId;
    const int code = m_loginService->AsyncChangeAccount(account, &changeEmailListener, accountType, &name);
    if (code == 0) {
      m_sCrtAccountName.Assign(name);
      m_nCrtAccountType = type;
      if (!silent) showBusy();
    } else {
      TQ7_LOG(TQ7_LOG_ERROR, "[SHOP - AsyncChangeAccount] login failed: %d, %s", code,
              tq7PAString(ErrorText(code)).GetString());
      if (!silent) ShowMessage(ErrorText(code));
    }
    return;
  }
  // Kept in the listener because the answer arrives after this call has returned.
  loginListener.silent = silent;
  tq7ApiImpl::TStringImpl account;
  // Finds what identifies the account. E-mail uses the name itself; other types use the current
  // id, or the host's current account if no id is known. With an empty name nothing is filled in,
  // and the request below goes out without an account.
  if (!IsEmpty(name)) {
    if (type == 3) {
      account.Assign(name);
    } else if (!IsEmpty(m_sCrtAccountId)) {
      account.Assign(m_sCrtAccountId);
    } else if (tq7Api::ITQ7CommonUIListener* ui = UiListener()) {
      int32_t hostType = -1;
      tq7ApiImpl::TStringImpl hostName, hostId;
      ui->GetCurrentUserAccount(hostType, hostName, hostId);
      account.Assign(hostId);
      m_sPrevAccountName.Assign(m_sCrtAccountName);
      m_nPrevAccountType = m_nCrtAccountType;
      m_sCrtAccountId.Assign(hostId);
      m_nCrtAccountType = hostType;
    }
  }
  TQ7_LOG(TQ7_LOG_DEBUG, "[SHOP] AsyncLogin - Account: %s, Account Type: %d", Masked(account).GetString(), type);
  int code;
  if (IsEmpty(account))
    code = m_loginService->AsyncLogin(nullptr, &loginListener, tq7Api::ILoginService::EAccountNull, nullptr);
  else
    code = m_loginService->AsyncLogin(&account, &loginListener, accountType, &name);
  // The fields change when the service has accepted the request: the old account moves to the
  // previous fields before the new one is written. A refused request leaves the state as it was,
  // so the user can try again at once.
  if (code == 0) {
    loginListener.state = kRunning;
    m_sPrevAccountName.Assign(m_sCrtAccountName);
    m_nPrevAccountType = m_nCrtAccountType;
    m_sCrtAccountName.Assign(name);
    m_nCrtAccountType = type;
    if (!silent) showBusy();
  } else {
    TQ7_LOG(TQ7_LOG_ERROR, "[SHOP - AsyncLogin] login failed: %d, %s", code, tq7PAString(ErrorText(code)).GetString());
    if (!silent) ShowMessage(ErrorText(code));
  }
}

// Ends a login started by login(). The hint matters on success alone, and its three questions are
// independent, so one answer can bring up several messages.
void ShopControllerImpl::LoginProgressListener::NotifyComplete(int code, const tq7Api::IString* hint) {
  ShopControllerImpl* s = m_owner;
  TQ7_LOG(TQ7_LOG_DEBUG, "[SHOP] LoginProgressListener::NotifyComplete: %d, %s", code,
          tq7PAString(ErrorText(code)).GetString());
  TQ7_LOG(TQ7_LOG_DEBUG, "[SHOP] hint: %s", hint ? Narrow(*hint).GetString() : "NULL");
  // Marked finished before the observers are told, so that one of them calling login is not turned
  // away by the running check.
  state = kFinished;
  s->hideBusy();
  s->m_loggedIn = code == 0;
  // Observers learn of the result before any message appears; a failed login counts as logged out.
  s->setFlags(true);
  tq7Api::ITQ7CommonUIListener* ui = UiListener();
  if (ui) ui->OnShopConnectionStatusChanged(code == 0);
  if (code != 0) {
    // The automatic login fails without a message, while one the user asked for shows the reason.
    if (!silent) ShowMessage(ErrorText(code));
    return;
  }
  // A silent login used the account read from the host, so there is nothing new to write back.
  if (!silent) s->saveLoginToWallet(s->m_sCrtAccountName);
  if (tq7CommonUi::CTQ7CommonUiOwnedServices* owned = OwnedServices())
    if (owned->GetOnlineHelper()) owned->GetOnlineHelper()->RetrieveNotifications();
  if (hint && s->m_loginService) {
    if (s->m_loginService->IsNotConfirmed(*hint)) mvc::ControllerLauncher::Instance().Launch(new VerifyEmailDialog(s->m_sCrtAccountName));
    // Shown just when the account before this login was an e-mail one.
    if (s->m_loginService->IsMailConfirmationNeeded(*hint) && s->m_nPrevAccountType == 3)
      ShowMessage(FormatText(kTextConfirmationNeeded, &s->m_sCrtAccountName));
    if (s->m_loginService->IsAccountCreated(*hint)) ShowMessage(FormatText(kTextAccountCreated, &s->m_sCrtAccountName));
  }
  if (s->m_nCrtAccountType == 3) {
    // Keeps the address as the stored e-mail account too, so the providers screen shows it on its
    // e-mail row after the refresh.
    if (ui) ui->SetUserAccount(3, s->m_sCrtAccountName, tq7ApiImpl::TStringImpl());
    s->refreshProviders();
  }
}

int32 ShopControllerImpl::readLoginFromWallet(tq7Api::IString& name) {
  int32_t type = -1;
  tq7ApiImpl::TStringImpl id;
  // Emptied first, so that without a UI listener the caller gets an empty name and not its old
  // content.
  name.Assign(tq7ApiImpl::TStringImpl());
  if (tq7Api::ITQ7CommonUIListener* ui = UiListener()) {
    ui->GetCurrentUserAccount(type, name, id);
    // A name without a type is taken as an e-mail account: type -1 becomes 3 and is written back
    // to the host, so the next read finds it complete.
    if (!IsEmpty(name) && type == -1) {
      TQ7_LOG(TQ7_LOG_DEBUG, "ShopControllerImpl::readLoginFromWallet(): set current account as email account");
      type = 3;
      ui->SetCurrentUserAccount(type, name, id);
      ui->SetUserAccount(type, name, id);
    }
    // The current type and id are taken over here, but not the name, which the callers assign
    // themselves.
    m_nCrtAccountType = type;
    m_sCrtAccountId.Assign(id);
  }
  TQ7_LOG(TQ7_LOG_DEBUG, "ShopControllerImpl::readLoginFromWallet(): userName = %s, accountId = %s, accountType = %d",
          Masked(name).GetString(), Masked(id).GetString(), type);
  return type;
}

void ShopControllerImpl::saveLoginToWallet(const tq7Api::IString& name) {
  TQ7_LOG(TQ7_LOG_DEBUG, "ShopControllerImpl::saveLoginToWallet(): userName = %s, m_sCrtAccountId = %s, m_nCrtAccountType = %d",
          Masked(name).GetString(), Masked(m_sCrtAccountId).GetString(), m_nCrtAccountType);
  // Type and id come from the members, so callers must set those before saving; only the name is
  // passed in.
  if (tq7Api::ITQ7CommonUIListener* ui = UiListener()) ui->SetCurrentUserAccount(m_nCrtAccountType, name, m_sCrtAccountId);
  // The check marks on the providers screen depend on the host's current account, which has just
  // changed.
  refreshProviders();
}

void ShopControllerImpl::didTapResendEmail() {
  TQ7_LOG(TQ7_LOG_DEBUG, "[SHOP] didTapResendEmail");
  if (verificationEmailListener.state == kRunning) {
    TQ7_LOG(TQ7_LOG_DEBUG, "[SHOP] didTapResendEmail failed: operation in progress.");
    return;
  }
  // Null before initialize has obtained the service; the request is then dropped without a
  // message.
  if (!m_loginService) return;
  const int code = m_loginService->AsyncVerifyEmail(&verificationEmailListener);
  if (code == 0) {
    showBusy();
  } else {
    TQ7_LOG(TQ7_LOG_ERROR, "[SHOP] didTapResendEmail failed: %d, %s", code, tq7PAString(ErrorText(code)).GetString());
    ShowMessage(ErrorText(code));
  }
}

void ShopControllerImpl::SendVerificationEmailListener::NotifyComplete(int code, const tq7Api::IString*) {
  ShopControllerImpl* s = m_owner;
  TQ7_LOG(TQ7_LOG_DEBUG, "[SHOP] SendVerificationEmailListener::NotifyComplete: %d, %s", code,
          tq7PAString(ErrorText(code)).GetString());
  state = kFinished;
  s->hideBusy();
  // The confirmation names the address it went to, so it is shown for e-mail accounts alone; other
  // types end quietly.
  if (code != 0)
    ShowMessage(ErrorText(code));
  else if (s->m_nCrtAccountType == 3)
    ShowMessage(FormatText(kTextVerificationSent, &s->m_sCrtAccountName));
}

void ShopControllerImpl::didTapChangeEmail(const tq7Api::IString& addressIn) {
  // A copy, since the argument may refer to a string that changes before the call is done.
  const tq7ApiImpl::TStringImpl address(addressIn.GetBuffer());
  TQ7_LOG(TQ7_LOG_DEBUG, "[SHOP] didTapChangeEmail: %s (old: %s)", Masked(address).GetString(),
          Masked(m_sCrtAccountName).GetString());
  if (changeEmailListener.state == kRunning) {
    TQ7_LOG(TQ7_LOG_DEBUG, "[SHOP] didTapChangeEmail failed: operation in progress.");
    return;
  }
  if (!m_loginService) return;
  const int code =
      m_loginService->AsyncChangeAccount(address, &changeEmailListener, tq7Api::ILoginService::EAccountEmail, &address);
  if (code == 0) {
    showBusy();
    // The old account is moved aside before the new address overwrites it, because NotifyComplete
    // needs it to restore the account or to name it in a message.
    m_sPrevAccountName.Assign(m_sCrtAccountName);
    m_nPrevAccountType = m_nCrtAccountType;
    m_sCrtAccountName.Assign(address);
    m_nCrtAccountType = 3;
  } else {
    TQ7_LOG(TQ7_LOG_ERROR, "[SHOP] didTapChangeEmail failed: %d, %s", code, tq7PAString(ErrorText(code)).GetString());
    ShowMessage(ErrorText(code));
  }
}

// Serves both didTapChangeEmail and the branch of login() that changes the account of an open
// session.
void ShopControllerImpl::ChangeEmailProgressListener::NotifyComplete(int code, const tq7Api::IString* hint) {
  ShopControllerImpl* s = m_owner;
  TQ7_LOG(TQ7_LOG_DEBUG, "[SHOP] ChangeEmailProgressListener::NotifyComplete: %d, %s", code,
          tq7PAString(ErrorText(code)).GetString());
  TQ7_LOG(TQ7_LOG_DEBUG, "[SHOP] hint: %s", hint ? Narrow(*hint).GetString() : "NULL");
  TQ7_LOG(TQ7_LOG_DEBUG,
          "[SHOP] ChangeEmailProgressListener::NotifyComplete: Previous account: %s, Previous account type: %d, "
          "Current account: %s, Current account type: %d",
          Masked(s->m_sPrevAccountName).GetString(), s->m_nPrevAccountType, Masked(s->m_sCrtAccountName).GetString(),
          s->m_nCrtAccountType);
  state = kFinished;
  s->hideBusy();
  if (code != 0) {
    // Code -28 gets a text that names the old and the new address, which makes sense only if the
    // old account was an e-mail one.
    if (code == -28 && s->m_nPrevAccountType == 3)
      ShowMessage(FormatText(kTextAddressTaken, &s->m_sPrevAccountName, &s->m_sCrtAccountName));
    else
      ShowMessage(ErrorText(code));
    // The service refused the change, so name and type go back to the previous account. This
    // follows the message, which still needs the refused address.
    s->m_sCrtAccountName.Assign(s->m_sPrevAccountName);
    s->m_nCrtAccountType = s->m_nPrevAccountType;
  } else {
    // Written to the host after success alone, so a refused address never becomes the stored
    // current account from here.
    s->saveLoginToWallet(s->m_sCrtAccountName);
    if (hint && s->m_loginService) {
      if (s->m_loginService->IsNotConfirmed(*hint))
        mvc::ControllerLauncher::Instance().Launch(new VerifyEmailDialog(s->m_sCrtAccountName));
      if (s->m_loginService->IsMailConfirmationNeeded(*hint))
        ShowMessage(FormatText(kTextConfirmationNeeded, &s->m_sPrevAccountName));
      if (s->m_loginService->IsAccountCreated(*hint))
        ShowMessage(FormatText(kTextAccountCreated, &s->m_sCrtAccountName));
    }
    if (s->m_nCrtAccountType == 3) {
      if (tq7Api::ITQ7CommonUIListener* ui = UiListener())
        ui->SetUserAccount(3, s->m_sCrtAccountName, tq7ApiImpl::TStringImpl());
      s->refreshProviders();
    }
  }
  // Cleared last, after the restore and the messages that read these fields.
  s->m_sPrevAccountName.Assign(tq7ApiImpl::TStringImpl());
  s->m_nPrevAccountType = -1;
}

void ShopControllerImpl::ProgressListener::NotifyComplete(int code, const tq7Api::IString*) {
  // Finished before the model is told, so that a refresh it makes in reply is not refused as still
  // running.
  state = kFinished;
  m_owner->hideBusy();
  // Null once the catalogue model is destroyed, so a late answer just hides the indicator.
  if (catalogListener) catalogListener->onCatalogComplete(code);
}

void ShopControllerImpl::logout() {
  TQ7_LOG(TQ7_LOG_DEBUG, "[SHOP] logout");
  m_sPrevAccountName.Assign(tq7ApiImpl::TStringImpl());
  m_sCrtAccountName.Assign(tq7ApiImpl::TStringImpl());
  m_nPrevAccountType = -1;
  m_nCrtAccountType = -1;
  // Saving the emptied name with type -1 clears the host's current account name, so the next
  // automatic login does not pick it up.
  saveLoginToWallet(m_sCrtAccountName);
  if (m_loginService) {
    m_loginService->Logout();
    if (m_loginService->IsLoggedIn()) TQ7_LOG(TQ7_LOG_DEBUG, "[SHOP] logout failed: IsLoggedIn returns true.");
  }
  // Existing() is used so that no download manager is created just to cancel nothing.
  if (ExtrasDownloadManager* downloads = ExtrasDownloadManager::Existing()) downloads->CancelAllDownloads();
}

// Goes further than logout: it also empties the host's stored account of each type, tells the
// observers and ends with a fresh silent login.
void ShopControllerImpl::signOut() {
  m_sPrevAccountName.Assign(tq7ApiImpl::TStringImpl());
  m_sCrtAccountName.Assign(tq7ApiImpl::TStringImpl());
  m_nPrevAccountType = -1;
  m_nCrtAccountType = -1;
  saveLoginToWallet(m_sCrtAccountName);
  if (m_loginService) m_loginService->SignOut();
  if (ExtrasDownloadManager* downloads = ExtrasDownloadManager::Existing()) downloads->CancelAllDownloads();
  if (tq7Api::ITQ7CommonUIListener* ui = UiListener())
    for (int32 t = 0; t <= 3; ++t) ui->SetUserAccount(t, tq7ApiImpl::TStringImpl(), tq7ApiImpl::TStringImpl());
  m_loggedIn = false;
  // The observers hear of the disconnection before the next login starts.
  setFlags(true);
  tq7ApiImpl::TStringImpl name;
  // Reads back what the host holds now; with the name empty, the login goes out without an
  // account.
  const int32 type = readLoginFromWallet(name);
  m_sCrtAccountName.Assign(name);
  login(m_sCrtAccountName, type, true);
}

// True means the caller can go on at once. False means a login or the question dialog has been
// started, and the caller must not continue as if logged in.
bool ShopControllerImpl::ensureLoggedIn() {
  if (IsLoggedIn() && !IsEmpty(m_sCrtAccountName)) return true;
  tq7ApiImpl::TStringImpl name;
  const int32 type = readLoginFromWallet(name);
  m_sCrtAccountName.Assign(name);
  if (!IsEmpty(name)) {
    // The outcome of this login is not known yet, which is why false is returned even when a
    // stored name exists.
    login(name, type, false);
    return false;
  }
  mvc::ControllerLauncher::Instance().Launch(new LoginQueryDialog(m_bListScreenRequested));
  return false;
}

void ShopControllerImpl::signInWith(const tq7Api::IString& nameIn, const tq7Api::IString& id, int32 type) {
  // Copied because the argument may be one of the account fields that are assigned below.
  const tq7ApiImpl::TStringImpl name(nameIn.GetBuffer());
  TQ7_LOG(TQ7_LOG_DEBUG, "ShopControllerImpl::didTapSignIn(): userName = %s, id = %s, type = %d",
          Masked(name).GetString(), Masked(id).GetString(), type);
  m_sPrevAccountName.Assign(m_sCrtAccountName);
  m_nPrevAccountType = m_nCrtAccountType;
  m_nCrtAccountType = type;
  // Set before the call, because login reads m_sCrtAccountId to identify accounts that are not
  // e-mail ones.
  m_sCrtAccountId.Assign(id);
  login(name, type, false);
}

// ---- the dialogs ----

ShopControllerImpl::LoginQueryDialog::LoginQueryDialog(bool listScreen) {
  setMessage(GetLocalizedString(listScreen ? kTextQueryList : kTextQuerySettings).GetString());
  // The sign-in button has to be added first, as didPushButton takes index 0 for it.
  addButton(GetLocalizedString(kTextSignIn).GetString());
  addButton(GetLocalizedString(kTextCancel).GetString());
  setStyleFlag(true);
}

void ShopControllerImpl::LoginQueryDialog::didPushButton(int32 index) {
  if (index == 0)
    if (ShopController* shop = ShopController::existing()) shop->showAccountProviders();
  closeView(true);
}

ShopControllerImpl::VerifyEmailDialog::VerifyEmailDialog(const tq7Api::IString& address) {
  setTitle(GetLocalizedString(kTextVerifyTitle).GetString());
  setMessage(FormatText(kTextVerifyMessage, &address).GetString());
  // didPushButton goes by this order: 0 resends the e-mail, 1 opens the form for a new address,
  // and the last one just closes.
  addButton(GetLocalizedString(kTextResend).GetString());
  addButton(GetLocalizedString(kTextChangeEmail).GetString());
  addButton(GetLocalizedString(kTextCancel).GetString());
}

void ShopControllerImpl::VerifyEmailDialog::didPushButton(int32 index) {
  if (index == 0) {
    if (ShopControllerImpl* shop = existingImpl()) shop->didTapResendEmail();
  } else if (index == 1) {
    // Passing true opens the form in its change mode, whose submit button leads to
    // didTapChangeEmail and not to login.
    CreateAccountViewController::open(true);
  }
  closeView(true);
}

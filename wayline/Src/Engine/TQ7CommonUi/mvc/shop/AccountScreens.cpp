/*
 * Builds the sign-in screens and turns their taps into signInWith, login or didTapChangeEmail
 * calls on the shop. Provider rows are made from the names the UI listener stores; a tap signs in
 * with such a name, asks for a social-network confirmation or leads on to the e-mail list and
 * forms. Confirmations come back later through a listener that deletes itself, into a static
 * method that finds the open screen through g_providers. The shop and the UI listener are looked
 * up at the moment of use and may be null.
 */
#include "Engine/TQ7CommonUi/mvc/shop/AccountScreens.h"

#include <algorithm>
#include <vector>

#include "Engine/Graphics/NavInstructions/NavInstructionsRenderer.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiNetworkProvider.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiOwnedServices.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiShared.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiUtil.h"
#include "Engine/TQ7CommonUi/mvc/SimpleModelItem.h"
#include "Engine/TQ7CommonUi/mvc/shop/ShopControllerImpl.h"
#include "Engine/TQ7CommonUi/mvc/ControllerLauncher.h"
#include "Platform/Logger.h"

namespace {

using tq7ApiImpl::TStringImpl;

// Set at the end of open() and cleared by the destructor, so static callbacks can tell whether a
// providers screen still exists.
AccountsProvidersController* g_providers = nullptr;
// The waiting listeners, not owned here since each deletes itself. The vector is made by the first
// request and freed when it runs empty, so null means none waiting.
std::vector<CSocialNetworkAccountListener*>* g_listeners = nullptr;

struct ProviderRow {
  int32 titleId;
  int32 type;
};
// The table order is the row order on screen. Type 3 is the e-mail row and the one didTapItem
// treats differently; 0 to 2 go through a confirmation.
const ProviderRow kProviders[4] = {{603, 3}, {765, 0}, {766, 1}, {807, 2}};

bool IsEmpty(const tq7Api::IString& s) { return s.GetLength() == 0; }

bool ValidAddress(const tq7Api::IString& s) { return CTQ7CommonUiUtil::Get()->IsValidEmailAddress(s); }

tq7PWString Text(int32 id) { return GetLocalizedString(id); }

// The host's stored account of a type.
void StoredAccount(int32 type, TStringImpl& name, TStringImpl& id) {
  // Without a UI listener both strings stay as the caller passed them, which here means empty.
  if (tq7Api::ITQ7CommonUIListener* ui = ShopControllerImpl::UiListener()) ui->GetUserAccount(type, name, id);
}

CNavInstructionsRenderer* TopController() {
  return CNavInstructionsRenderer::HasInstance() ? CNavInstructionsRenderer::GetInstance() : nullptr;
}

}  // namespace

// ---- the providers screen ----

AccountProviderModelItem::AccountProviderModelItem(int32 titleId, const tq7Api::IString& accountName, int32 accountType)
    : m_accountName(accountName.GetBuffer()), m_accountType(accountType) {
  const tq7PWString title = Text(titleId);
  m_simpleText.Assign(title.GetString(), int32(title.GetLength()));
}

// Compares the host's current account with the name held since the row was built, so another
// account of the same type leaves the row unchecked. A row with an empty name is never checked,
// because the current name must be non-empty and equal to it.
bool AccountProviderModelItem::isChecked() {
  tq7Api::ITQ7CommonUIListener* ui = ShopControllerImpl::UiListener();
  if (!ui) return false;
  int32_t type = -1;
  TStringImpl name, id;
  ui->GetCurrentUserAccount(type, name, id);
  return type == m_accountType && !IsEmpty(name) && name.Compare(m_accountName) == 0;
}

bool AccountsProvidersModel::initialize() {
  setTitle(Text(kTextTitle).GetString());
  buildRows();
  return true;
}

TStringImpl GetUserAccountNameString(int32 provider) {
  TStringImpl name, id;
  StoredAccount(provider, name, id);
  return name;
}

// Clears first because refreshOpen calls this again on a filled model; the chapter must exist
// before rows are added to index 0.
void AccountsProvidersModel::buildRows() {
  clear();
  addChapter(u"", -1);
  for (const ProviderRow& p : kProviders) {
    addItem(0, new AccountProviderModelItem(p.titleId, GetUserAccountNameString(p.type), p.type));
  }
}

bool AccountsProvidersModel::isChecked(int32 chapter, int32 item) {
  ModelItem* row = getItem(chapter, item);
  return row && row->isChecked();
}

// A second call returns the screen already open instead of stacking another one. The busy
// indicator is built over the controller's view, so it is requested after Launch.
AccountsProvidersController* AccountsProvidersController::open() {
  if (g_providers) return g_providers;
  AccountsProvidersModel* model = new AccountsProvidersModel();
  model->initialize();
  AccountsProvidersController* c = new AccountsProvidersController();
  c->setModel(model);
  mvc::ControllerLauncher::Instance().Launch(c);
  if (!c->m_busy) {
    c->m_busy = createBusyIndicatorController(c->getView());
    if (c->m_busy) c->m_busy->setDelay(0);
  }
  g_providers = c;
  return c;
}

AccountsProvidersController* AccountsProvidersController::openScreen() { return g_providers; }

AccountsProvidersController::~AccountsProvidersController() {
  // The check keeps a controller that is not the registered one from clearing the pointer. m_busy
  // is already null here if notifyCloseView ran first.
  if (g_providers == this) g_providers = nullptr;
  BusyIndicatorController::release(m_busy);
  m_busy = nullptr;
}

// Does nothing when no screen is open, so the shop can call it after any login result. The cast
// holds because open() gives this controller an AccountsProvidersModel.
void AccountsProvidersController::refreshOpen() {
  AccountsProvidersController* c = g_providers;
  if (!c || !c->m_model) return;
  static_cast<AccountsProvidersModel*>(c->m_model)->buildRows();
  c->didUpdateAllItems();
}

void AccountsProvidersController::notifyCloseView() {
  // The controller stays in g_providers until its destructor runs, so m_busy is set to null here;
  // an answer arriving in between then finds no indicator to hide.
  if (m_busy) {
    m_busy->hide();
    BusyIndicatorController::release(m_busy);
    m_busy = nullptr;
  }
  GenericControllerImpl::notifyCloseView();
}

void AccountsProvidersController::askConfirmation(int32 type, bool again) {
  CNavInstructionsRenderer* top = TopController();
  if (!top) return;
  CSocialNetworkAccountListener* l = new CSocialNetworkAccountListener();
  if (!g_listeners) g_listeners = new std::vector<CSocialNetworkAccountListener*>();
  // Registered before the request goes out, so that the listener can find and remove itself in
  // g_listeners when the answer comes.
  g_listeners->push_back(l);
  top->AskSocialNetwork(type, l, again);
  if (m_busy) m_busy->show();
}

// A checked social row asks for confirmation again. An unchecked one signs in with its stored
// name, or asks for a first confirmation when it has none. The e-mail row signs in directly when
// it has a name and is not current; otherwise it opens the address list or the form.
void AccountsProvidersController::didTapItem(int32 chapter, int32 item) {
  if (!TopController() || !m_model) return;
  auto* row = static_cast<AccountProviderModelItem*>(m_model->getItem(chapter, item));
  if (!row) return;
  const int32 type = row->accountType();
  const bool checked = row->isChecked();
  if (type != 3 && checked) {
    askConfirmation(type, true);
    return;
  }
  // The row keeps just the name, so the id that belongs to the account is read again from the
  // host.
  TStringImpl storedName, id;
  StoredAccount(type, storedName, id);
  // Held apart from the row, since refreshOpen replaces the rows.
  const TStringImpl name(row->accountName().GetBuffer());
  ShopControllerImpl* shop = ShopControllerImpl::existingImpl();
  if (type != 3) {
    if (IsEmpty(name))
      askConfirmation(type, false);
    else if (shop)
      shop->signInWith(name, id, type);
    return;
  }
  if (!IsEmpty(name) && !checked) {
    if (shop) shop->signInWith(name, id, 3);
    return;
  }
  tq7Api::ITQ7CommonUIListener* ui = ShopControllerImpl::UiListener();
  // With at least one device address the list opens, and its last row leads to the sign-in form;
  // with none, or without a UI listener, the form opens at once.
  if (ui && ui->GetEmailAccountsCount() > 0)
    AccountsListViewController::show(false);
  else
    SignInViewController::open();
}

// Static because the screen may have been closed while the answer was on its way; the account is
// stored and used even then.
void AccountsProvidersController::onAccountConfirmed(bool success, int32 type, const tq7Api::IString& first,
                                                     const tq7Api::IString& second, const tq7Api::IString& third) {
  if (g_providers && g_providers->m_busy) g_providers->m_busy->hide();
  if (!success) return;
  // The second text is preferred, then the first, then the third, which also serves as the id. For
  // example, first "A", second empty and third "7" give the name "A" with the id "7".
  const tq7Api::IString& name = !IsEmpty(second) ? second : !IsEmpty(first) ? first : third;
  // With all three texts empty there is no account to store, so a success without texts ends here.
  if (IsEmpty(name)) return;
  // Stored before refreshOpen, because the rebuilt rows read their names from the host.
  if (tq7Api::ITQ7CommonUIListener* ui = ShopControllerImpl::UiListener()) ui->SetUserAccount(type, name, third);
  if (ShopControllerImpl* shop = ShopControllerImpl::existingImpl()) shop->signInWith(name, third, type);
  refreshOpen();
}

// Any non-zero answer counts as success, but no texts come with it, so the effect is to hide the
// indicator and finish this listener.
void CSocialNetworkAccountListener::OnSocialNetworkConfirmation(int32 answer, int32 network) {
  const TStringImpl none;
  OnAccountConfirmation(answer != 0, network, none, none, none);
}

void CSocialNetworkAccountListener::OnAccountConfirmation(bool success, int32 type, const tq7Api::IString& first,
                                                          const tq7Api::IString& second, const tq7Api::IString& third) {
  AccountsProvidersController::onAccountConfirmed(success, type, first, second, third);
  if (g_listeners) {
    // Leaves the list before the object goes, so pending() does not count an answered request. No
    // member may be touched after the delete at the end.
    g_listeners->erase(std::remove(g_listeners->begin(), g_listeners->end(), this), g_listeners->end());
    if (g_listeners->empty()) {
      delete g_listeners;
      g_listeners = nullptr;
    }
  }
  delete this;
}

int32 CSocialNetworkAccountListener::pending() { return g_listeners ? int32(g_listeners->size()) : 0; }

bool ShopControllerImpl::showAccountProviders() {
  CNavInstructionsRenderer* top = TopController();
  TQ7_ASSERT_TEXT(top != nullptr, "m_commonUiManager");
  tq7CommonUi::CTQ7CommonUiNetworkProvider* provider = NetworkProvider();
  TQ7_ASSERT_TEXT(provider != nullptr, "cuiNetworkProvider");
  if (!top || !provider) return false;
  // A connection method of 0 means there is nothing to sign in over: the user sees the text of
  // error -24 and the caller gets false.
  if (provider->GetConnectionMethod() != 0) {
    AccountsProvidersController::open();
    return true;
  }
  ShowMessage(ErrorText(-24));
  return false;
}

// ---- the e-mail accounts list ----

AccountsListViewController* AccountsListViewController::show(bool createAccountOnOther) {
  TQ7_LOG(TQ7_LOG_DEBUG, "~~~create shop controller");
  AccountsListViewController* c = new AccountsListViewController(createAccountOnOther);
  GenericModelImpl* model = new AccountsListModel();
  model->setTitle(Text(AccountsProvidersModel::kTextTitle).GetString());
  model->addChapter(u"", -1);
  // Addresses already listed, compared without regard to case: two that differ just in capitals
  // give one row, spelled as the first.
  std::vector<TStringImpl> seen;
  if (tq7Api::ITQ7CommonUIListener* ui = ShopControllerImpl::UiListener()) {
    const int32 count = ui->GetEmailAccountsCount();
    for (int32 i = 0; i < count; ++i) {
      TStringImpl address;
      // Unreadable entries are skipped, so a row's index need not match the host's index;
      // didTapItem therefore works from the row's text.
      if (!ui->GetEmailAccount(i, address)) continue;
      bool dup = false;
      for (const TStringImpl& s : seen) dup = dup || s.CompareNoCase(address) == 0;
      if (dup) continue;
      seen.push_back(address);
      model->addItem(0, new SimpleModelItem(&address));
    }
  }
  // Must stay the last row, since didTapItem recognises it by position. With no addresses it is
  // the sole row.
  const TStringImpl other(Text(kTextOther).GetString());
  model->addItem(0, new SimpleModelItem(&other));
  c->setModel(model);
  mvc::ControllerLauncher::Instance().Launch(c);
  return c;
}

void AccountsListViewController::didTapItem(int32 chapter, int32 item) {
  if (chapter != 0 || !m_model) return;
  const int32 count = m_model->getItemsCount(0);
  if (item < 0 || item >= count) return;
  // With two addresses the count is 3, so item 2 is the "other" row and items 0 and 1 are
  // addresses.
  if (item == count - 1) {
    if (m_createAccountOnOther)
      CreateAccountViewController::open(false);
    else
      SignInViewController::open();
  } else {
    const TStringImpl name(m_model->getItem(0, item)->getSimpleText()->GetBuffer());
    if (ShopControllerImpl* shop = ShopControllerImpl::existingImpl()) shop->signInWith(name, TStringImpl(), 3);
    // E-mail accounts are stored with an empty id. This comes before refreshOpen, so the rebuilt
    // e-mail row shows the chosen address.
    if (tq7Api::ITQ7CommonUIListener* ui = ShopControllerImpl::UiListener()) ui->SetUserAccount(3, name, TStringImpl());
    AccountsProvidersController::refreshOpen();
  }
  m_handled = true;
  closeView(false);
}

// ---- the forms ----

AccountFormController::AccountFormController() : mvc::GenericFormController(nullptr), m_form(new mvc::GenericFormModelImpl()) {
  setModel(m_form);
  m_form->setDelegate(this);
}

AccountFormController::~AccountFormController() {
  // The delegate is cleared before the model is given up, so the model cannot call back into a
  // controller that is being destroyed.
  m_form->setDelegate(nullptr);
  m_form->destroy();
}

// A missing row and a value without a string both give an empty text, so callers need to test just
// for emptiness.
TStringImpl AccountFormController::rowText(int32 r) {
  mvc::IValue* v = m_form->getValue(0, r);
  const tq7Api::IString* s = v ? v->getValueAsString() : nullptr;
  return s ? TStringImpl(s->GetBuffer()) : TStringImpl();
}

CreateAccountViewController* CreateAccountViewController::open(bool changeEmailMode) {
  CreateAccountViewController* c = new CreateAccountViewController(changeEmailMode);
  mvc::GenericFormModelImpl& f = c->form();
  f.setTitle(Text(changeEmailMode ? 627 : 614).GetString());
  f.addGroup(Text(617).GetString(), Text(620).GetString(), false, false, false);
  const mvc::CValue empty(u"");
  const mvc::CValue example(u"name@example.com");
  const mvc::CValue repeatHint(Text(619).GetString());
  // Row 0 takes the address and row 1 its repetition, and the first button submits while the
  // second cancels; notifyButtonPressed relies on these positions.
  f.addRowWithHint(0, true, Text(603).GetString(), &empty, &example, false);
  f.addRowWithHint(0, true, Text(618).GetString(), &empty, &repeatHint, false);
  f.addButton(Text(changeEmailMode ? 628 : 621).GetString());
  f.addButton(Text(139).GetString());
  mvc::ControllerLauncher::Instance().Launch(c);
  return c;
}

void CreateAccountViewController::notifyButtonPressed(int32 index) {
  if (index != 0) {
    closeView(false);
    return;
  }
  const TStringImpl a = rowText(0), b = rowText(1);
  // Both entries must be valid addresses and agree apart from case. Otherwise the message appears
  // and the form stays open with what was typed.
  const bool valid = !IsEmpty(a) && !IsEmpty(b) && a.CompareNoCase(b) == 0 && ValidAddress(a) && ValidAddress(b);
  if (!valid) {
    ShopControllerImpl::ShowMessage(Text(kTextInvalid));
    return;
  }
  m_submitted = true;
  closeView(false);
  ShopControllerImpl* shop = ShopControllerImpl::existingImpl();
  if (!shop) return;
  if (m_changeEmailMode) {
    shop->didTapChangeEmail(a);
  } else {
    TQ7_LOG(TQ7_LOG_DEBUG, "[SHOP] didTapCreateAccount: %s", ShopControllerImpl::Masked(a).GetString());
    // When somebody is already logged in, login turns this into a change of account.
    shop->login(a, 3, false);
  }
}

SignInViewController* SignInViewController::open() {
  ShopControllerImpl* shop = ShopControllerImpl::existingImpl();
  // Being logged in without a name does not count as signed in here; the flag selects the texts,
  // while the submit path is the same either way.
  const bool signedIn = shop && shop->IsLoggedIn() && !IsEmpty(shop->currentName());
  SignInViewController* c = new SignInViewController();
  mvc::GenericFormModelImpl& f = c->form();
  f.addGroup(Text(signedIn ? 617 : 631).GetString(), u"", false, false, false);
  const mvc::CValue empty(u"");
  const mvc::CValue hint(Text(603).GetString());
  f.addRowWithHint(0, true, Text(603).GetString(), &empty, &hint, false);
  f.addButton(Text(signedIn ? 628 : 629).GetString());
  f.addButton(Text(139).GetString());
  mvc::ControllerLauncher::Instance().Launch(c);
  return c;
}

void SignInViewController::notifyButtonPressed(int32 index) {
  if (index != 0) {
    closeView(false);
    return;
  }
  const TStringImpl text = rowText(0);
  // An empty text is accepted on purpose: while nobody is logged in, login then sends a request
  // without an account.
  if (!IsEmpty(text) && !ValidAddress(text)) {
    ShopControllerImpl::ShowMessage(Text(kTextInvalid));
    return;
  }
  m_submitted = true;
  closeView(true);
  if (ShopControllerImpl* shop = ShopControllerImpl::existingImpl()) shop->signInWith(text, TStringImpl(), 3);
}

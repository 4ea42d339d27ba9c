// The screens that choose how to sign in to the shop: the account
// providers (e-mail and three social networks), the device's e-mail
// accounts, the sign-in form and the form that creates an e-mail account or
// changes the signed-in account's address. Each ends in the shop
// controller's login operations.
#pragma once
#include "Engine/Graphics/NavInstructions/NavInstructionsServices.h"
#include "Engine/TQ7CommonUi/mvc/form/controller/GenericFormController.h"
#include "Engine/TQ7CommonUi/mvc/form/model/GenericFormModel.h"
#include "Engine/TQ7CommonUi/mvc/list/GenericControllerImpl.h"

// The user name of the host's stored account of a provider (empty while
// the top-level controller has no UI listener).
tq7ApiImpl::TStringImpl GetUserAccountNameString(int32 provider);

// One provider row: its title, the host's stored name of that account type
// (the detailed text) and the account type.
class AccountProviderModelItem : public ModelItem {
 public:
  AccountProviderModelItem(int32 titleId, const tq7Api::IString& accountName, int32 accountType);
  tq7Api::IString* getDetailedText() override { return &m_accountName; }
  // The host's current account is of this type, named, and equal to the
  // stored name.
  bool isChecked() override;
  const tq7ApiImpl::TStringImpl& accountName() const { return m_accountName; }
  int32 accountType() const { return m_accountType; }

 private:
  tq7ApiImpl::TStringImpl m_accountName;
  int32 m_accountType;
};

class AccountsProvidersModel : public GenericModelImpl {
 public:
  enum : int32 { kTextTitle = 632 };
  bool initialize() override;
  bool hasDetailedText(int32) override { return true; }
  bool hasContentImage(int32) override { return true; }
  bool hasStatusImage(int32) override { return true; }
  bool isChecked(int32 chapter, int32 item) override;
  void buildRows();
};

class AccountsProvidersController : public GenericControllerImpl {
 public:
  // Opens the screen unless it is open; the open one.
  static AccountsProvidersController* open();
  static AccountsProvidersController* openScreen();
  // Rebuilds the open screen's rows, if one is open.
  static void refreshOpen();
  void didTapItem(int32 chapter, int32 item) override;
  void notifyCloseView() override;
  BusyIndicatorController* busy() const { return m_busy; }
  // The host's answer to a social-network confirmation.
  static void onAccountConfirmed(bool success, int32 type, const tq7Api::IString& first, const tq7Api::IString& second,
                                 const tq7Api::IString& third);

 private:
  AccountsProvidersController() : GenericControllerImpl(nullptr) {}
  ~AccountsProvidersController() override;
  void askConfirmation(int32 type, bool again);
  BusyIndicatorController* m_busy = nullptr;
};

// Waits for the host's answer to one social-network confirmation; deletes
// itself once the answer is handled.
class CSocialNetworkAccountListener : public tq7Api::ITQ7SocialNetworkConfirmationListener, public tq7Alloc {
 public:
  void OnSocialNetworkConfirmation(int32 answer, int32 network) override;
  // The answer with the account's texts.
  void OnAccountConfirmation(bool success, int32 type, const tq7Api::IString& first, const tq7Api::IString& second,
                             const tq7Api::IString& third);
  // The listeners still waiting.
  static int32 pending();
};

// The device's e-mail addresses and the "other" row: texts only.
class AccountsListModel : public GenericModelImpl {
 public:
  bool hasContentImage(int32) override { return false; }
};

class AccountsListViewController : public GenericControllerImpl {
 public:
  enum : int32 { kTextOther = 633 };
  static AccountsListViewController* show(bool createAccountOnOther);
  void didTapItem(int32 chapter, int32 item) override;
  bool handled() const { return m_handled; }

 private:
  explicit AccountsListViewController(bool createAccountOnOther)
      : GenericControllerImpl(nullptr), m_createAccountOnOther(createAccountOnOther) {}
  bool m_createAccountOnOther;
  bool m_handled = false;
};

// The base of the two forms: a form controller over its own form model.
class AccountFormController : public mvc::GenericFormController {
 public:
  int32 getKeyboardType(int32, int32) override { return 3; }
  void notifySubmitButtonPressed() override { notifyButtonPressed(0); }
  bool submitted() const { return m_submitted; }
  mvc::GenericFormModelImpl& form() { return *m_form; }
  // The text of row r of group 0 (empty when unset).
  tq7ApiImpl::TStringImpl rowText(int32 r);

 protected:
  AccountFormController();
  ~AccountFormController() override;
  mvc::GenericFormModelImpl* m_form;
  bool m_submitted = false;
};

class CreateAccountViewController : public AccountFormController {
 public:
  enum : int32 { kTextInvalid = 622 };
  static CreateAccountViewController* open(bool changeEmailMode);
  void notifyButtonPressed(int32 index) override;

 private:
  explicit CreateAccountViewController(bool changeEmailMode) : m_changeEmailMode(changeEmailMode) {}
  bool m_changeEmailMode;
};

class SignInViewController : public AccountFormController {
 public:
  enum : int32 { kTextInvalid = 166 };
  static SignInViewController* open();
  void notifyButtonPressed(int32 index) override;
};

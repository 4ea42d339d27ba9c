// The account login service of the online shop: sign-in, account changes,
// the verification e-mail again, and e-mails sent through the shop. Every
// operation is asynchronous; its outcome reaches the listener.
#pragma once
#include <ApiList.h>
#include <ApiString.h>
#include <ProgressListener.h>

namespace tq7Api {

class ILoginService {
 public:
  enum EAccountType {
    EAccountNull = 0,
    EAccountEmail = 1,
    EAccountFacebook = 2,
    EAccountTwitter = 3,
    EAccountZembraPlus = 4,
    EAccountLinkedIn = 5,
    EAccountMicrosoft = 6,
    EAccountAmazon = 7,
    EAccountSinaWeibo = 8,
    EAccountTencentWeibo = 9,
  };
  virtual ~ILoginService() {}
  virtual int AsyncLogin(const IString* account, IProgressListener* listener, EAccountType type,
                         const IString* userName) = 0;
  virtual int AsyncVerifyEmail(IProgressListener* listener) = 0;
  virtual int AsyncChangeAccount(const IString& account, IProgressListener* listener, EAccountType type,
                                 const IString* userName) = 0;
  virtual int AsyncSendEmail(const IString& subject, const IString& body, const IList<IString>& recipients,
                             IProgressListener* listener, const IList<IString>* copyRecipients) = 0;
  virtual int Cancel(IProgressListener* listener) = 0;
  virtual bool IsNotConfirmed(const IString& status) = 0;
  virtual bool IsMailConfirmationNeeded(const IString& status) = 0;
  virtual bool IsAccountCreated(const IString& status) = 0;
  virtual bool IsLoggedIn() = 0;
  virtual void Logout() = 0;
  virtual void SignOut() = 0;
};

}  // namespace tq7Api

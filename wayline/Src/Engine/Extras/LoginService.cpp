/*
 * Runs one shop request at a time and keeps the session that a sign-in returns. A public operation
 * passes CheckStart, which claims the listener, builds its body and hands it to the connection
 * pool through SendBody. The pool then reports back through the header, data and completion
 * methods, which decode the reply into m_reply. The completion is passed on through a notifier,
 * and Deliver finally stores the session and makes the service idle again. m_lock guards the
 * listener, the reply and the flags that these steps share.
 */
#include "Engine/Extras/LoginService.h"

#include <cstdlib>
#include <cstring>

#include "Platform/Internet/HTTPConnectionPool.h"
#include "Engine/Extras/ContentStoreReplies.h"
#include "Platform/Internet/StructureEncoder.h"
#include "Platform/Logger.h"
#include "Platform/TQ7Platform.h"

namespace login {

namespace {

// Indexed by the reply's status minus 1: status 1 is "NOT_CONFIRMED" and status 8 is
// "ACCOUNT_CREATED". Entries must keep their places.
const char* const kStatusText[CLoginService::kStatusTexts] = {
    "NOT_CONFIRMED",
    "",
    "NOT_CONFIRMED",
    "MAIL_CONFIRMATION_NEEDED",
    "MAIL_CONFIRMATION_NEEDED&NOT_CONFIRMED",
    "MAIL_CONFIRMATION_NEEDED",
    "MAIL_CONFIRMATION_NEEDED&NOT_CONFIRMED",
    "ACCOUNT_CREATED",
    "ACCOUNT_CREATED&NOT_CONFIRMED",
};

tq7PAString Utf8(const tq7Api::IString& s) {
  tq7PWString wide(s.GetBuffer(), uint32(s.GetLength()));
  return tq7PAString(wide);
}

// Searches instead of comparing, because one status text can join two words with "&" and must then
// answer to both.
bool Contains(const tq7Api::IString& s, const char* word) { return std::strstr(Utf8(s).GetString(), word) != nullptr; }

// Login requests are built in 4,096 bytes.
const uint32 kLoginRequestSize = 4096;

}  // namespace

void CLoginService::ResponseStruct::BindFields(AbstractStructureDecoder& d) {
  d.BindVarInt(1, &result);
  d.BindVarInt(2, &status);
  d.BindBytes(3, &session);
  d.BindVarInt(4, &fourth);
}

void CLoginService::ResponseStruct::OnDecodeBegin(uint8&) {
  // 1 is the failure value, so a reply that leaves out the result field is reported as -28 and not
  // as a success.
  result = 1;
  status = 0;
  complete = false;
  // Each reply carries its own session: a second sign-in never appends to
  // the first one's text.
  session.Clear();
}

// Reached only when the whole reply was decoded. HttRequestCompleted relies on this flag to detect
// a reply that was cut short.
void CLoginService::ResponseStruct::OnDecodeEnd(uint8&) { complete = true; }

CLoginService::CLoginService(ILoginOwner* owner, ILoginParameters* parameters, HTTPConnectionPool* pool)
    : m_decoder(&m_reply), m_pOwner(owner), m_pParameters(parameters),
      m_pPool(pool ? pool : tq7Platform::GetConnectionPool()) {
  TQ7_ASSERT_TEXT(m_pParameters != nullptr, "m_Parameters");
  // Held as members because the completion passes a pointer to one of them on to the notifier.
  for (int i = 0; i < kStatusTexts; ++i) m_statusTexts[i].Assign(kStatusText[i]);
  if (m_pPool) m_pPool->RegisterOwner(kOwnerId);
}

CLoginService::~CLoginService() {
  bool running;
  {
    // Held only for reading the state. Cancel below runs without the lock, since the observer
    // methods take the same one.
    tq7PAutoLock lock(m_lock);
    running = m_pListener != nullptr || m_requestActive;
  }
  if (running && m_pPool) m_pPool->Cancel(kOwnerId, false, 0, true, true);
  if (tq7PNotificationsManager* n = tq7PNotificationsManager::GetInstance()) {
    // The completion's result filter is bound to this object, so the listener's progress leaves
    // the manager before the object goes.
    if (m_pListener) n->RemoveProgress(m_pListener);
  }
}

const char* CLoginService::AccountTypeText(int type) {
  static const char* const kTexts[] = {"null",     "email",    "facebook",  "twitter",    "zembraplus",
                                       "linkedin", "microsoft", "amazon", "sina weibo", "tencent weibo"};
  // A type outside the table gives an empty text, and ShopPutText then leaves the field out of the
  // request.
  return type >= 0 && type < 10 ? kTexts[type] : "";
}

bool CLoginService::IsValidEmail(const tq7Api::IString& address) {
  // Tested in text units before converting, then again below in UTF-8 bytes, where letters outside
  // ASCII count more than once.
  if (address.GetLength() > 254) return false;
  tq7PAString text = Utf8(address);
  uint32 bytes = text.GetLength();
  if (bytes < 1 || bytes > 254) return false;
  const char* s = text.GetString();
  const char* at = std::strchr(s, '@');
  if (!at || std::strchr(at + 1, '@')) return false;
  // Skips a dot directly after the "@". In "a@.b.c" the first dot is passed over and the second
  // one, followed by "c", makes the address valid, while "a@b." fails because nothing follows its
  // dot.
  const char* dot = std::strchr(at + 1, '.');
  while (dot && dot < at + 2) dot = std::strchr(dot + 1, '.');
  return dot && dot[1] != 0;
}

bool CLoginService::IsNotConfirmed(const tq7Api::IString& status) { return Contains(status, "NOT_CONFIRMED"); }
bool CLoginService::IsMailConfirmationNeeded(const tq7Api::IString& status) {
  return Contains(status, "MAIL_CONFIRMATION_NEEDED");
}
bool CLoginService::IsAccountCreated(const tq7Api::IString& status) { return Contains(status, "ACCOUNT_CREATED"); }

// The order of the tests decides which code wins: busy (-10), then no shop address (-24), then a
// missing listener or a bad address (-15).
int32 CLoginService::CheckStart(tq7Api::IProgressListener* listener, const tq7Api::IString* address) {
  {
    tq7PAutoLock lock(m_lock);
    if (m_pListener || m_requestActive) return -10;
  }
  const char* shop = m_pParameters->GetShopUrl();
  if (!shop || !*shop) return -24;
  if (!listener) return -15;
  if (address && !IsValidEmail(*address)) return -15;
  tq7PAutoLock lock(m_lock);
  // From here on the service counts as busy. A caller that gets 0 must go on to SendBody, which
  // either sends the request or releases the listener again.
  m_pListener = listener;
  return 0;
}

bool CLoginService::AllValid(const tq7Api::IList<tq7Api::IString>* addresses) {
  // A null or empty list passes, but a null entry in a list does not.
  for (int i = 0; addresses && i < addresses->Count(); ++i) {
    const tq7Api::IString* a = addresses->GetAt(i);
    if (!a || !IsValidEmail(*a)) return false;
  }
  return true;
}

int32 CLoginService::SendBody(const char* path, const std::shared_ptr<tq7PBinMemOutputStream>& body) {
  tq7PAString url;
  // path is a format string whose "%s" takes the shop address.
  url.Format(path, m_pParameters->GetShopUrl());
  tq7PStreamPtr stream = body;
  // A null body, which is what Finish returns after a failed field, is treated like a request the
  // pool refused.
  int accepted = body && m_pPool ? m_pPool->Request(url, stream, this, kOwnerId, 0, false, nullptr, 0, 0, nullptr) : 0;
  tq7PAutoLock lock(m_lock);
  if (accepted != 1) {
    m_reply.result = 1;
    m_reply.status = 0;
    m_reply.complete = false;
    // Without this, each later start would be turned away with -10.
    m_pListener = nullptr;
    return -1;
  }
  m_requestActive = true;
  return 0;
}

tq7PAString MaskedAccountText(const tq7Api::IString* text) {
  const wchar* b = text ? text->GetBuffer() : nullptr;
  const int32 n = b ? text->GetLength() : 0;
  if (n <= 0) return tq7PAString("null");
  int32 at = -1;
  for (int32 i = 0; i < n; ++i)
    if (b[i] == u'@') at = i;
  // Covers a text without "@" as well as one that starts with it, such as a social name. With the
  // last "@" at index 4, the result is the first letter, "***" and everything from index 4 on.
  if (at <= 0) return tq7PAString("(given)");
  tq7PWString out;
  const wchar first[2] = {b[0], 0};
  out.Append(first);
  out.Append(u"***");
  out.AppendN(b + at, uint32(n - at));
  return tq7PAString(out);
}

// The request's account and user name go to the log masked: addresses and
// social identifiers are the user's own.
void CLoginService::LogRequest(const char* operation, const tq7Api::IString* account, int type,
                               const tq7Api::IString* userName) {
  tq7PAString accountText = MaskedAccountText(account);
  // Without a user name, the masked account stands in for it in the log, except for type 0, where
  // it stays empty. The request itself is not affected.
  tq7PAString user = userName ? MaskedAccountText(userName)
                              : (type != 0 && account ? MaskedAccountText(account) : tq7PAString(""));
  TQ7_LOG(TQ7_LOG_ERROR, "[%s] - Account: %s, Account Type: %s, UserName: %s", operation, accountText.GetString(),
          AccountTypeText(type), user.GetString());
}

int CLoginService::AsyncLogin(const tq7Api::IString* account, tq7Api::IProgressListener* listener,
                              EAccountType type, const tq7Api::IString* userName) {
  // The address format is checked for e-mail accounts only, since other types carry identifiers
  // that need not look like an address.
  int32 code = CheckStart(listener, type == EAccountEmail ? account : nullptr);
  if (code) return code;
  ShopRequest r(kLoginRequestSize);
  if (account) r.AddText(1, Utf8(*account));
  r.AddText(2, m_pParameters->GetSystemIdentifier());
  r.AddText(3, m_pParameters->GetHostText1());
  r.AddText(4, m_pParameters->GetHostText2());
  const char* app = m_pParameters->GetApplicationId();
  // The request carries the id as a number. A null or non-numeric text becomes 0.
  r.AddUInt(5, uint32(std::strtoul(app ? app : "0", nullptr, 10)));
  r.AddText(6, m_pParameters->GetProductName());
  r.AddText(7, m_pParameters->GetLanguageCodes());
  r.AddText(8, m_pParameters->GetEngineVersion());
  r.AddText(9, m_pParameters->GetPlatformName());
  r.AddText(10, AccountTypeText(type));
  if (userName) r.AddText(11, Utf8(*userName));
  LogRequest("AsyncLogin", account, type, userName);
  return SendBody("%s/shop_login", r.Finish());
}

int CLoginService::AsyncChangeAccount(const tq7Api::IString& account, tq7Api::IProgressListener* listener,
                                      EAccountType type, const tq7Api::IString* userName) {
  // Comes before CheckStart, so a signed-out caller gets -17 even while another operation is
  // running, and no listener is claimed.
  if (!IsLoggedIn()) return -17;
  int32 code = CheckStart(listener, type == EAccountEmail ? &account : nullptr);
  if (code) return code;
  ShopRequest r(kLoginRequestSize);
  // Field numbers belong to each request: here the session is field 1 and the account field 2,
  // while in AsyncLogin the account is field 1.
  r.AddText(1, m_session);
  r.AddText(2, Utf8(account));
  r.AddText(3, m_pParameters->GetLanguageCodes());
  r.AddText(4, AccountTypeText(type));
  if (userName) r.AddText(5, Utf8(*userName));
  LogRequest("AsyncChangeAccount", &account, type, userName);
  return SendBody("%s/shop_change_email", r.Finish());
}

int CLoginService::AsyncVerifyEmail(tq7Api::IProgressListener* listener) {
  if (!IsLoggedIn()) return -17;
  int32 code = CheckStart(listener, nullptr);
  if (code) return code;
  ShopRequest r(kLoginRequestSize);
  r.AddText(1, m_session);
  return SendBody("%s/shop_verify_email", r.Finish());
}

int CLoginService::AsyncSendEmail(const tq7Api::IString& subject, const tq7Api::IString& body,
                                  const tq7Api::IList<tq7Api::IString>& recipients,
                                  tq7Api::IProgressListener* listener,
                                  const tq7Api::IList<tq7Api::IString>* copyRecipients) {
  // Allows up to 78 units of subject and 8192 of body. These checks precede CheckStart, so they
  // can return without having a listener to release.
  if (subject.GetLength() >= 79) return -15;
  if (body.GetLength() >= 8193) return -15;
  if (!AllValid(&recipients) || !AllValid(copyRecipients)) return -15;
  int32 code = CheckStart(listener, nullptr);
  if (code) return code;
  ShopRequest r(kLoginRequestSize);
  r.AddText(1, Utf8(subject));
  r.AddText(2, Utf8(body));
  for (int pass = 0; pass < 2; ++pass) {
    const tq7Api::IList<tq7Api::IString>* list = pass == 0 ? &recipients : copyRecipients;
    if (!list) continue;
    // The first pass writes the recipients as field 3, the second the copy recipients as field 4.
    StructureEncoder nested(&r.Encoder(), uint16(3 + pass));
    for (int i = 0; i < list->Count(); ++i) {
      // AllValid has already refused null entries, so the pointer can be used without a test.
      ShopPutText(nested, 1, Utf8(*list->GetAt(i)));
      nested.Close();
    }
  }
  return SendBody("%s/shop_send_email", r.Finish());
}

int CLoginService::Cancel(tq7Api::IProgressListener* listener) {
  {
    tq7PAutoLock lock(m_lock);
    // Only the listener that started the running operation may cancel it. A null, a different
    // listener or an idle service gives -11.
    if (!m_pListener || m_pListener != listener) return -11;
  }
  // m_pListener is not cleared here. That is left to the completion, so a new start may still get
  // -10 right after a cancel.
  if (m_pPool) m_pPool->Cancel(kOwnerId, false, 0, true, true);
  return 0;
}

void CLoginService::Logout() {
  {
    tq7PAutoLock lock(m_lock);
    // Together with the next line this keeps a reply that was received but not yet delivered from
    // signing the user in again: Deliver then finds nothing pending and leaves m_session empty.
    m_reply.complete = false;
    m_sessionPending = false;
  }
  m_session.Empty();
  if (m_pOwner) m_pOwner->RefreshContentStore();
}

void CLoginService::HeaderRecieved(const HttpEngineHeader& header) {
  tq7PAutoLock lock(m_lock);
  if (m_pListener) tq7PProgressNotifier(m_pListener, false).NotifyStart(header.GetContentSize() > 0);
  // Each response starts with a fresh decoder, so an error or a half-read reply from the previous
  // transfer does not carry over.
  m_decoder.Reset();
  m_reply.complete = false;
}

int CLoginService::DataReceived(const void* data, uint32 size) {
  tq7PAutoLock lock(m_lock);
  if (m_decoder.HasError()) return -21;
  TDecodeInput in{static_cast<const uint8*>(data), static_cast<const uint8*>(data) + size};
  while (in.pos < in.end) {
    // False without an error means the reply goes on in the next block, and the decoder keeps its
    // place until then.
    if (m_decoder.Decode(in)) {
      // Bytes after the reply's end marker are not part of it.
      if (in.pos < in.end) return -21;
      break;
    }
    if (m_decoder.HasError()) return -21;
  }
  return 0;
}

void CLoginService::HttRequestCompleted(int result) {
  tq7PAutoLock lock(m_lock);
  TQ7_ASSERT_TEXT(m_pListener != nullptr, "m_Listener");
  if (!m_pListener) {
    m_requestActive = false;
    return;
  }
  int code = result;
  const tq7Api::IString* text = nullptr;
  // The transfer succeeded but did not bring a whole reply, so it is reported as a failure.
  if (code == 0 && !m_reply.complete) code = -1;
  m_sessionPending = false;
  if (code == 0) {
    code = m_reply.result == 1 ? -28 : 0;
    // Keeps the index inside the table: 9 picks the last text at index 8, while 10 or more is
    // treated as 0, which sends no text.
    uint32 status = m_reply.status > 9 ? 0 : m_reply.status;
    if (status) text = &m_statusTexts[status - 1];
    // Only a whole reply of a whole transfer signs in; the engine thread
    // takes the session when the completion is delivered.
    if (m_reply.session.GetDataLength() > 0) {
      m_pendingSession.AssignN(m_reply.session.GetString(), m_reply.session.GetDataLength());
      m_sessionPending = true;
    }
  }
  tq7PProgressNotifier notifier(m_pListener, false);
  // The service stays busy until the notifier runs Deliver, so no new request can overwrite
  // m_reply or the pending session before then.
  notifier.SetResultFilter(tq7std::function<int, int, tq7Api::IString*>(this, &CLoginService::Deliver));
  notifier.NotifyComplete(code, text);
}

int CLoginService::Deliver(int code, tq7Api::IString*) {
  tq7PAutoLock lock(m_lock);
  // Apart from Logout, the only place that changes m_session. A reply without a session text
  // leaves the current one in place.
  if (m_sessionPending) m_session = m_pendingSession;
  m_sessionPending = false;
  m_pendingSession.Empty();
  m_requestActive = false;
  m_pListener = nullptr;
  // The code passes through unchanged. The filter is used for the moment at which it runs, not to
  // alter the result.
  return code;
}

}  // namespace login

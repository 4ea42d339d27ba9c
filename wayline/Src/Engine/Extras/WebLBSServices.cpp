/*
 * Fetches in-app notifications, turns command links into parameters, and registers a push token
 * with the shop. Both workers follow one path: a call checks host and sign-in, encodes a body,
 * marks itself busy and hands the body to the connection pool. The pool then calls back with
 * headers, data and completion, and the completion queues a one-shot timer call that settles the
 * state and tells the observer or listener. Each worker's m_lock guards what the callbacks share
 * with its callers, and it is released before the pool, an observer or a listener is called. The
 * busy mark must be set before the request is made, because the callbacks may come before that
 * call returns.
 */
#include "Engine/Extras/WebLBSServices.h"

#include <strings.h>

#include <cctype>
#include <string>

#include <cstdio>
#include <cstring>

#include "Engine/Extras/ContentManager.h"
#include "Engine/Extras/ContentStoreReplies.h"
#include "Platform/Internet/HTTPConnectionPool.h"
#include "Platform/Internet/HttpEngines/HttpEngineHeader.h"
#include "Platform/Logger.h"
#include "Platform/System.h"
#include "Platform/TQ7Platform.h"
#include "Platform/Timers.h"

namespace weblbs {

namespace {

const uint32 kRequestSize = 4096;
const char kScheme[] = "tq7://";

// Null when there is no host, no content manager yet or no login service, so callers treat all
// three as not signed in.
login::CLoginService* LoginOf(IHost* host) {
  CContentManager* manager = host ? host->GetContentManager() : nullptr;
  return manager ? manager->GetLoginService() : nullptr;
}

bool SignedIn(IHost* host) {
  login::CLoginService* login = LoginOf(host);
  return login && login->IsLoggedIn();
}

// Empty without a login service. The push body is still built then, just with an empty session
// text.
tq7PAString SessionOf(IHost* host) {
  login::CLoginService* login = LoginOf(host);
  return login ? login->GetSessionString() : tq7PAString();
}

tq7PAString Utf8(const tq7Api::IString& text) {
  tq7PWString wide;
  wide.AssignN(reinterpret_cast<const wchar*>(text.GetBuffer()), uint32(text.GetLength()));
  return tq7PAString(wide);
}

// Writes a fixed 64-bit field in protocol buffer form: the key is the field number shifted left by
// 3, plus wire type 1, then eight raw bytes. Field 6 gives 6 * 8 + 1 = 49 as its key.
bool PutDouble(StructureEncoder& e, uint16 field, double value) {
  TEncodeCursor* c = e.GetCursor();
  uint8 bytes[8];
  std::memcpy(bytes, &value, 8);  // little-endian on every target
  return c && c->PutVarint(uint32(field) << 3 | 1) && c->PutBytes(bytes, 8);
}

// Joins in a separate wide string and assigns the result back, so the text is not overwritten
// while it is still being read.
void Append(tq7ApiImpl::TStringImpl& text, const char* more) {
  tq7ApiImpl::TStringImpl tail(more);
  tq7PWString joined;
  joined.AssignN(reinterpret_cast<const wchar*>(text.GetBuffer()), uint32(text.GetLength()));
  joined.AppendN(reinterpret_cast<const wchar*>(tail.GetBuffer()), uint32(tail.GetLength()));
  text.Assign(joined.GetString(), int32(joined.GetLength()));
}

}  // namespace

// ---------------------------------------------------------------------------
// Notification and its list

Notification::Notification(const Notification& other)
    : tq7Alloc(), tq7Api::WebLBS::INotification(), m_type(other.m_type), m_url(other.m_url),
      m_positionedUrl(other.m_positionedUrl), m_flags(other.m_flags) {}

Notification& Notification::operator=(const Notification& other) {
  if (this == &other) return *this;
  m_type = other.m_type;
  m_url.Assign(other.m_url);
  m_positionedUrl.Assign(other.m_positionedUrl);
  m_flags = other.m_flags;
  return *this;
}

// The length is passed explicitly and the URL is not measured here. A null url stores an empty
// string whatever the length says.
void Notification::Set(uint32 type, const char* url, uint32 length, uint32 flags) {
  m_type = type;
  m_url.AssignUtf8(url ? url : "", url ? int32(length) : 0);
  // The positioned URL derives from m_url, so the old one is dropped along with it.
  m_positionedUrl.Assign(u"", 0);
  m_flags = flags;
}

// Another implementation offers no access to its fields, so type, plain URL and flags are read
// through the interface. Its URL is asked for without a position, or the coordinates would become
// part of the stored address.
void Notification::CopyFrom(const tq7Api::WebLBS::INotification& other) {
  if (const Notification* same = dynamic_cast<const Notification*>(&other)) {
    *this = *same;
    return;
  }
  m_type = other.GetType();
  m_url.Assign(other.GetUrl(nullptr));
  m_positionedUrl.Assign(u"", 0);
  m_flags = 0;
  // The interface can only test flags, not return them, so the mask is rebuilt bit by bit. If the
  // source answers true for bits 0 and 2, the result is 1 | 4 = 5.
  for (uint32 bit = 0; bit < 32; ++bit)
    if (other.HasFlag(1u << bit)) m_flags |= 1u << bit;
}

// With a valid position the result lives in m_positionedUrl, which the next positioned call on the
// same object overwrites; a caller that needs it longer must copy it. Without one, the stored URL
// is returned as it is.
const tq7Api::IString& Notification::GetUrl(const tq7Api::ICoordinates* position) const {
  if (!position || !position->IsValid()) return m_url;
  char tail[96];
  // x carries the latitude and y the longitude, each with six decimals: 47.5 and 19.04 give
  // "&x=47.500000&y=19.040000". The leading '&' continues a query, so the stored URL has to
  // contain one already.
  std::snprintf(tail, sizeof tail, "&x=%.6f&y=%.6f", position->GetLatitude(), position->GetLongitude());
  m_positionedUrl.Assign(m_url);
  Append(m_positionedUrl, tail);
  return m_positionedUrl;
}

// Builds the full copy first and swaps it in at the end, so the old items stay in place while the
// source is read. Assigning the list to itself changes nothing.
int NotificationList::Assign(const tq7Api::IList<tq7Api::WebLBS::INotification>& other) {
  if (&other == this) return 0;
  std::deque<Notification> copy;
  for (int i = 0; i < other.Count(); ++i) {
    const tq7Api::WebLBS::INotification* item = other.GetAt(i);
    // A null item in the source still takes a slot as a default notification, so count and indexes
    // match the source.
    copy.emplace_back();
    if (item) copy.back().CopyFrom(*item);
  }
  m_items.swap(copy);
  return 0;
}

const tq7Api::WebLBS::INotification* NotificationList::GetAt(int index) const {
  return index >= 0 && size_t(index) < m_items.size() ? &m_items[size_t(index)] : nullptr;
}

tq7Api::WebLBS::INotification* NotificationList::GetAt(int index) {
  return index >= 0 && size_t(index) < m_items.size() ? &m_items[size_t(index)] : nullptr;
}

// The index is checked before the type: a bad index gives -12, and a target that is not a
// Notification gives -15.
int NotificationList::CopyAt(tq7Api::WebLBS::INotification& out, int index) {
  if (index < 0 || size_t(index) >= m_items.size()) return -12;
  Notification* target = dynamic_cast<Notification*>(&out);
  if (!target) return -15;
  *target = m_items[size_t(index)];
  return 0;
}

int NotificationList::Remove(int index) {
  if (index < 0 || size_t(index) >= m_items.size()) return -12;
  m_items.erase(m_items.begin() + index);
  return 0;
}

// Copies the item before the container changes, so an item that already belongs to this list can
// be passed in.
int NotificationList::Add(const tq7Api::WebLBS::INotification& item) {
  Notification copy;
  copy.CopyFrom(item);
  m_items.push_back(copy);
  return 0;
}

// The list keeps ownership of the returned item. Later additions at the end leave the pointer
// valid, but Insert, Remove, Clear and Assign may not.
tq7Api::WebLBS::INotification* NotificationList::AddNew() {
  m_items.emplace_back();
  return &m_items.back();
}

int NotificationList::Insert(const tq7Api::WebLBS::INotification& item, int index) {
  // An index equal to the size is accepted and appends, unlike in Remove and CopyAt, where it is
  // out of range.
  if (index < 0 || size_t(index) > m_items.size()) return -12;
  Notification copy;
  // The copy is finished before insert shifts the elements, which matters when item refers to one
  // of them.
  copy.CopyFrom(item);
  m_items.insert(m_items.begin() + index, copy);
  return 0;
}

// ---------------------------------------------------------------------------
// Notifications

void ServicePrivateData::NotificationsResponse::BindFields(AbstractStructureDecoder& d) {
  // Ties the field numbers of the reply to the members the decoder fills in. They must agree with
  // what the shop sends.
  d.BindVarInt(1, &type);
  d.BindBytes(2, &url);
  d.BindVarInt(3, &flags);
}

// Fields absent from a record are not written, so without this reset they would keep the previous
// record's values. The list pointer is left alone, since it is set once by the worker's
// constructor.
void ServicePrivateData::NotificationsResponse::OnDecodeBegin(uint8&) {
  type = 0;
  flags = 0;
  url.Clear();
}

// Turns each decoded record into one list entry. The callbacks decode under the worker's lock, so
// the list grows under it too.
void ServicePrivateData::NotificationsResponse::OnDecodeEnd(uint8&) {
  if (!list) return;
  // The cast holds because NotificationList::AddNew creates Notification objects and nothing else.
  Notification* n = static_cast<Notification*>(list->AddNew());
  n->Set(type, url.GetString(), url.GetDataLength(), flags);
}

ServicePrivateData::ServicePrivateData(IHost* host, HTTPConnectionPool* pool)
    : m_pHost(host), m_pPool(pool ? pool : tq7Platform::GetConnectionPool()), m_decoder(&m_record) {
  m_record.list = &m_list;
  if (m_pPool) m_pPool->RegisterOwner(kOwnerId);
}

ServicePrivateData::~ServicePrivateData() {
  bool running;
  {
    // The flag is copied out and the lock released before cancelling, since the pool's callbacks
    // take the same lock.
    tq7PAutoLock lock(m_lock);
    running = m_inProgress;
  }
  // No callback may reach the worker once it is gone.
  if (running && m_pPool) m_pPool->Cancel(kOwnerId, false, 0, true, true);
  // Comes after the pool's cancel, because a completion arriving during it can still queue a
  // Deliver call on this object.
  tq7PEmulTimer::CancelCalls(this);
}

namespace {

// The unquoted value of key as the link carries it: the pair parser folds
// unquoted values to lower case, which would break addresses and titles.
bool ValueAsSent(const char* pairs, const char* key, std::string& out) {
  const size_t keyLength = std::strlen(key);
  for (const char* pos = pairs; pos && *pos;) {
    const char* end = std::strchr(pos, '&');
    const std::string pairText(pos, end ? size_t(end - pos) : std::strlen(pos));
    pos = end ? end + 1 : nullptr;
    const size_t eq = pairText.find('=');
    if (eq == std::string::npos) continue;
    size_t b = 0, e = eq;
    while (b < e && std::isspace(static_cast<unsigned char>(pairText[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(pairText[e - 1]))) --e;
    if (e - b != keyLength || strncasecmp(pairText.c_str() + b, key, keyLength) != 0) continue;
    size_t v = eq + 1;
    while (v < pairText.size() && std::isspace(static_cast<unsigned char>(pairText[v]))) ++v;
    // A quoted value is left to the pair parser, which folds only unquoted ones; false makes the
    // caller keep the parser's result.
    if (v < pairText.size() && pairText[v] == '"') return false;
    size_t ve = pairText.size();
    while (ve > v && std::isspace(static_cast<unsigned char>(pairText[ve - 1]))) --ve;
    out = pairText.substr(v, ve - v);
    return true;
  }
  return false;
}

}  // namespace

// Returns true only for a link that starts with the scheme, compared case-sensitively, and has a
// "commands" pair. The result does not depend on an observer being set.
bool ServicePrivateData::HandleUrl(const tq7Api::IString& url) {
  // Cleared before any check, so a link that is turned down leaves no parameters of an earlier one
  // behind.
  m_linkParameters.Clear();
  const tq7PAString text = Utf8(url);
  const size_t scheme = sizeof kScheme - 1;
  if (std::strncmp(text.GetString(), kScheme, scheme) != 0) return false;
  TPropertyMap pairs;
  ParsePropertyString(pairs, text.GetString() + scheme, '&', '=');
  if (!pairs.lookup(tq7PAString("commands"))) return false;
  for (auto it = pairs.begin(); it != pairs.end(); ++it) m_linkParameters.SetTyped(it->first.GetString(), it->second.GetString());
  // The page's address and title keep their case.
  for (const char* key : {"openurl_url", "openurl_title"}) {
    std::string value;
    if (ValueAsSent(text.GetString() + scheme, key, value)) m_linkParameters.SetTyped(key, value.c_str());
  }
  // Delivered by a timer call, so the observer is not entered from inside HandleUrl. The call
  // reads m_linkParameters when it runs: if a second link comes first, its parameters are the ones
  // seen.
  if (m_pObserver) tq7PEmulTimer::CallLater(0, tq7std::procedure<void>(this, &ServicePrivateData::DeliverOperation));
  return true;
}

void ServicePrivateData::DeliverOperation() {
  // The observer is tested again, as it may have been removed since the call was queued.
  if (m_pObserver) m_pObserver->OnOperation(m_linkParameters);
}

// Starts one fetch and returns true once the pool has taken it; the outcome then arrives through
// the observer. False means that nothing was started and no callback follows.
bool ServicePrivateData::RetrieveNotifications(const uint32* pair, const tq7Api::ICoordinates* position,
                                               const tq7Api::ICoordinates* secondPosition) {
  std::shared_ptr<tq7PBinMemOutputStream> body;
  tq7PAString url;
  {
    tq7PAutoLock lock(m_lock);
    // Stays set until Deliver has run, so a new fetch cannot clear the list while the decoder is
    // still filling it.
    if (m_inProgress) return false;
    if (!SignedIn(m_pHost)) return false;
    m_list.Clear();
    // m_pHost needs no null test here, because SignedIn is false without a host.
    const tq7PAString address = m_pHost->GetShopAddress();
    if (address.IsEmpty()) return false;
    ShopRequest request(kRequestSize);
    request.AddText(10, SessionOf(m_pHost));
    request.AddText(18, m_pHost->GetLanguageCodeText());
    if (pair) {
      request.AddUInt(3, pair[0]);
      request.AddUInt(4, pair[1]);
    }
    if (position) {
      PutDouble(request.Encoder(), 6, position->GetLatitude());
      PutDouble(request.Encoder(), 7, position->GetLongitude());
    }
    // The second position in the two fields after the first one's.
    if (secondPosition) {
      PutDouble(request.Encoder(), 8, secondPosition->GetLatitude());
      PutDouble(request.Encoder(), 9, secondPosition->GetLongitude());
    }
    body = request.Finish();
    if (!body || !m_pPool) return false;
    url.Format("%s/shop_retrieve_notifications", address.GetString());
    // Set before the request, since the pool may complete on its own thread before Request
    // returns. The lock ends here so that those callbacks can take it.
    m_inProgress = true;
  }
  tq7PStreamPtr stream = body;
  if (m_pPool->Request(url, stream, this, kOwnerId, 0, false, nullptr, 0, 0, nullptr) == 1) return true;
  tq7PAutoLock lock(m_lock);
  // The pool did not accept the request, so no completion will clear the mark.
  m_inProgress = false;
  return false;
}

bool ServicePrivateData::CancelRetrieveNotifications() {
  {
    tq7PAutoLock lock(m_lock);
    if (!m_inProgress) return false;
  }
  // m_inProgress is not cleared here but in Deliver. Until that has run, a new fetch is still
  // refused.
  if (m_pPool) m_pPool->Cancel(kOwnerId, false, 0, true, false);
  return true;
}

void ServicePrivateData::HeaderRecieved(const HttpEngineHeader& header) {
  tq7PAutoLock lock(m_lock);
  m_httpStatus = header.GetStatus();
  // Drops whatever a broken-off earlier reply left in the decoder, so each response starts at a
  // record boundary.
  m_decoder.Reset();
}

int ServicePrivateData::DataReceived(const void* data, uint32 size) {
  tq7PAutoLock lock(m_lock);
  // A refusal's page holds no notifications.
  if (m_httpStatus >= 300) return 0;
  // Once decoding has failed, the rest of the body is refused as well.
  if (m_decoder.HasError()) return -21;
  TDecodeInput in{static_cast<const uint8*>(data), static_cast<const uint8*>(data) + size};
  // Goes on until the chunk is used up, whatever Decode returns, because one body can hold several
  // notifications.
  while (in.pos < in.end) {
    m_decoder.Decode(in);
    if (m_decoder.HasError()) return -21;
  }
  return 0;
}

void ServicePrivateData::HttRequestCompleted(int result) {
  tq7PAutoLock lock(m_lock);
  TQ7_LOG(TQ7_LOG_VERBOSE, "WEB LBS http request completed %d", result);
  // A transfer that went through but was answered with, say, 404 becomes -21. A transfer that
  // failed keeps its own code.
  if (result == 0 && m_httpStatus >= 300) result = -21;
  // Reset so that a later request that ends before any headers is not judged by this status.
  m_httpStatus = 0;
  tq7PEmulTimer::CallLater(0, tq7std::procedure<void>(this, &ServicePrivateData::Deliver, int32(result)));
}

// Runs from the timer call and ends the fetch. The mark is cleared first, so the observer may
// start the next fetch from its callback; that clears the very list it was handed.
void ServicePrivateData::Deliver(int32 result) {
  {
    tq7PAutoLock lock(m_lock);
    m_inProgress = false;
  }
  if (!m_pObserver) return;
  if (result == 0) m_pObserver->OnNotificationsRetrieved(m_list);
  else m_pObserver->OnNotificationsRetrieveError(result);
}

Service::Service(IHost* host, HTTPConnectionPool* pool) : m_pData(new ServicePrivateData(host, pool)) {}

Service::~Service() { delete m_pData; }

// ---------------------------------------------------------------------------
// Push registration

void PushNotificationServicePrivate::PushNotificationResponse::BindFields(AbstractStructureDecoder& d) {
  d.BindVarInt(1, &result);
}

// Zero means success, so a record that omits field 1 counts as accepted. A reply without any
// record keeps the 1 set in HeaderRecieved and counts as refused.
void PushNotificationServicePrivate::PushNotificationResponse::OnDecodeBegin(uint8&) { result = 0; }

PushNotificationServicePrivate::PushNotificationServicePrivate(IHost* host, HTTPConnectionPool* pool)
    : m_pHost(host), m_pPool(pool ? pool : tq7Platform::GetConnectionPool()), m_decoder(&m_reply) {
  if (m_pPool) m_pPool->RegisterOwner(kOwnerId);
}

PushNotificationServicePrivate::~PushNotificationServicePrivate() {
  bool running;
  {
    tq7PAutoLock lock(m_lock);
    running = m_state == kRunning;
  }
  // Only a running transfer needs the pool. A scheduled retry is dropped by the CancelCalls below,
  // as is an outcome queued during this cancel.
  if (running && m_pPool) m_pPool->Cancel(kOwnerId, false, 0, true, true);
  tq7PEmulTimer::CancelCalls(this);
}

int32 PushNotificationServicePrivate::GetState() {
  tq7PAutoLock lock(m_lock);
  return m_state;
}

// Returns 0 when the token was sent, will be sent by a retry, or waits for shop and sign-in. Bad
// arguments give -15 and a request that could not be started gives -1; in neither case is the
// listener called for this attempt.
int32 PushNotificationServicePrivate::AsyncSetPushNotificationToken(const tq7Api::IString& token,
                                                                     tq7Api::IProgressListener* listener) {
  TQ7_LOG(TQ7_LOG_ERROR, "PushNotificationServicePrivate::%s", "AsyncSetPushNotificationToken");
  const int32 r = InitOperation(token, listener);
  if (r == 0) {
    BuildRequestBody();
    return MakeRequest();
  }
  if (r == -3) {
    // The running or scheduled registration goes on with the new token.
    BuildRequestBody();
    return 0;
  }
  return r;
}

// Stores token and listener and tells the caller how to go on: 0 to send now, -3 when a
// registration is already under way. That -3 stays internal, as the caller turns it into 0.
int32 PushNotificationServicePrivate::InitOperation(const tq7Api::IString& token,
                                                    tq7Api::IProgressListener* listener) {
  int32 state;
  {
    tq7PAutoLock lock(m_lock);
    state = m_state;
  }
  TQ7_LOG(TQ7_LOG_ERROR, "PushNotificationServicePrivate::%s ( Status: %d )", "InitOperation", int(state));
  TQ7_ASSERT_TEXT(token.GetLength() != 0, "pushNotificationToken.GetLength()");
  TQ7_ASSERT_TEXT(listener != nullptr, "listener");
  // Refused before anything is stored, so an earlier token and its listener stay in effect.
  if (token.GetLength() == 0 || !listener) return -15;
  {
    tq7PAutoLock lock(m_lock);
    m_pendingToken.Assign(token);
    m_pListener = listener;
  }
  if (state == kIdle) return 0;
  // The token is stored before this cancel. When the transfer ends with -3, OnError schedules a
  // retry, and that retry picks up the new token.
  if (state == kRunning) Cancel(false);
  return -3;
}

void PushNotificationServicePrivate::BuildRequestBody() {
  // The session is fetched before the lock is taken, so the host is not called while it is held.
  tq7PAString registered, pending, session = SessionOf(m_pHost);
  {
    tq7PAutoLock lock(m_lock);
    registered = Utf8(m_registeredToken);
    pending = Utf8(m_pendingToken);
  }
  ShopRequest request(kRequestSize);
  request.AddText(1, tq7PSystem::GetFixedIdentifier());
  request.AddText(2, "Android");
  // The token the shop already has goes out next to the new one in field 4. It is empty until a
  // registration succeeds or SetRegisteredToken is called.
  request.AddText(3, registered);
  request.AddText(4, pending);
  request.AddText(5, session);
  std::shared_ptr<tq7PBinMemOutputStream> body = request.Finish();
  tq7PAutoLock lock(m_lock);
  m_body = body;
}

int32 PushNotificationServicePrivate::MakeRequest() {
  const tq7PAString address = m_pHost ? m_pHost->GetShopAddress() : tq7PAString();
  // No address or no sign-in is not an error: the registration is parked and tried again every 10
  // s until both are there. The 0 tells Retry that the next attempt is already scheduled.
  if (address.IsEmpty() || !SignedIn(m_pHost)) {
    TQ7_LOG(TQ7_LOG_ERROR, "PushNotificationServicePrivate::%s ( Shop Unavailable )", "MakeRequest");
    RetryRequest(kRetrySeconds);
    return 0;
  }
  TQ7_LOG(TQ7_LOG_ERROR, "PushNotificationServicePrivate::%s ( Making push request )", "MakeRequest");
  // The session and the registered token of this moment: a token sent
  // before sign-in is sent with the session once there is one.
  BuildRequestBody();
  std::shared_ptr<tq7PBinMemOutputStream> body;
  {
    tq7PAutoLock lock(m_lock);
    // The local pointer keeps this body alive if a new token replaces m_body while the request is
    // being made.
    body = m_body;
  }
  if (!body || !m_pPool) return -1;
  tq7PAString url;
  url.Format("%s/shop_add_push_notification", address.GetString());
  tq7PStreamPtr stream = body;
  int32 before;
  {
    // Set before the pool may call back on its own thread.
    tq7PAutoLock lock(m_lock);
    // Remembered for the case that the pool refuses: a first attempt falls back to idle, a retry
    // to retry scheduled.
    before = m_state;
    m_state = kRunning;
  }
  if (m_pPool->Request(url, stream, this, kOwnerId, 0, false, nullptr, 0, 0, nullptr) == 1) return 0;
  tq7PAutoLock lock(m_lock);
  m_state = before;
  return -1;
}

void PushNotificationServicePrivate::HeaderRecieved(const HttpEngineHeader& header) {
  tq7PAutoLock lock(m_lock);
  TQ7_LOG(TQ7_LOG_ERROR, "PushNotificationServicePrivate::%s", "HeaderRecieved");
  m_httpStatus = header.GetStatus();
  // No reply record yet: no success.
  m_reply.result = 1;
  if (m_httpStatus != 200)
    TQ7_LOG(TQ7_LOG_ERROR, "PushNotificationServicePrivate::%s (Status Code: %d)", "HeaderRecieved",
            int(m_httpStatus));
  // A new response starts with an empty decoder, whatever the previous one left unfinished.
  m_decoder.Reset();
}

int PushNotificationServicePrivate::DataReceived(const void* data, uint32 size) {
  tq7PAutoLock lock(m_lock);
  if (m_decoder.HasError()) return -21;
  TDecodeInput in{static_cast<const uint8*>(data), static_cast<const uint8*>(data) + size};
  while (in.pos < in.end) {
    if (m_decoder.Decode(in)) break;
    if (m_decoder.HasError()) return -21;
  }
  // Bytes left over after the point where Decode reports true make the reply invalid, so just one
  // record is accepted.
  return in.pos < in.end ? -21 : 0;
}

void PushNotificationServicePrivate::HttRequestCompleted(int result) {
  tq7PAutoLock lock(m_lock);
  TQ7_LOG(TQ7_LOG_ERROR, "PushNotificationServicePrivate::%s ( Error Code: %d )", "HttRequestCompleted", result);
  // A refusal is no registration whatever its page says.
  const bool ok = result == 0 && m_reply.result == 0 && m_httpStatus == 200;
  m_httpStatus = 0;
  if (ok) {
    tq7PEmulTimer::CallLater(0, tq7std::procedure<void>(this, &PushNotificationServicePrivate::OnSuccess));
  } else {
    // Success needs all three conditions, so the code passed on can be 0: a completed transfer
    // with status 500 reaches OnError as 0 and is retried like any other failure.
    tq7PEmulTimer::CallLater(0, tq7std::procedure<void>(this, &PushNotificationServicePrivate::OnError,
                                                         int32(result)));
  }
}

void PushNotificationServicePrivate::OnSuccess() {
  tq7Api::IProgressListener* listener;
  {
    tq7PAutoLock lock(m_lock);
    // Idle is set before the listener is told, so it can start another registration from its
    // callback.
    m_state = kIdle;
    // From now on this token goes out as the registered one in field 3.
    m_registeredToken.Assign(m_pendingToken);
    listener = m_pListener;
  }
  TQ7_ASSERT_TEXT(listener != nullptr, "m_listener");
  if (listener) listener->NotifyComplete(0, nullptr);
}

void PushNotificationServicePrivate::OnError(int32 code) {
  tq7Api::IProgressListener* listener = nullptr;
  bool told = false;
  {
    tq7PAutoLock lock(m_lock);
    // A cancelled transfer ends here in one of two ways. With m_abort set, the listener gets -3
    // and the registration is over. Without it, the cancel made room for a new token, so control
    // falls through to RetryRequest and the state goes from idle to retry scheduled.
    if (code == -3 && m_state == kRunning) {
      TQ7_LOG(TQ7_LOG_ERROR, "PushNotificationServicePrivate::%s ( Request Canceled: %d )", "OnError", int(code));
      m_state = kIdle;
      if (m_abort) {
        m_abort = false;
        listener = m_pListener;
        told = true;
      }
    }
  }
  if (told) {
    TQ7_ASSERT_TEXT(listener != nullptr, "m_listener");
    if (listener) listener->NotifyComplete(-3, nullptr);
    return;
  }
  RetryRequest(kRetrySeconds);
}

// State and timer are set under one lock, so Cancel cannot see one without the other. 10 seconds
// become a delay of 10000 ms.
void PushNotificationServicePrivate::RetryRequest(uint64 seconds) {
  tq7PAutoLock lock(m_lock);
  m_state = kRetryScheduled;
  TQ7_LOG(TQ7_LOG_ERROR, "PushNotificationServicePrivate::%s ( Retrying send push notification token in %llu seconds )",
          "RetryRequest", static_cast<unsigned long long>(seconds));
  tq7PEmulTimer::CallLater(uint32(seconds * 1000), tq7std::procedure<void>(this, &PushNotificationServicePrivate::Retry));
}

void PushNotificationServicePrivate::Retry() {
  {
    tq7PAutoLock lock(m_lock);
    // Withdrawn meanwhile (an abort).
    if (m_state != kRetryScheduled) return;
  }
  const int32 r = MakeRequest();
  // A nonzero result means MakeRequest scheduled nothing itself, so the retry scheduled here is
  // the only one pending.
  if (r != 0) {
    TQ7_LOG(TQ7_LOG_ERROR, "PushNotificationServicePrivate::%s ( Can't make HTTP request for retry! Error code: %d )",
            "Retry", int(r));
    // Not left waiting for a call that never comes.
    RetryRequest(kRetrySeconds);
  }
}

// With abort true the registration is given up and the listener hears -3. With false only the
// running transfer is stopped, so that a newer token can be sent.
void PushNotificationServicePrivate::Cancel(bool abort) {
  tq7Api::IProgressListener* listener = nullptr;
  bool cancelTransfer = false;
  {
    tq7PAutoLock lock(m_lock);
    TQ7_LOG(TQ7_LOG_ERROR, "PushNotificationServicePrivate::%s", "Cancel");
    if (m_state == kIdle) {
      TQ7_LOG(TQ7_LOG_ERROR, "PushNotificationServicePrivate::%s Nothing to abort", "Cancel");
      return;
    }
    if (abort) {
      m_abort = true;
      // No transfer is running that could report the end, so the abort is completed here: timer
      // dropped, state idle, listener told below.
      if (m_state == kRetryScheduled) {
        TQ7_LOG(TQ7_LOG_ERROR, "PushNotificationServicePrivate::%s Aborting - Cancel all single shot timers", "Cancel");
        tq7PEmulTimer::CancelCalls(this);
        m_state = kIdle;
        m_abort = false;
        listener = m_pListener;
      } else {
        // m_abort stays set for OnError, which tells the listener once the transfer has ended.
        cancelTransfer = true;
      }
    } else {
      // The waiting retry builds its body when it fires and takes the new token by itself.
      if (m_state == kRetryScheduled) return;
      cancelTransfer = true;
    }
  }
  // Told outside the lock, so the listener may call back into the service.
  if (listener) {
    listener->NotifyComplete(-3, nullptr);
    return;
  }
  if (cancelTransfer && m_pPool) {
    TQ7_LOG(TQ7_LOG_ERROR, "PushNotificationServicePrivate::%s Cancel all HTTP requests", "Cancel");
    m_pPool->Cancel(kOwnerId, false, 0, true, false);
  }
}

PushNotificationService::PushNotificationService(IHost* host, HTTPConnectionPool* pool)
    : m_pData(new PushNotificationServicePrivate(host, pool)) {}

// Deleting the worker also stops its transfer and timers; the listener is not told.
PushNotificationService::~PushNotificationService() { delete m_pData; }

}  // namespace weblbs

/*
 * Runs HTTP requests one at a time per engine, using libcurl on a worker thread that the engine
 * keeps. A request enters through Accept, which stores it under m_lock and wakes the worker; Run
 * then calls Execute, which configures the curl handle, performs the transfer and reports the end
 * to the observer. During the transfer libcurl calls OnHeader, OnWrite, OnRead and OnProgress on
 * that same worker; they move the data, count traffic and notice a cancel or timeout. The curl
 * handle and its DNS share outlive a request and are replaced after ResetConnection. The public
 * methods that start or steer a request forward to HttpEnginePrivate.
 */
#include "Platform/Internet/HttpEngines/HttpEngine.h"

#include <curl/curl.h>
#include <pthread.h>
#include <strings.h>
#include <time.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <optional>

#include "Platform/Internet/StructureDecoder.h"
#include "Platform/Logger.h"
#include "Platform/Streams/MemStream.h"
#include "Platform/Streams/PlatformRegistries.h"
#include "Platform/System.h"
#include "Platform/Thread.h"
#include "Platform/ThreadSync.h"
#include "Platform/TQ7Platform.h"

namespace {

std::atomic<int> g_defaultConnectTimeout{0};
std::atomic<int> g_defaultOperationTimeout{0};
// Guards g_caBundle. Configure takes it while holding an engine's m_lock, so code holding g_caLock
// must not go on to take an m_lock.
tq7PCriticalSection g_caLock;
char g_caBundle[1024] = {};

const char kAcceptedEncodings[] = "x-gzip, x-deflate, gzip, deflate, tq7-lzma-chunked";

// Microseconds from a clock that setting the wall time does not move, so such a change neither
// triggers nor delays a timeout.
int64 MonotonicUs() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return int64(t.tv_sec) * 1000000 + t.tv_nsec / 1000;
}

void LogLine(int32 level, const char* format, ...) __attribute__((format(printf, 2, 3)));
void LogLine(int32 level, const char* format, ...) {
  // A line the hook's level drops is not even formatted; the others are
  // formatted once, by the logger (not first here and then again as "%s").
  tq7Platform* platform = tq7Platform::Get();
  tq7PLogger* logger = platform ? platform->GetLogger() : nullptr;
  if (!logger || logger->IsSuppressed(level)) return;
  va_list args;
  va_start(args, format);
  logger->Log(level, "HttpEnginePrivate::Execute", __FILE__, __LINE__, "E", format, args);
  va_end(args);
}

}  // namespace

// State shared between the calling threads and the worker is guarded by m_lock. The lock is also
// held while the observer receives headers and data, so another thread calling Cancel or IsBusy
// waits until that callback returns; an observer must not block there on such a thread. The
// completion callback runs without the lock.
class HttpEnginePrivate : public tq7PThread, public tq7PNetworkClient {
 public:
  // The defaults are copied here, so a later change of the operation default reaches only engines
  // created afterwards. The connect default is read again for each request in Configure.
  explicit HttpEnginePrivate(HttpEngine* owner)
      : m_pOwner(owner),
        m_connectTimeout(g_defaultConnectTimeout.load()),
        m_operationTimeout(g_defaultOperationTimeout.load()) {
    m_errorBuffer[0] = 0;
  }
  ~HttpEnginePrivate() override { Destroy(); }

  int Accept(const tq7PAString& url, const tq7PStreamPtr& body, HttpEngineObserver* observer, uint64 resume);
  int Cancel(int wait, int code);
  bool IsBusy() {
    tq7PAutoLock lock(m_lock);
    return m_busy;
  }
  void SetConnectTimeout(int s) {
    tq7PAutoLock lock(m_lock);
    m_connectTimeout = s;
  }
  // OnProgress reads this value on each call, so a change also affects a running transfer, whereas
  // a new connect timeout waits for the next Configure.
  void SetOperationTimeout(int s) {
    tq7PAutoLock lock(m_lock);
    m_operationTimeout = s;
  }

  // tq7PNetworkClient
  void ResetConnection() override { m_resetConnection.store(true); }
  // The conversion to int selects the other overload; passing the bool on unchanged would make
  // this method call itself without end.
  void Cancel(bool wait, int32 code) override { Cancel(wait ? 1 : 0, code); }

  void Run() override;

  // libcurl callbacks
  static size_t OnHeader(char* data, size_t size, size_t count, void* self);
  static size_t OnWrite(char* data, size_t size, size_t count, void* self);
  static size_t OnRead(char* data, size_t size, size_t count, void* self);
  static int OnProgress(void* self, curl_off_t dlTotal, curl_off_t dlNow, curl_off_t ulTotal, curl_off_t ulNow);

 private:
  void Destroy();
  void Execute();
  int Configure(curl_slist*& headers);
  // Restarts the inactivity period; the callbacks call it with m_lock held whenever bytes have
  // moved.
  void Touch() {
    if (m_operationTimeout > 0) m_lastActivity = MonotonicUs();
  }
  // The flag is tested first because m_workerId holds no thread until Run has stored it.
  bool OnOwnThread() const { return m_hasWorkerId.load() && pthread_equal(pthread_self(), m_workerId); }
  // The pending header text, parsed. The engine parses into one header
  // object, request after request, so that the known names keep their
  // storage; text that holds no complete header is parsed into a new object
  // in spare instead (the reused one would keep the last status).
  const HttpEngineHeader& ParseHeader(std::optional<HttpEngineHeader>& spare) {
    // The returned reference points into m_header or into the caller's spare, so it must be used
    // before the next parse and before spare goes out of scope.
    if (m_header.Parse(m_headerText, 0, 1)) return m_header;
    spare.emplace();
    spare->Parse(m_headerText, 0, 0);
    return *spare;
  }
  void ReportTraffic(double down, double up);

  HttpEngine* m_pOwner;
  tq7PSemaphore m_wake;
  tq7PCriticalSection m_lock;
  // Monotonic microseconds of the last activity. 0 switches the timeout check off, and Execute may
  // set a time in the future to leave room for connecting.
  int64 m_lastActivity = 0;
  // Raw header of the latest response that the observer has not received yet; emptied once
  // dispatched, which keeps OnWrite from delivering it again with the next block.
  tq7PAString m_headerText;
  HttpEngineHeader m_header;
  tq7PAString m_url;
  tq7PStreamPtr m_body;
  // Set from Accept until just before the completion callback; not deleted here.
  HttpEngineObserver* m_pObserver = nullptr;
  bool m_destroying = false;
  // Starts true, so the first Execute creates the handle.
  std::atomic<bool> m_resetConnection{true};
  bool m_cancelled = false;
  // True from Accept until just before the completion callback. It refuses a second request, and
  // when clear at a wake-up it tells Run to leave.
  bool m_busy = false;
  // When not 0, this is the code the observer receives, in place of the transfer's own result.
  int m_cancelCode = 0;
  int m_connectTimeout;
  int m_operationTimeout;
  uint64 m_resumeOffset = 0;
  CURL* m_pCurl = nullptr;
  CURLSH* m_pShare = nullptr;
  // Totals of the current transfer already passed to the traffic counter.
  double m_reportedDown = 0;
  double m_reportedUp = 0;
  char m_errorBuffer[CURL_ERROR_SIZE];
  pthread_t m_workerId{};
  std::atomic<bool> m_hasWorkerId{false};
};

int HttpEnginePrivate::Accept(const tq7PAString& url, const tq7PStreamPtr& body, HttpEngineObserver* observer,
                              uint64 resume) {
  tq7PAutoLock lock(m_lock);
  if (m_busy) return HTTP_BUSY;
  if (m_destroying || !observer) return HTTP_FAILED;
  m_pObserver = observer;
  m_url = url;
  m_body = body;
  m_resumeOffset = resume;
  // The stream may have been read or written before, which leaves its position elsewhere; sending
  // has to start at the first byte.
  if (m_body) m_body->SeekToBegin();
  // The cancel state belongs to the request from here on: a cancel between
  // this call and the worker picking the request up is kept.
  m_cancelled = false;
  m_cancelCode = 0;
  // The thread starts with the first request and serves the later ones too. If it cannot start,
  // observer and body are dropped again and the engine stays idle.
  if (!HasThread() && !Start(false, 0, 0)) {
    m_pObserver = nullptr;
    m_body.reset();
    return HTTP_FAILED;
  }
  // Run reads m_busy under the same lock, so it cannot see the wake-up below without the flag and
  // mistake it for the signal to end.
  m_busy = true;
  m_wake.Post();
  return HTTP_OK;
}

// On an idle engine this has no lasting effect, as the next Accept clears both fields.
int HttpEnginePrivate::Cancel(int wait, int code) {
  {
    tq7PAutoLock lock(m_lock);
    m_cancelCode = code;
    m_cancelled = true;
  }
  // The worker itself clears m_busy, so waiting on its own thread would never end. The flag drops
  // before the completion callback, so that callback may still be running when a waiting caller
  // returns.
  if (wait == 1 && !OnOwnThread()) {
    while (IsBusy()) tq7PThread::Sleep(1);
  }
  return 0;
}

void HttpEnginePrivate::Run() {
  // The id is written before the flag, so whoever sees the flag set also reads a valid id.
  m_workerId = pthread_self();
  m_hasWorkerId.store(true);
  for (;;) {
    m_wake.Wait();
    {
      tq7PAutoLock lock(m_lock);
      // A wake-up without a request comes from Destroy and ends the thread.
      if (!m_busy) break;
    }
    Execute();
  }
  bool destroying;
  {
    tq7PAutoLock lock(m_lock);
    destroying = m_destroying;
  }
  TQ7_ASSERT_TEXT(destroying, "m_destroying");
}

// Called with m_lock held. Execute resets the handle after each request, so every option has to be
// set again here. Failures are collected in bad and reported once at the end; headers goes back to
// the caller, since libcurl uses the list during the transfer without copying it.
int HttpEnginePrivate::Configure(curl_slist*& headers) {
  CURL* c = m_pCurl;
  int bad = 0;
  auto set = [&bad](CURLcode r) { bad |= r != CURLE_OK; };
  set(curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L));
  tq7PAString proxyHost;
  int32 proxyPort = 0, proxyType = 0;
  tq7PRegistries::GetProxy(proxyHost, proxyPort, proxyType);
  if (!proxyHost.IsEmpty()) {
    set(curl_easy_setopt(c, CURLOPT_PROXY, proxyHost.GetString()));
    set(curl_easy_setopt(c, CURLOPT_PROXYPORT, long(proxyPort)));
    set(curl_easy_setopt(c, CURLOPT_PROXYTYPE, proxyType == 1 ? long(CURLPROXY_SOCKS5_HOSTNAME) : long(CURLPROXY_HTTP)));
  }
  set(curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L));
  set(curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L));
  {
    tq7PAutoLock lock(g_caLock);
    if (g_caBundle[0]) set(curl_easy_setopt(c, CURLOPT_CAINFO, g_caBundle));
  }
  set(curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, &HttpEnginePrivate::OnHeader));
  set(curl_easy_setopt(c, CURLOPT_HEADERDATA, this));
  set(curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &HttpEnginePrivate::OnWrite));
  set(curl_easy_setopt(c, CURLOPT_WRITEDATA, this));
  set(curl_easy_setopt(c, CURLOPT_READFUNCTION, &HttpEnginePrivate::OnRead));
  set(curl_easy_setopt(c, CURLOPT_READDATA, this));
  set(curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &HttpEnginePrivate::OnProgress));
  set(curl_easy_setopt(c, CURLOPT_XFERINFODATA, this));
  set(curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L));
  set(curl_easy_setopt(c, CURLOPT_ACCEPT_ENCODING, kAcceptedEncodings));
  set(curl_easy_setopt(c, CURLOPT_HTTP_CONTENT_DECODING, 1L));
  set(curl_easy_setopt(c, CURLOPT_HTTP_TRANSFER_DECODING, 1L));
  if (m_pShare) set(curl_easy_setopt(c, CURLOPT_SHARE, m_pShare));
  set(curl_easy_setopt(c, CURLOPT_DNS_CACHE_TIMEOUT, -1L));
  set(curl_easy_setopt(c, CURLOPT_ERRORBUFFER, m_errorBuffer));
  set(curl_easy_setopt(c, CURLOPT_URL, m_url.GetString()));
  // Of two settings the later one counts: with 5 for this engine and a process default of 10, the
  // connection gets 10 seconds. A default below 1 leaves the engine's 5 in force.
  if (m_connectTimeout >= 1) set(curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, long(m_connectTimeout)));
  int defaultConnect = g_defaultConnectTimeout.load();
  if (defaultConnect >= 1) set(curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, long(defaultConnect)));

  uint32 extra = m_pObserver->GetRequestHeaderCount();
  // A body of size 0 counts as none, and the request then goes out as a GET.
  bool withBody = m_body && m_body->GetSize() > 0;
  if (withBody) {
    set(curl_easy_setopt(c, CURLOPT_POST, 1L));
    set(curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(m_body->GetSize())));
    // libcurl reads this memory directly and does not copy it, so m_body must stay until the
    // transfer has ended. Other stream types are pulled through OnRead.
    if (m_body->GetStreamType() == TQ7_STREAM_MEMORY) {
      set(curl_easy_setopt(c, CURLOPT_POSTFIELDS, static_cast<tq7PBinMem*>(m_body.get())->GetData()));
    }
    headers = curl_slist_append(headers, "Content-Type: application/x-www-form-urlencoded");
    // A name without a value removes the header, so libcurl does not wait for an interim "100
    // Continue" before sending the body.
    if (headers) headers = curl_slist_append(headers, "Expect:");
    bad |= headers == nullptr;
  }
  for (uint32 i = 0; i < extra && !bad; ++i) {
    const char* line = m_pObserver->GetRequestHeader(i);
    if (!line) continue;
    // On failure the append returns null and leaves the old list intact; keeping the old pointer
    // lets Execute free it.
    curl_slist* grown = curl_slist_append(headers, line);
    if (!grown) bad = 1;
    headers = grown ? grown : headers;
  }
  if (headers) set(curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers));
  if (m_resumeOffset) {
    char range[32];
    // An open-ended range: offset 1000 gives "1000-", from byte 1000 to the end. libcurl copies
    // the text, so a local buffer is enough.
    snprintf(range, sizeof range, "%.0f-", double(m_resumeOffset));
    set(curl_easy_setopt(c, CURLOPT_RANGE, range));
  }
  return bad ? HTTP_BAD_DATA : HTTP_OK;
}

// libcurl gives running totals while the counter wants increments: totals of 1000 and then 1500
// add 1000 and then 500. A total that has not grown adds nothing.
void HttpEnginePrivate::ReportTraffic(double down, double up) {
  tq7PTrafficCounter* counter = tq7PRegistries::GetTrafficCounter();
  if (down > m_reportedDown) {
    if (counter) counter->AddReceived(int32(down - m_reportedDown));
    m_reportedDown = down;
  }
  if (up > m_reportedUp) {
    if (counter) counter->AddSent(int32(up - m_reportedUp));
    m_reportedUp = up;
  }
}

void HttpEnginePrivate::Execute() {
  int result = HTTP_OK;
  int curlCode = 0;
  tq7PAString loggable;
  {
    tq7PAutoLock lock(m_lock);
    m_headerText.Empty();
    loggable = HttpEngine::LoggableUrl(m_url);
  }
  // The handle goes before the share it uses. With a fresh handle the next transfer cannot reuse
  // an old connection.
  if (m_resetConnection.load() || !m_pCurl) {
    if (m_pCurl) curl_easy_cleanup(m_pCurl);
    if (m_pShare) tq7PRegistries::ReleaseDnsShare(m_pShare);
    m_pCurl = curl_easy_init();
    m_pShare = tq7PRegistries::AcquireHeldDnsShare();
    m_resetConnection.store(false);
  }
  curl_slist* headers = nullptr;
  if (!m_pCurl) {
    result = HTTP_NO_MEMORY;
  } else {
    {
      tq7PAutoLock lock(m_lock);
      result = Configure(headers);
      if (strncasecmp(m_url.GetString(), "https", 5) != 0) {
        LogLine(TQ7_LOG_WARNING, "[%p] Url:%s\n", static_cast<void*>(m_pOwner), loggable.GetString());
      }
      // libcurl counts each transfer from zero, so the reported totals must start there as well.
      m_reportedDown = m_reportedUp = 0;
      m_lastActivity = 0;
      // Places the last activity in the future to cover connecting. With both timeouts at 10 it
      // lies 20 seconds ahead, and OnProgress gives up about 31 seconds from now if nothing
      // arrives; the first bytes pull it back to the present.
      if (m_connectTimeout > 0 && m_operationTimeout > 0)
        m_lastActivity = MonotonicUs() + int64(m_connectTimeout + m_operationTimeout) * 1000000;
    }
    if (result == HTTP_OK) {
      // Blocks until the transfer ends. m_lock must be free here, because each callback takes it.
      curlCode = curl_easy_perform(m_pCurl);
      double seconds = 0;
      curl_off_t up = 0, down = 0, upSpeed = 0, downSpeed = 0;
      curl_easy_getinfo(m_pCurl, CURLINFO_TOTAL_TIME, &seconds);
      curl_easy_getinfo(m_pCurl, CURLINFO_SIZE_UPLOAD_T, &up);
      curl_easy_getinfo(m_pCurl, CURLINFO_SIZE_DOWNLOAD_T, &down);
      curl_easy_getinfo(m_pCurl, CURLINFO_SPEED_UPLOAD_T, &upSpeed);
      curl_easy_getinfo(m_pCurl, CURLINFO_SPEED_DOWNLOAD_T, &downSpeed);
      // Clears the options but keeps open connections, so the next request to the same host can
      // reuse one.
      curl_easy_reset(m_pCurl);
      {
        tq7PAutoLock lock(m_lock);
        // Counts the bytes that moved after the last progress call.
        ReportTraffic(double(down), double(up));
        // A callback that stops the transfer surfaces as some curl error, so the cancel flag takes
        // precedence over the mapped code.
        result = m_cancelled ? HTTP_CANCELLED : HttpEngine::MapCurlCode(curlCode);
      }
      if (curlCode != CURLE_OK) {
        LogLine(TQ7_LOG_ERROR, "Curl error: %s ", curl_easy_strerror(CURLcode(curlCode)));
      }
      LogLine(TQ7_LOG_WARNING,
              "[%p][%d][%s] cUrl stats: Time=%.3fsec Down size=%lld Down speed=%.3fkB/s Up size=%lld Up "
              "speed=%.3fkB/s",
              static_cast<void*>(m_pOwner), curlCode, loggable.GetString(), seconds, (long long)down,
              double(downSpeed) / 1000.0, (long long)up, double(upSpeed) / 1000.0);
      // A cancelled request has HTTP_CANCELLED as its result and therefore does not notify the
      // other clients.
      if (curlCode == CURLE_COULDNT_RESOLVE_HOST && result == HTTP_HOST_NOT_RESOLVED) {
        tq7PRegistries::NotifyNetworkClients(0, HTTP_HOST_NOT_RESOLVED);
      }
    } else {
      curl_easy_reset(m_pCurl);
    }
  }
  // Both paths above have reset the handle first, so it no longer refers to the list.
  if (headers) curl_slist_free_all(headers);

  m_lock.Lock();
  m_body.reset();
  HttpEngineObserver* observer = m_pObserver;
  // The engine is being destroyed: the observer gets neither header nor completion.
  if (m_destroying) {
    m_busy = false;
    m_lock.Unlock();
    return;
  }
  // Text is still pending when no body block arrived, as with a 204 reply; the observer gets the
  // header before the completion.
  if (!m_headerText.IsEmpty() && observer) {
    std::optional<HttpEngineHeader> spare;
    observer->DispatchHeader(ParseHeader(spare));
    m_headerText.Empty();
  }
  int code = m_cancelCode != 0 ? m_cancelCode : result;
  // Both fields are cleared before the callback, so the observer can start the next request on
  // this engine from within it. Clearing them afterwards would wipe out that request.
  m_pObserver = nullptr;
  m_busy = false;
  m_lock.Unlock();
  if (observer) observer->DispatchCompleted(code);
}

size_t HttpEnginePrivate::OnHeader(char* data, size_t size, size_t count, void* ptr) {
  HttpEnginePrivate* self = static_cast<HttpEnginePrivate*>(ptr);
  size_t n = size * count;
  tq7PAutoLock lock(self->m_lock);
  // Returning fewer bytes than offered makes libcurl abort the transfer; OnWrite uses the same
  // means.
  if (self->m_destroying) return 0;
  // A new status line after a complete block (a proxy's answer to CONNECT,
  // an interim reply): only the last response's header counts.
  if (n >= 5 && strncasecmp(data, "HTTP/", 5) == 0 && strstr(self->m_headerText.GetString(), "\r\n\r\n")) {
    self->m_headerText.Empty();
  }
  // The header bytes are not terminated: copy exactly n of them.
  if (!TQ7AppendBytes(self->m_headerText, self->m_headerText.GetLength(), data, uint32(n))) return 0;
  self->Touch();
  return n;
}

size_t HttpEnginePrivate::OnWrite(char* data, size_t size, size_t count, void* ptr) {
  HttpEnginePrivate* self = static_cast<HttpEnginePrivate*>(ptr);
  size_t n = size * count;
  tq7PAutoLock lock(self->m_lock);
  if (self->m_destroying || self->m_cancelled || !self->m_pObserver) return 0;
  if (!self->m_headerText.IsEmpty()) {
    std::optional<HttpEngineHeader> spare;
    const HttpEngineHeader& header = self->ParseHeader(spare);
    LogLine(TQ7_LOG_WARNING, "[%p] Headers recieved: X-TQ7-UP-ELAP_MS:%s X-TQ7-ELAP_MS:%s",
            static_cast<void*>(self->m_pOwner), header.GetValue("X-TQ7-UP-ELAP_MS").GetString(),
            header.GetValue("X-TQ7-ELAP_MS").GetString());
    self->m_pObserver->DispatchHeader(header);
    self->m_headerText.Empty();
    // The lock has been held since the check above, so a cancel seen here was made by the observer
    // during the header callback.
    if (self->m_cancelled) return 0;
  }
  int r = self->m_pObserver->DispatchData(data, uint32(n));
  // The observer's answer becomes the completion code if it is not 0. After a -5 the transfer
  // stops and the observer gets -5, not the HTTP_IO_ERROR that curl's write error maps to.
  self->m_cancelCode = r;
  if (r < 0) return 0;
  self->Touch();
  return n;
}

size_t HttpEnginePrivate::OnRead(char* data, size_t size, size_t count, void* ptr) {
  HttpEnginePrivate* self = static_cast<HttpEnginePrivate*>(ptr);
  tq7PAutoLock lock(self->m_lock);
  // Ends the transfer as aborted by callback, whereas returning 0 would mean that the body is
  // complete.
  if (self->m_destroying || self->m_cancelled || !self->m_body) return CURL_READFUNC_ABORT;
  size_t n = size * count;
  if (n > 0x7FFFFFFF) n = 0x7FFFFFFF;
  uint32 got = self->m_body->Read(data, uint32(n));
  self->Touch();
  return got;
}

// libcurl also calls this while no data moves, which is how a stalled transfer is noticed.
int HttpEnginePrivate::OnProgress(void* ptr, curl_off_t, curl_off_t dlNow, curl_off_t, curl_off_t ulNow) {
  HttpEnginePrivate* self = static_cast<HttpEnginePrivate*>(ptr);
  tq7PAutoLock lock(self->m_lock);
  if (self->m_operationTimeout > 0 && self->m_lastActivity != 0) {
    // Whole seconds, rounded down: with a timeout of 10, 10.9 seconds count as 10 and pass, and 11
    // trigger it. A start in the future gives a negative value, which never does.
    int64 elapsed = (MonotonicUs() - self->m_lastActivity) / 1000000;
    // A cancel that came first keeps its own code.
    if (elapsed > self->m_operationTimeout && !self->m_cancelled) {
      LogLine(TQ7_LOG_WARNING, "[%p] Operation timeout", static_cast<void*>(self->m_pOwner));
      self->m_cancelCode = HTTP_TIMED_OUT;
      self->m_cancelled = true;
    }
  }
  self->ReportTraffic(double(dlNow), double(ulNow));
  return self->m_cancelled ? 1 : 0;
}

// Unregisters first, so the registry no longer lists a client that is being torn down. Setting
// m_destroying then makes Accept refuse requests and the callbacks stop a running transfer.
void HttpEnginePrivate::Destroy() {
  tq7PRegistries::UnregisterNetworkClient(this);
  bool busy;
  {
    tq7PAutoLock lock(m_lock);
    m_destroying = true;
    busy = m_busy;
    if (busy) {
      m_cancelCode = HTTP_CANCELLED;
      m_cancelled = true;
    }
  }
  if (busy && !OnOwnThread()) {
    while (IsBusy()) tq7PThread::Sleep(1);
  }
  const bool worker = HasThread();
  // m_busy is clear by now, so this wake-up makes Run leave its loop.
  if (worker) m_wake.Post();
  // The worker is idle from here on (no request is taken once destroying is
  // set) and touches neither the handle nor the share again: they are
  // cleaned up while it wakes and leaves, not after (closing the handle's
  // connection is the longest step of the two).
  if (!busy || !OnOwnThread()) {
    if (m_pCurl) curl_easy_cleanup(m_pCurl);
    // Cleared so that the cleanup after the wait does not release the same handle twice.
    m_pCurl = nullptr;
    if (m_pShare) tq7PRegistries::ReleaseDnsShare(m_pShare);
    m_pShare = nullptr;
  }
  if (worker) WaitForEnd(5000);
  if (m_pCurl) curl_easy_cleanup(m_pCurl);
  m_pCurl = nullptr;
  if (m_pShare) tq7PRegistries::ReleaseDnsShare(m_pShare);
  m_pShare = nullptr;
  m_body.reset();
}

// ---- HttpEngine ----

HttpEngine::HttpEngine() : m_pPrivate(new HttpEnginePrivate(this)) {
  if (m_pPrivate) tq7PRegistries::RegisterNetworkClient(m_pPrivate);
}

HttpEngine::~HttpEngine() { delete m_pPrivate; }

// Without a private object the starting methods return HTTP_NO_MEMORY, while the setters and
// Cancel do nothing.
int HttpEngine::Get(const tq7PAString& url, HttpEngineObserver* observer, uint64 resumeOffset) {
  if (!m_pPrivate) return HTTP_NO_MEMORY;
  return m_pPrivate->Accept(url, tq7PStreamPtr(), observer, resumeOffset);
}

int HttpEngine::Post(const tq7PAString& url, const tq7PAString& body, HttpEngineObserver* observer,
                     uint64 resumeOffset) {
  if (!m_pPrivate) return HTTP_NO_MEMORY;
  // Saves copying the body for a busy engine. Accept checks again under the lock, since another
  // thread may start a request in between.
  if (m_pPrivate->IsBusy()) return HTTP_BUSY;
  tq7PBinMem* mem = new tq7PBinMem();
  if (!mem) return HTTP_NO_MEMORY;
  tq7PStreamPtr stream(mem);
  uint32 length = body.GetLength();
  if (length && mem->Write(body.GetString(), length) != length) return HTTP_NO_MEMORY;
  return m_pPrivate->Accept(url, stream, observer, resumeOffset);
}

int HttpEngine::Request(const tq7PAString& url, const tq7PStreamPtr& body, HttpEngineObserver* observer,
                        uint64 resumeOffset) {
  if (!m_pPrivate) return HTTP_NO_MEMORY;
  return m_pPrivate->Accept(url, body, observer, resumeOffset);
}

int HttpEngine::Cancel(int wait, int code) { return m_pPrivate ? m_pPrivate->Cancel(wait, code) : 0; }

bool HttpEngine::IsBusy() { return m_pPrivate && m_pPrivate->IsBusy(); }

void HttpEngine::SetConnectTimeout(int seconds) {
  if (m_pPrivate) m_pPrivate->SetConnectTimeout(seconds);
}

void HttpEngine::SetOperationTimeout(int seconds) {
  if (m_pPrivate) m_pPrivate->SetOperationTimeout(seconds);
}

void HttpEngine::ResetConnection() {
  if (m_pPrivate) m_pPrivate->ResetConnection();
}

void HttpEngine::SetDefaultConnectTimeout(int seconds) { g_defaultConnectTimeout.store(seconds); }
void HttpEngine::SetDefaultOperationTimeout(int seconds) { g_defaultOperationTimeout.store(seconds); }
int HttpEngine::GetDefaultConnectTimeout() { return g_defaultConnectTimeout.load(); }
int HttpEngine::GetDefaultOperationTimeout() { return g_defaultOperationTimeout.load(); }

// Used from the next Configure on. Null clears the path, and libcurl then keeps its own default; a
// path over 1023 characters is cut.
void HttpEngine::SetCertificateAuthorities(const char* path) {
  tq7PAutoLock lock(g_caLock);
  snprintf(g_caBundle, sizeof g_caBundle, "%s", path ? path : "");
}

// Codes not listed become HTTP_FAILED. The write and abort codes also arise when this engine's own
// callbacks stop a transfer; Execute then lets the cancel state override the mapping.
int HttpEngine::MapCurlCode(int code) {
  switch (code) {
    case CURLE_OK: return HTTP_OK;
    case CURLE_COULDNT_RESOLVE_PROXY: return HTTP_PROXY_NOT_RESOLVED;
    case CURLE_COULDNT_RESOLVE_HOST: return HTTP_HOST_NOT_RESOLVED;
    case CURLE_COULDNT_CONNECT: return HTTP_CANNOT_CONNECT;
    case CURLE_WRITE_ERROR:
    case CURLE_READ_ERROR: return HTTP_IO_ERROR;
    case CURLE_OUT_OF_MEMORY: return HTTP_NO_MEMORY;
    case CURLE_OPERATION_TIMEDOUT: return HTTP_TIMED_OUT;
    case CURLE_SSL_CONNECT_ERROR: return HTTP_CANNOT_CONNECT;
    case CURLE_BAD_DOWNLOAD_RESUME: return HTTP_BAD_RESUME;
    case CURLE_ABORTED_BY_CALLBACK: return HTTP_CANCELLED;
    case CURLE_SEND_ERROR: return HTTP_SEND_ERROR;
    case CURLE_RECV_ERROR: return HTTP_RECEIVE_ERROR;
    case CURLE_AGAIN: return HTTP_TRY_AGAIN;
    default: return HTTP_FAILED;
  }
}

tq7PAString HttpEngine::LoggableUrl(const tq7PAString& url) {
  const char* s = url.GetString();
  const char* cut = s + strcspn(s, "?#");
  const char* scheme = strstr(s, "://");
  const char* authority = scheme && scheme < cut ? scheme + 3 : s;
  const char* pathStart = authority + strcspn(authority, "/?#");
  if (pathStart > cut) pathStart = cut;
  const char* at = static_cast<const char*>(memchr(authority, '@', size_t(pathStart - authority)));
  tq7PAString out(s, uint32(authority - s));
  const char* hostStart = at ? at + 1 : authority;
  out.AppendN(hostStart, uint32(cut - hostStart));
  return out;
}

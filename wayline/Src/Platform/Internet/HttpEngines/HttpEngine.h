// One HTTP transfer channel: a worker thread that runs one request at a time
// through libcurl and reports header, body blocks and completion to the
// request's observer.
#pragma once
#include <memory>

#include "Platform/DString.h"
#include "Platform/Internet/HttpEngines/HttpEngineHeader.h"
#include "Platform/Internet/HttpEngines/HttpEngineObserver.h"
#include "Platform/Streams/Stream.h"
#include "Platform/TQ7MemMgr.h"
#include "Platform/TQ7Types.h"

typedef std::shared_ptr<tq7PStream> tq7PStreamPtr;

class HttpEnginePrivate;

// Results of transfers.
enum {
  HTTP_OK = 0,
  HTTP_FAILED = -1,
  HTTP_CANCELLED = -3,
  HTTP_IO_ERROR = -6,
  HTTP_BUSY = -10,
  HTTP_NO_MEMORY = -14,
  HTTP_BAD_DATA = -21,
  HTTP_TRY_AGAIN = -23,
  HTTP_CANNOT_CONNECT = -24,
  HTTP_SEND_ERROR = -26,
  HTTP_RECEIVE_ERROR = -27,
  HTTP_TIMED_OUT = -29,
  HTTP_HOST_NOT_RESOLVED = -30,
  HTTP_PROXY_NOT_RESOLVED = -31,
  HTTP_BAD_RESUME = -32,
};

class HttpEngine : public tq7Alloc {
 public:
  HttpEngine();
  virtual ~HttpEngine();

  // 0 accepted; -10 busy; -1 the worker cannot start.
  virtual int Get(const tq7PAString& url, HttpEngineObserver* observer, uint64 resumeOffset);
  // Also -14 when the body cannot be copied.
  virtual int Post(const tq7PAString& url, const tq7PAString& body, HttpEngineObserver* observer,
                   uint64 resumeOffset);
  // GET for an empty (or no) body, else POST of the stream.
  virtual int Request(const tq7PAString& url, const tq7PStreamPtr& body, HttpEngineObserver* observer,
                      uint64 resumeOffset);
  // With wait 1 returns once the worker has finished the request (except on
  // the engine's own thread, which cannot wait for itself).
  virtual int Cancel(int wait, int code);
  virtual bool IsBusy();
  virtual void SetConnectTimeout(int seconds);
  virtual void SetOperationTimeout(int seconds);
  virtual void ResetConnection();

  static void SetDefaultConnectTimeout(int seconds);
  static void SetDefaultOperationTimeout(int seconds);
  static int GetDefaultConnectTimeout();
  static int GetDefaultOperationTimeout();
  // A certificate bundle that replaces the system's trusted authorities
  // (null or empty: the system's). Verification always stays on.
  static void SetCertificateAuthorities(const char* path);
  // The engine's result for a libcurl code.
  static int MapCurlCode(int curlCode);
  // The URL as it may be logged: scheme, host and path, without user
  // information, query or fragment.
  static tq7PAString LoggableUrl(const tq7PAString& url);

 private:
  HttpEnginePrivate* m_pPrivate;
};

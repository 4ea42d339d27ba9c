// Small services of the public interface: the text filter of list screens,
// the lock of foreign threads, the debug interface and the proxy setting of
// online requests.
#pragma once
#include "ApiString.h"

namespace tq7Api {

// An item a text filter tests: its texts by index (null allowed).
class ITextFilterSource {
 public:
  virtual ~ITextFilterSource() {}
  virtual const IString* GetText(int index) const = 0;
  virtual int GetTextCount() const = 0;
};

// A word-prefix filter: every word of the filter text must begin a word of
// one of the item's texts.
class ITextFilter {
 public:
  virtual ~ITextFilter() {}
  virtual void Assign(const ITextFilter& other) = 0;
  virtual void SetText(const IString& text) = 0;
  virtual const IString& GetText() const = 0;
  virtual bool Matches(const ITextFilterSource& item) const = 0;
  // This filter narrows the other (its words begin with the other's, or it
  // adds words).
  virtual bool IsRefinementOf(const ITextFilter& other) const = 0;
  virtual bool IsSameAs(const ITextFilter& other) const = 0;
  virtual void Release() = 0;
};

// Brackets every call a thread the engine did not make makes into it.
class IExternalThreadSupport {
 public:
  virtual ~IExternalThreadSupport() {}
  virtual void EnterEngine() = 0;
  virtual void LeaveEngine() = 0;
  virtual void Release() = 0;
};

class IDebug {
 public:
  virtual ~IDebug() {}
  virtual void Log(int level, const char* format, ...) = 0;
  virtual void LogW(int level, const char16_t* format, ...) = 0;
  virtual long long GetMemoryInUse() = 0;
  virtual long long GetFreeMemory() = 0;
  virtual long long ResetMemoryPeak() = 0;
  virtual long long GetMemoryPeak() = 0;
  virtual void SetIgnoreGpsTime(bool ignore) = 0;
  virtual bool GetIgnoreGpsTime() = 0;
};

class IOffboardProxyFeature {
 public:
  virtual ~IOffboardProxyFeature() {}
  virtual void SetProxyOption(int option) = 0;
  // Host and port joined by a colon (":443" added without one); null or
  // empty: the default proxy host.
  virtual void SetProxy(const IString* address, bool flag) = 0;
  virtual const IString& GetProxyAddress() = 0;
  virtual bool GetProxyFlag() = 0;
  // The content server's base address that replaces the services list's
  // content service; null or empty: the services list's again.
  virtual void SetContentServer(const IString* address) = 0;
  virtual const IString& GetContentServer() = 0;
};

}  // namespace tq7Api

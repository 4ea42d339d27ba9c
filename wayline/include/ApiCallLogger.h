// The host's logger of API calls and log lines.
#pragma once

namespace tq7Api {

class IApiCallLogger {
 public:
  virtual ~IApiCallLogger() {}
  // One finished log line.
  virtual void Write(int level, const char* text, unsigned length) = 0;
  // The lowest level that is logged (7 suppresses everything).
  virtual int GetMinLevel() = 0;
};

}  // namespace tq7Api

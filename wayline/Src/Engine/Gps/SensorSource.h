// The sensor system's second sensor: a source of three sensor values and
// their time, polled with the position source on every engine tick.
#pragma once
#include "Platform/TQ7Types.h"

namespace tq7Api {

class ISensorSource {
 public:
  enum { kNoData = -11 };
  virtual ~ISensorSource() {}
  virtual bool Start() = 0;
  virtual void Stop() = 0;
  // 0 with values and time, kNoData without data.
  virtual int32 Read(double values[3], int64& time) = 0;
};

}  // namespace tq7Api

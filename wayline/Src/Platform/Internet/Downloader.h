// What the download manager needs of the downloader of one content file (the
// content layer implements it).
#pragma once
#include "Platform/TQ7Types.h"

class TQ7Downloader {
 public:
  enum { kReasonNone = 0, kReasonWaiting = 1, kReasonMetered = 2 };
  virtual ~TQ7Downloader() {}
  // Total size minus what is downloaded already; 0 when unknown.
  virtual int64 GetRemainingSize() = 0;
  // 1, 2 and 3 are startable.
  virtual int32 GetState() = 0;
  // The user allowed this download over a metered connection.
  virtual bool HasMeteredPermission() = 0;
  virtual void SetSuspensionReason(int32 reason) = 0;
  virtual void Pause() = 0;
  // Begins or resumes the download.
  virtual void Start() = 0;
};

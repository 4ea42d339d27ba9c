// The common UI's content downloads as the list screens and the host reach
// them: an item (car model, colour scheme, map, recorded or synthetic voice)
// named by its type and 64-bit content identifier.
#pragma once
#include <stdint.h>

#include "ApiString.h"

namespace tq7Api {

// 1 car model, 2 colour scheme, 3 map, 4 recorded voice, 5 text-to-speech
// voice; 101 and 103 other content kinds.
typedef int32_t TExtrasType;
typedef int64_t TLargeInteger;

// What the host's UI listener is told a download concerns.
class IExtrasItem {
 public:
  virtual ~IExtrasItem() {}
  virtual TExtrasType GetType() const = 0;
  virtual TLargeInteger GetId() const = 0;
  // The item's state (0 not present, 1 installed, 2 partial, 3 paused, 4-7
  // downloading).
  virtual int32_t GetState() const = 0;
};

class ICUIExtrasManager {
 public:
  virtual ~ICUIExtrasManager() {}
  // The item's version, size and progress text (empty for other kinds).
  virtual void GetItemInfoText(TExtrasType type, TLargeInteger id, int32_t local, IString& text) = 0;
  virtual bool IsItemPresent(TExtrasType type, TLargeInteger id) = 0;
  virtual void DecorateItemIcon(TExtrasType type, TLargeInteger id, void* icon) = 0;
  virtual int32_t GetDownloadProgress(TExtrasType type, TLargeInteger id) = 0;
  virtual int32_t StartDownload(TExtrasType type, TLargeInteger id, int32_t option) = 0;
  virtual int32_t ResumeDownload(TExtrasType type, TLargeInteger id) = 0;
  virtual int32_t PauseDownload(TExtrasType type, TLargeInteger id) = 0;
  virtual int32_t CancelDownload(TExtrasType type, TLargeInteger id) = 0;
};

}  // namespace tq7Api

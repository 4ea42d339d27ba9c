// Markers of the public interface: a marker of a marker overlay and the icon
// that draws itself into a caller's bitmap.
#pragma once
#include <cstdint>

#include "ApiList.h"

namespace tq7Api {

class IBitmap;
class ICoordinates;
class IString;

class IMarkerIcon {
 public:
  virtual ~IMarkerIcon() {}                       // 0, 1
  virtual uint16_t GetIconId() const = 0;         // 2
  // 0 when drawn; a negative code otherwise.
  virtual int Draw(IBitmap& target) = 0;          // 3
};

class IMarker {
 public:
  struct TSize {
    uint32_t width;
    uint32_t height;
  };
  struct TWindowSize {
    int32_t width;
    int32_t height;
  };
  virtual ~IMarker() {}                                          // 0, 1
  virtual uint64_t GetId() const = 0;                            // 2
  // The size at which the marker's icon is shown.
  virtual const TSize* GetIconSize() const = 0;                  // 3
  virtual uint16_t GetShortValue() const = 0;                    // 4
  virtual const ICoordinates& GetCoordinates() const = 0;        // 5
  virtual const IString& GetName() const = 0;                    // 6
  // Null when the marker has no icon.
  virtual IMarkerIcon* GetIcon() = 0;                            // 7
  // Null when the marker has no values.
  virtual const IList<float>* GetValues() const = 0;             // 8
  virtual const IString& GetPreviewUrl(int favourite, int64_t lbsCommandsMask,
                                       const TWindowSize* window) = 0;  // 9
  virtual void Release() = 0;                                    // 10
};

// A marker of an overlay as the public code holds it: the wrapper keeps the
// marker (and what shows it) alive until it is released.
class IMarkerWrapper {
 public:
  virtual ~IMarkerWrapper() {}                                   // 0, 1
  // Shares the other wrapper's marker in place of its own.
  virtual void Assign(const IMarkerWrapper& other) = 0;          // 2
  // The id of the marker's overlay, 0 when it has none.
  virtual uint32_t GetOverlayId() const = 0;                     // 3
  // The marker (no new reference), null when the wrapper holds none.
  virtual IMarker* GetMarker() const = 0;                        // 4
  // A new wrapper of the same marker (null without memory).
  virtual IMarkerWrapper* Clone() const = 0;                     // 5
  virtual void Release() = 0;                                    // 6
};

}  // namespace tq7Api

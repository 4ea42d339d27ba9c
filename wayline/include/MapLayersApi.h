// The zoom limits of a map view's layers (by group and item) and the file
// of their visibilities.
#pragma once
#include <cstdint>

#include "ApiString.h"

namespace tq7Api {

class IMapLayers {
 public:
  virtual ~IMapLayers() {}
  virtual int32_t GetZoomLimit(int32_t group, int32_t item) = 0;
  virtual int32_t GetDefaultZoomLimit(int32_t group, int32_t item) = 0;
  virtual int32_t SetZoomLimit(int32_t group, int32_t item, int32_t level) = 0;
  virtual int32_t GetZoomingZoomLimit(int32_t group, int32_t item) = 0;
  virtual int32_t GetDefaultZoomingZoomLimit(int32_t group, int32_t item) = 0;
  virtual int32_t SetZoomingZoomLimit(int32_t group, int32_t item, int32_t level) = 0;
  virtual int32_t GetMovingZoomLimit(int32_t group, int32_t item) = 0;
  virtual int32_t GetDefaultMovingZoomLimit(int32_t group, int32_t item) = 0;
  virtual int32_t SetMovingZoomLimit(int32_t group, int32_t item, int32_t level) = 0;
  virtual int32_t LoadVisibilities(const IString& path) = 0;
  virtual int32_t SaveVisibilities(const IString& path, bool overwrite) = 0;
};

}  // namespace tq7Api

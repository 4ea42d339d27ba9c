// Source of the camera's current parameters.
#pragma once
#include <utils/RefBase.h>

namespace android {

class IParamsManager : public virtual RefBase {
 public:
  virtual void getPreviewSize(int* width, int* height) const = 0;
};

}  // namespace android

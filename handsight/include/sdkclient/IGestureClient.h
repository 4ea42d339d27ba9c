// The camera gesture client: fed with preview frames by the camera stack, it
// reports hand detections of the gesture device to its owner's callback.
#pragma once
#include <camera/ICamClient.h>
#include <hardware/optrix.h>
#include <utils/RefBase.h>

namespace android {
namespace NSSdkClient {

class IGestureClient : public ICamClient {
 public:
  typedef bool (*GestureCallback)(hand_detection_result const& result, void* user);

  // The one client of the process; every call returns the same object.
  static sp<IGestureClient> createInstance();

  using ICamClient::setCallbacks;
  virtual bool start() = 0;
  virtual bool stop() = 0;
  virtual void setCallbacks(GestureCallback fn, void* user) = 0;

 protected:
  ~IGestureClient() override = default;
};

}  // namespace NSSdkClient
}  // namespace android

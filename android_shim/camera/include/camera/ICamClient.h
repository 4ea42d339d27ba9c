// A client of the camera stack fed with preview buffers.
#pragma once
#include <camera/CamMsgCbInfo.h>
#include <camera/IParamsManager.h>
#include <utils/Errors.h>
#include <utils/RefBase.h>
#include <utils/String8.h>
#include <utils/Vector.h>
#include <vistra/utils/ImgBufQueue.h>

namespace android {

class ICamClient : public virtual RefBase {
 public:
  virtual bool init() = 0;
  virtual bool init(sp<IParamsManager> pParamsMgr) = 0;
  virtual bool uninit() = 0;
  virtual bool setImgBufProviderClient(
      sp<QvzCamUtils::IImgBufProviderClient> const& rpClient) = 0;
  virtual void setCallbacks(sp<CamMsgCbInfo> const& rpCamMsgCbInfo) = 0;
  virtual void enableMsgType(int32_t msgType) = 0;
  virtual void disableMsgType(int32_t msgType) = 0;
  virtual bool msgTypeEnabled(int32_t msgType) = 0;
  virtual bool startPreview() = 0;
  virtual void stopPreview() = 0;
  virtual bool previewEnabled() = 0;
  virtual bool takePicture() = 0;
  virtual status_t cancelPicture() = 0;
  virtual bool setParameters() = 0;
  virtual void notifyShutter() = 0;
  virtual void notifyPictureDone() = 0;
  virtual status_t sendCommand(int32_t cmd, int32_t arg1, int32_t arg2) = 0;
  virtual status_t dump(int fd, Vector<String8>& args) = 0;

 protected:
  ~ICamClient() override = default;
};

}  // namespace android

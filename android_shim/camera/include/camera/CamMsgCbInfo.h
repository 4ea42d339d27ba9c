// The camera stack's callback record handed to its clients.
#pragma once
#include <cstdint>
#include <utils/RefBase.h>

namespace android {

enum {
  CAMERA_MSG_ERROR = 0x0001,
  CAMERA_MSG_SHUTTER = 0x0002,
  CAMERA_MSG_FOCUS = 0x0004,
  CAMERA_MSG_ZOOM = 0x0008,
  CAMERA_MSG_PREVIEW_FRAME = 0x0010,
  CAMERA_MSG_VIDEO_FRAME = 0x0020,
  CAMERA_MSG_POSTVIEW_FRAME = 0x0040,
  CAMERA_MSG_RAW_IMAGE = 0x0080,
  CAMERA_MSG_COMPRESSED_IMAGE = 0x0100,
};

typedef void (*camera_notify_callback)(int32_t msgType, int32_t ext1, int32_t ext2, void* user);
typedef void (*camera_data_callback)(int32_t msgType, const void* data, unsigned int index,
                                     void* user);
typedef void (*camera_data_timestamp_callback)(int64_t timestamp, int32_t msgType,
                                               const void* data, unsigned int index, void* user);

class CamMsgCbInfo : public virtual RefBase {
 public:
  explicit CamMsgCbInfo(int32_t msgEnabled = 0, void* cbCookie = nullptr,
                        camera_notify_callback notifyCb = nullptr,
                        camera_data_callback dataCb = nullptr,
                        camera_data_timestamp_callback dataCbTimestamp = nullptr)
      : mMsgEnabled(msgEnabled), mCbCookie(cbCookie), mNotifyCb(notifyCb), mDataCb(dataCb),
        mDataCbTimestamp(dataCbTimestamp) {}

  // Copies every field (the owner's weak reference included).
  CamMsgCbInfo& operator=(const CamMsgCbInfo& o) {
    mMsgEnabled = o.mMsgEnabled;
    mCbCookie = o.mCbCookie;
    mNotifyCb = o.mNotifyCb;
    mDataCb = o.mDataCb;
    mDataCbTimestamp = o.mDataCbTimestamp;
    mwpOwner = o.mwpOwner;
    return *this;
  }

  int32_t mMsgEnabled;
  void* mCbCookie;
  camera_notify_callback mNotifyCb;
  camera_data_callback mDataCb;
  camera_data_timestamp_callback mDataCbTimestamp;
  wp<RefBase> mwpOwner;
};

}  // namespace android

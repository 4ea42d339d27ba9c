// Log lines of the gesture client: tag "QvzSdk/Gesture", each beginning with
// the thread id and the operation; error lines end with the operation, the
// source line and the source file.
#pragma once
#include <unistd.h>
#include <vistra/vlog.h>

#define GESTURE_LOG_TAG "QvzSdk/Gesture"

#define HS_LOG(prio, fmt, ...) __vlog_buf_printf(prio, GESTURE_LOG_TAG, fmt, ##__VA_ARGS__)
#define HS_LOG_POS " (%s){#%d:%s}"

#define MY_LOGD(fmt, ...) \
  HS_LOG(ANDROID_LOG_DEBUG, "(%d)[%s] " fmt, ::gettid(), __FUNCTION__, ##__VA_ARGS__)
#define MY_LOGI(fmt, ...) \
  HS_LOG(ANDROID_LOG_INFO, "(%d)[%s] " fmt, ::gettid(), __FUNCTION__, ##__VA_ARGS__)
#define MY_LOGW(fmt, ...) \
  HS_LOG(ANDROID_LOG_WARN, "(%d)[%s] " fmt, ::gettid(), __FUNCTION__, ##__VA_ARGS__)
#define MY_LOGE(fmt, ...)                                                              \
  HS_LOG(ANDROID_LOG_ERROR, "(%d)[%s] " fmt HS_LOG_POS, ::gettid(), __FUNCTION__,       \
         ##__VA_ARGS__, __FUNCTION__, __LINE__, __FILE__)

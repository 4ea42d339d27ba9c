// The camera multimedia HAL module "optrix" and its gesture device.
#pragma once
#include <hardware/hardware.h>
#include <stdint.h>

#define OPTRIX_HARDWARE_MODULE_ID "optrix"
#define OPTRIX_MODULE_API_VERSION_1_0 HARDWARE_MAKE_API_VERSION(1, 0)  // 0x0100
#define OPTRIX_HARDWARE_GESTURE "gesture"

#ifdef __cplusplus
namespace NSVcam {
class IImageBuffer;
}
typedef NSVcam::IImageBuffer optrix_image_buffer;
extern "C" {
#else
typedef struct optrix_image_buffer optrix_image_buffer;
#endif

// One hand detection: a box, a confidence, a gesture and a state word.
typedef struct hand_detection_result {
  int32_t left;
  int32_t top;
  int32_t width;
  int32_t height;
  int32_t confidence;
  int32_t gesture;  // -1: none
  int32_t state;
} hand_detection_result;

struct gesture_device;

typedef struct gesture_device_ops {
  // Prepares for frames of width x height; writes the result capacity.
  int (*init)(struct gesture_device* dev, int32_t mode, int32_t width, int32_t height,
              int32_t* max_results);
  // Runs on one frame; fills results and writes the number of detections.
  int (*process)(struct gesture_device* dev, optrix_image_buffer* image, int32_t frames,
                 int32_t* count, hand_detection_result* results);
  int (*uninit)(struct gesture_device* dev);
} gesture_device_ops_t;

typedef struct gesture_device {
  hw_device_t common;
  gesture_device_ops_t* ops;
} gesture_device_t;

typedef struct optrix_module {
  hw_module_t common;
} optrix_module_t;

#ifdef __cplusplus
}
#endif

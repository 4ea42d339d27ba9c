// Hardware modules and devices. Every module exports a record named
// HAL_MODULE_INFO_SYM ("HMI") that begins with hw_module_t; every device
// begins with hw_device_t.
#pragma once
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define HW_MAKE_TAG(a, b, c, d) \
  ((uint32_t)(((a) << 24) | ((b) << 16) | ((c) << 8) | (d)))
#define HARDWARE_MODULE_TAG HW_MAKE_TAG('H', 'W', 'M', 'T')
#define HARDWARE_DEVICE_TAG HW_MAKE_TAG('H', 'W', 'D', 'T')

#define HARDWARE_MAKE_API_VERSION(maj, min) ((((maj) & 0xff) << 8) | ((min) & 0xff))
#define HARDWARE_HAL_API_VERSION HARDWARE_MAKE_API_VERSION(1, 0)

#define HAL_MODULE_INFO_SYM HMI
#define HAL_MODULE_INFO_SYM_AS_STR "HMI"

// Environment variable naming the module directory of the loader.
#define HW_MODULE_DIR_ENV "ANDROID_HW_MODULE_DIR"
#define HW_MODULE_DIR_DEFAULT "/system/lib/hw"

struct hw_module_t;
struct hw_module_methods_t;
struct hw_device_t;

typedef struct hw_module_t {
  uint32_t tag;                 // HARDWARE_MODULE_TAG
  uint16_t module_api_version;  // the module's own interface version
  uint16_t hal_api_version;     // HARDWARE_HAL_API_VERSION
  const char* id;
  const char* name;
  const char* author;
  struct hw_module_methods_t* methods;
  void* dso;  // set by the loader
  uint32_t reserved[32 - 7];
} hw_module_t;

typedef struct hw_module_methods_t {
  int (*open)(const struct hw_module_t* module, const char* id, struct hw_device_t** device);
} hw_module_methods_t;

typedef struct hw_device_t {
  uint32_t tag;  // HARDWARE_DEVICE_TAG
  uint32_t version;
  struct hw_module_t* module;
  uint32_t reserved[12];
  int (*close)(struct hw_device_t* device);
} hw_device_t;

// Loads "<dir>/<id>.default.so" and checks its module record (tag and id).
// 0 on success; -ENOENT when there is no such module, -EINVAL when the file
// is not a module of that id.
int hw_get_module(const char* id, const struct hw_module_t** module);

#ifdef __cplusplus
}
#endif

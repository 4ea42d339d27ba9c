// Status codes shared by the utility, binder and camera stand-ins.
#pragma once
#include <cerrno>
#include <cstdint>

namespace android {

typedef int32_t status_t;

enum {
  OK = 0,
  NO_ERROR = 0,
  UNKNOWN_ERROR = INT32_MIN,
  NO_MEMORY = -ENOMEM,
  INVALID_OPERATION = -ENOSYS,
  BAD_VALUE = -EINVAL,
  NAME_NOT_FOUND = -ENOENT,
  PERMISSION_DENIED = -EPERM,
  NO_INIT = -ENODEV,
  ALREADY_EXISTS = -EEXIST,
  DEAD_OBJECT = -EPIPE,
  WOULD_BLOCK = -EWOULDBLOCK,
  TIMED_OUT = -ETIMEDOUT,
};

}  // namespace android

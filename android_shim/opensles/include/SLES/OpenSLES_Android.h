// The handset's own data locator: a range of an open file descriptor.
#pragma once
#include "SLES/OpenSLES.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef int64_t SLAint64;
#define SL_DATALOCATOR_ANDROIDFD ((SLuint32)0x800007BC)

typedef struct SLDataLocator_AndroidFD_ {
  SLuint32 locatorType;
  SLint32 fd;
  SLAint64 offset;
  SLAint64 length;
} SLDataLocator_AndroidFD;

#ifdef __cplusplus
}
#endif

// Error records of the CVG code: the source unit and line lead the values.
#pragma once
#include "Platform/Logger.h"

#define CVG_LOG_ERROR(source, format, ...)                                                    \
  tq7PLogRecord::Begin(TQ7_LOG_ERROR, __PRETTY_FUNCTION__, source, __LINE__, "E")            \
      .Write(format, source, __LINE__, __VA_ARGS__)

#define CVG_MSG_READING "File %s, Func %d, Error reading (handeling )operation type %d"
#define CVG_MSG_HANDLING "File %s, Func %d, Error handling operation type %d"

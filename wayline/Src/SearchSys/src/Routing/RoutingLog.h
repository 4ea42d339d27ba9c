// Log records of route calculation: level, signature, source and line.
#pragma once
#include "Platform/Logger.h"

// These are macros so that function, file and line are those of the calling place. Each expands to
// one expression without a semicolon, so the caller adds it and a call also works as an unbraced
// if branch.
#define ROUTING_LOG_E(...) \
  tq7PLogRecord::Begin(TQ7_LOG_ERROR, __PRETTY_FUNCTION__, __FILE__, __LINE__, "E").Write(__VA_ARGS__)
#define ROUTING_LOG_V(...) \
  tq7PLogRecord::Begin(TQ7_LOG_VERBOSE, __PRETTY_FUNCTION__, __FILE__, __LINE__, "V").Write(__VA_ARGS__)
#define ROUTING_LOG_D(...) \
  tq7PLogRecord::Begin(TQ7_LOG_DEBUG, __PRETTY_FUNCTION__, __FILE__, __LINE__, "D").Write(__VA_ARGS__)
#define ROUTING_LOG_I(...) \
  tq7PLogRecord::Begin(TQ7_LOG_INFO, __PRETTY_FUNCTION__, __FILE__, __LINE__, "I").Write(__VA_ARGS__)
#define ROUTING_LOG_P(...) \
  tq7PLogRecord::Begin(TQ7_LOG_PERF, __PRETTY_FUNCTION__, __FILE__, __LINE__, "P").Write(__VA_ARGS__)

#include "report.h"

#include <android/log.h>
#include <cutils/properties.h>

#include <cstdarg>
#include <cstdio>

namespace flashferry {
namespace {

int g_progress = 0;
int g_result = 0;

int publish() {
  char text[10];
  std::snprintf(text, sizeof(text), "%03d_%04d", g_progress, g_result);
  const int ret = property_set(kProgressProperty, text);
  log_printf("[System property] %s, ret %d \n", text, ret);
  return ret;
}

}  // namespace

void log_printf(const char* fmt, ...) {
  char line[512];
  va_list ap;
  va_start(ap, fmt);
  std::vsnprintf(line, sizeof(line), fmt, ap);
  va_end(ap);
  __android_log_print(ANDROID_LOG_ERROR, kLogTag, "%s", line);
}

int SetDownloadProgress(int progress) {
  if (progress == g_progress) return 0;
  g_progress = progress;
  return publish();
}

int SetDownloadResult(int result) {
  g_result = result;
  return publish();
}

}  // namespace flashferry

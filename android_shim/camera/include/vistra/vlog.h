// The camera system log. Every record is kept in a bounded in-process sink
// (readable by tests) and mirrored to the Android log stand-in.
#pragma once
#include <android/log.h>

#ifdef __cplusplus
extern "C" {
#endif

int __vlog_buf_printf(int prio, const char* tag, const char* fmt, ...)
    __attribute__((format(printf, 3, 4)));

#ifdef __cplusplus
}

#include <string>
#include <vector>

namespace vlog {

struct Record {
  int prio;
  std::string tag;
  std::string text;
};

std::vector<Record> records();
void clear();
// Number of kept records whose text contains the fragment.
size_t count(const std::string& fragment);

}  // namespace vlog
#endif

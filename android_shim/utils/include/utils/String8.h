// 8-bit string.
#pragma once
#include <sys/types.h>

#include <cstdarg>
#include <cstdio>
#include <string>
#include <utils/Errors.h>

namespace android {

class String8 {
 public:
  String8() = default;
  String8(const char* s) : mStr(s ? s : "") {}
  String8(const char* s, size_t n) : mStr(s, n) {}
  String8(const std::string& s) : mStr(s) {}

  const char* string() const { return mStr.c_str(); }
  const char* c_str() const { return mStr.c_str(); }
  size_t size() const { return mStr.size(); }
  size_t length() const { return mStr.size(); }
  size_t bytes() const { return mStr.size(); }
  bool isEmpty() const { return mStr.empty(); }
  void clear() { mStr.clear(); }
  void setTo(const char* s) { mStr = s ? s : ""; }
  status_t append(const char* s) { mStr += s ? s : ""; return NO_ERROR; }
  status_t append(const String8& s) { mStr += s.mStr; return NO_ERROR; }
  status_t appendFormat(const char* fmt, ...) __attribute__((format(printf, 2, 3))) {
    va_list ap;
    va_start(ap, fmt);
    status_t r = appendFormatV(fmt, ap);
    va_end(ap);
    return r;
  }
  status_t appendFormatV(const char* fmt, va_list ap) __attribute__((format(printf, 2, 0))) {
    va_list copy;
    va_copy(copy, ap);
    int n = vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    if (n < 0) return BAD_VALUE;
    size_t old = mStr.size();
    mStr.resize(old + static_cast<size_t>(n) + 1);
    vsnprintf(&mStr[old], static_cast<size_t>(n) + 1, fmt, ap);
    mStr.resize(old + static_cast<size_t>(n));
    return NO_ERROR;
  }
  static String8 format(const char* fmt, ...) __attribute__((format(printf, 1, 2))) {
    String8 r;
    va_list ap;
    va_start(ap, fmt);
    r.appendFormatV(fmt, ap);
    va_end(ap);
    return r;
  }
  // Index of the first occurrence of other at or after start, or -1.
  ssize_t find(const char* other, size_t start = 0) const {
    size_t p = mStr.find(other ? other : "", start);
    return p == std::string::npos ? -1 : static_cast<ssize_t>(p);
  }
  String8& operator+=(const String8& o) { mStr += o.mStr; return *this; }
  String8& operator+=(const char* o) { mStr += o ? o : ""; return *this; }
  String8 operator+(const String8& o) const { return String8(mStr + o.mStr); }
  bool operator==(const String8& o) const { return mStr == o.mStr; }
  bool operator!=(const String8& o) const { return mStr != o.mStr; }
  bool operator<(const String8& o) const { return mStr < o.mStr; }
  operator const char*() const { return mStr.c_str(); }
  const std::string& std() const { return mStr; }

 private:
  std::string mStr;
};

}  // namespace android

// The application's side of a start through the public headers alone: its
// string class (UTF-8 of one to three bytes a unit), its drawing surface (a
// surfaceless Mesa context), a timer service the test ticks, a progress
// listener noting its calls as text ("start 1", the percentages, "complete
// N text" or "complete N null") and a logger keeping the lines (from any
// thread). Only the public headers are included.
#pragma once
#include <ApiString.h>
#include <ServicesManager.h>

#include <mutex>
#include <string>
#include <vector>

#include "testing/egl_headless.h"

namespace wayline_test {

class PublicText : public tq7Api::IString {
 public:
  explicit PublicText(const std::string& s) : units(s.begin(), s.end()) {}
  int Assign(const IString& o) override { return Assign(o.GetBuffer(), o.GetLength()); }
  // One- to three-byte sequences (all this test needs).
  int AssignUtf8(const char* t, int n) override {
    units.clear();
    for (int i = 0; t && i < n;) {
      const unsigned char c = static_cast<unsigned char>(t[i]);
      const int extra = c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
      char16_t u = extra == 2 ? (c & 0x0F) : extra == 1 ? (c & 0x1F) : c;
      for (int k = 1; k <= extra && i + k < n; ++k) u = char16_t((u << 6) | (t[i + k] & 0x3F));
      units.push_back(u);
      i += extra + 1;
    }
    return 0;
  }
  int Assign(const char16_t* t, int n) override {
    units.assign(t ? t : u"", t ? t + n : nullptr);
    return 0;
  }
  int Assign(const char32_t* t, int n) override {
    units.clear();
    for (int i = 0; t && i < n; ++i) units.push_back(char16_t(t[i]));
    return 0;
  }
  const char16_t* GetBuffer() const override { return units.c_str(); }
  int GetLength() const override { return int(std::char_traits<char16_t>::length(units.c_str())); }
  int CompareNoCase(const IString& o) const override { return Compare(o); }
  int Compare(const IString& o) const override { return units.compare(o.GetBuffer()) < 0 ? -1 : units.compare(o.GetBuffer()) > 0; }
  int Compare(const char* t) const override { return Compare(PublicText(t)); }
  std::u16string units;
};

// The host's drawing surface: a surfaceless Mesa context.
class PublicGLContext : public tq7Api::IOpenGLContext {
 public:
  explicit PublicGLContext(testing_support::HeadlessGL* gl) : gl(gl) {}
  int GetColorFormat() override { return 2; }
  bool Create(int) override { return created = gl->ok() && gl->makeCurrent(); }
  bool IsCreated() override { return created; }
  bool MakeCurrent() override { return gl->makeCurrent(); }
  void SwapBuffers() override { ++swaps; }
  int GetReadBackState(int) override { return 0; }
  void SetReadBackState(int) override {}
  testing_support::HeadlessGL* gl;
  bool created = false;
  int swaps = 0;
};

class PublicTimer : public tq7Api::ITimerService {
 public:
  void RegisterListener(tq7Api::ITimerListener* l) override { listener = l; }
  void UnregisterListener(tq7Api::ITimerListener* l) override {
    if (listener == l) listener = nullptr;
  }
  int StartTimer(int) override {
    running = true;
    return 0;
  }
  void StopTimer() override { running = false; }
  void Tick() {
    if (listener && running) listener->OnTimer();
  }
  tq7Api::ITimerListener* listener = nullptr;
  bool running = false;
};

class PublicProgress : public tq7Api::IProgressListener {
 public:
  void NotifyStart(bool v) override { calls.push_back("start " + std::to_string(v)); }
  void NotifyProgress(int v) override { calls.push_back(std::to_string(v)); }
  void NotifyStatusChanged() override {}
  void NotifyComplete(int code, const tq7Api::IString* message) override {
    calls.push_back("complete " + std::to_string(code) + (message ? " text" : " null"));
  }
  std::vector<std::string> calls;
};

class PublicLogger : public tq7Api::IApiCallLogger {
 public:
  void Write(int, const char* text, unsigned length) override {
    std::lock_guard<std::mutex> lock(m);
    lines.emplace_back(text, length);
  }
  int GetMinLevel() override { return 0; }
  std::mutex m;
  std::vector<std::string> lines;
};

}  // namespace wayline_test

// Timer-driven operations and queued calls whose steps answer scripted codes:
// each step notes what it did (run, cancel, end, destruction) in the trace a
// test points at.
#pragma once
#include <string>
#include <vector>

#include "Engine/TQ7CommonUi/AsyncCallRunner.h"
#include "Engine/TQ7CommonUi/AsyncOp.h"
#include "Platform/Periphery/ApiString.h"

namespace wayline_test {

// What a test's steps did, in order (null: nothing is noted).
inline std::vector<std::string>* g_trace = nullptr;
inline void Trace(const std::string& s) {
  if (g_trace) g_trace->push_back(s);
}

// A step whose execute answers a scripted code: 0 and finish (Finish with
// endCode), 0 and wait for Report, or an error.
class ScriptedOp : public AsyncOp {
 public:
  enum Mode { kFinish, kWait, kFail };
  ScriptedOp(const std::string& name, Mode mode, int code = 0) : name(name), mode(mode), code(code) {}
  ~ScriptedOp() override { Trace("~" + name); }
  int32 execute(tq7Api::IProgressListener* l) override {
    Trace("run " + name);
    listener = l;
    if (mode == kFinish) Finish(code, l);
    if (mode == kFail) return code;
    return 0;
  }
  int32 Cancel(tq7Api::IProgressListener*) override {
    Trace("cancel " + name);
    return cancelCode;
  }
  const wchar* GetName() override {
    wname = std::u16string(name.begin(), name.end());
    return wname.c_str();
  }
  void NotifyComplete(int c, const tq7Api::IString* text) override {
    std::string t;
    if (text) {
      for (int i = 0; i < text->GetLength(); ++i) t += char(text->GetBuffer()[i]);
      t = " " + t;
    }
    Trace("end " + name + " " + std::to_string(c) + t);
  }
  // The work reports its end to the group.
  void Report(int c, const tq7Api::IString* text = nullptr) { listener->NotifyComplete(c, text); }

  std::string name;
  Mode mode;
  int code;
  int32 cancelCode = 0;
  std::u16string wname;
};

class ScriptedCall : public AsyncCall {
 public:
  ScriptedCall(const std::string& name, int32 code, tq7Api::IProgressListener* l = nullptr)
      : AsyncCall(l), name(name), code(code) {}
  ~ScriptedCall() override { Trace("~" + name); }
  int32 ExecuteCall(tq7Api::IProgressListener*) override {
    Trace("exec " + name);
    return code;
  }
  int32 CancelCall(tq7Api::IProgressListener*) override {
    Trace("cancel " + name);
    return 0;
  }
  const wchar* GetName() override {
    wname = std::u16string(name.begin(), name.end());
    return wname.c_str();
  }
  // The request's report.
  void Report(int c) { NotifyComplete(c, nullptr); }
  std::string name;
  int32 code;
  std::u16string wname;
};

}  // namespace wayline_test

// A vertex buffer builder of the buildings kind that writes into a journal,
// shared by threads, when it is created ("create <name>", on the builder
// thread; it picks the next array set and may wait for a gate first),
// uploaded ("upload <name>", on the GL thread; its buffer id becomes 7) and
// released ("release <name>"); it listens to GL context resets, which
// invalidate it, and forgets its id when asked.
#pragma once
#include <atomic>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/vbo_fakes.h"

namespace wayline_test {

struct VBOJournal {
  std::mutex m;
  std::vector<std::string> lines;
  void Add(const std::string& s) {
    std::lock_guard<std::mutex> g(m);
    lines.push_back(s);
  }
  int Index(const std::string& s) {
    std::lock_guard<std::mutex> g(m);
    for (size_t i = 0; i < lines.size(); ++i)
      if (lines[i] == s) return int(i);
    return -1;
  }
  int Count(const std::string& prefix) {
    std::lock_guard<std::mutex> g(m);
    int n = 0;
    for (auto& l : lines) n += l.compare(0, prefix.size(), prefix) == 0;
    return n;
  }
};

class JournaledVBOBuilder : public CMapVBO, public IOpenGLStatus {
 public:
  JournaledVBOBuilder(IVBOScene* s, CQTreeNode* n, const std::string& name, VBOJournal& j,
                      std::shared_future<void> gate = std::shared_future<void>())
      : CMapVBO(s, n, kVBO_Buildings), m_name(name), m_j(j), m_gate(gate) {}
  bool Create() override {
    RegisterOnce(this);
    if (!started.exchange(true)) startedSignal.set_value();
    if (m_gate.valid()) m_gate.wait();
    set = ChooseSet();
    createdOn = std::this_thread::get_id();
    m_j.Add("create " + m_name);
    return true;
  }
  void Upload() override {
    uploadedOn = std::this_thread::get_id();
    id = 7;
    m_j.Add("upload " + m_name);
  }
  void Release() override { m_j.Add("release " + m_name); }
  void OnContextReset() override { Invalidate(); }
  std::atomic<bool> started{false};
  std::promise<void> startedSignal;
  int32 set = -1;
  uint32 id = 0;
  std::thread::id createdOn, uploadedOn;

 private:
  void ForgetIds() override { id = 0; }
  std::string m_name;
  VBOJournal& m_j;
  std::shared_future<void> m_gate;
};

}  // namespace wayline_test

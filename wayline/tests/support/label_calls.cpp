#include "support/label_calls.h"

#include <atomic>
#include <mutex>

class CLabelMgr;
struct TLabelItemBase;

extern "C" void __real__ZN9CLabelMgr12EndIconBatchEv(CLabelMgr* labels);
extern "C" void __real__ZN9CLabelMgr14BeginIconBatchEv(CLabelMgr* labels);
extern "C" void __real__ZN9CLabelMgr12SetLabelFontERK14TLabelItemBase(CLabelMgr* labels, const TLabelItemBase* item);

namespace {
std::mutex g_mutex;
std::string g_calls;
std::atomic<uint32_t> g_fonts{0};

void Note(char call) {
  std::lock_guard<std::mutex> g(g_mutex);
  g_calls += call;
}
}  // namespace

extern "C" void __wrap__ZN9CLabelMgr12EndIconBatchEv(CLabelMgr* labels) {
  Note('E');
  __real__ZN9CLabelMgr12EndIconBatchEv(labels);
}

extern "C" void __wrap__ZN9CLabelMgr14BeginIconBatchEv(CLabelMgr* labels) {
  Note('B');
  __real__ZN9CLabelMgr14BeginIconBatchEv(labels);
}

extern "C" void __wrap__ZN9CLabelMgr12SetLabelFontERK14TLabelItemBase(CLabelMgr* labels, const TLabelItemBase* item) {
  ++g_fonts;
  __real__ZN9CLabelMgr12SetLabelFontERK14TLabelItemBase(labels, item);
}

namespace wayline_test {

uint32_t LabelFontSelections() { return g_fonts.load(); }

std::string IconBatchCalls() {
  std::lock_guard<std::mutex> g(g_mutex);
  return g_calls;
}

void ClearIconBatchCalls() {
  std::lock_guard<std::mutex> g(g_mutex);
  g_calls.clear();
}

}  // namespace wayline_test

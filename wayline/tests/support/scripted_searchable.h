// A searchable of one kind with the results the test gives; it notes the
// calls it is made as text ("radius N", "position X Y", "max N",
// "around X Y 'text'", "text 'text' mask", "cancel reason"). It finishes
// inside its start unless told to finish later (then the test finishes it);
// a cancel finishes it with the reason as its error and, when told,
// reports the end to its listener from inside the cancel.
#pragma once
#include <string>
#include <vector>

#include "Engine/ApiImpl/Search.h"
#include "Engine/JSR293/Landmarks/JSRLandmark.h"
#include "Platform/DString.h"
#include "Platform/Periphery/ApiString.h"

namespace wayline_test {

class ScriptedSearchable : public ISearchLocationDataset, public ISearchResultSet {
 public:
  explicit ScriptedSearchable(int32 kind) : m_kind(kind) {}
  int32 GetKind() const override { return m_kind; }
  ISearchResultSet* GetResultSet() override { return this; }
  void SetRadius(int32 r) override { calls.push_back("radius " + std::to_string(r)); }
  void SetPosition(const vec2i& p) override {
    calls.push_back("position " + std::to_string(p.x) + " " + std::to_string(p.y));
  }
  void SetMaxResults(int32 n) override { calls.push_back("max " + std::to_string(n)); }
  void AsyncSearchAround(const vec2i& p, ISearchListener* l, tq7Api::IString* text) override {
    calls.push_back("around " + std::to_string(p.x) + " " + std::to_string(p.y) + " '" + (text ? Utf8(*text) : "") +
                    "'");
    Started(l);
  }
  void AsyncSearchText(const tq7ApiImpl::TStringImpl& text, ISearchListener* l, int32 mask) override {
    calls.push_back("text '" + Utf8(text) + "' " + std::to_string(mask));
    Started(l);
  }
  void Cancel(int32 reason) override {
    calls.push_back("cancel " + std::to_string(reason));
    error = reason;
    finished = true;
    if (finishInCancel && m_pListener) m_pListener->OnSearchFinished(m_kind);
  }
  bool IsSearchFinished() override { return finished; }
  bool IsIdle() override { return idle; }
  void ReleaseSearchData() override { ++released; }
  int32 GetAlgError(int32* out) override { return *out = error; }

  int32 Count() const override { return int32(results.size()); }
  const CJSRLandmark* GetAt(int32 i) override { return i >= 0 && i < Count() ? &results[size_t(i)] : nullptr; }
  void CopyAt(int32 i, CJSRLandmark* out, uint32) override {
    if (i >= 0 && i < Count()) out->CopyFrom(results[size_t(i)]);
  }

  std::vector<CJSRLandmark> results;
  std::vector<std::string> calls;
  bool later = false, finished = false, idle = true, finishInCancel = false;
  int32 error = 0;
  int released = 0;

 private:
  static std::string Utf8(const tq7Api::IString& s) {
    return tq7PAString(tq7PWString(s.GetBuffer(), uint32(s.GetLength())).GetString()).GetString();
  }
  void Started(ISearchListener* l) {
    m_pListener = l;
    if (!later) {
      finished = true;
      l->OnSearchFinished(m_kind);
    }
  }
  int32 m_kind;
  ISearchListener* m_pListener = nullptr;
};

}  // namespace wayline_test

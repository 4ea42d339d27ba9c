// An extension resource that records the manager's calls on it ("<call>
// <kind>") and answers them as a test tells it (Init, visibility, culling,
// drawing, labels and cache release give the one answer; culling
// preparation never asks for more; releasing items always succeeds); it
// keeps the view it was culled with and holds no entries.
#pragma once
#include <string>
#include <vector>

#include "Engine/MapResExt/MapResExt.h"

namespace wayline_test {

struct ResExtProbe : IMapResExt {
  ResExtProbe(uint32 kind, std::vector<std::string>* calls, bool answer = true)
      : IMapResExt(kind, u"probe"), calls(calls), answer(answer) {}
  bool Init() override { return answer; }
  uint32 CountEntries(int32) override { return 0; }
  void Note(const char* what) { calls->push_back(std::string(what) + " " + std::to_string(m_kind)); }
  bool UpdateVisibility(float) override { return Note("visibility"), answer; }
  bool Culling(IMapResExtScene*, const recti& v) override {
    seenView = v;
    return Note("cull"), answer;
  }
  bool PrepareCulling() override { return Note("prepare"), false; }
  bool Render(IMapResExtScene*) override { return Note("render"), answer; }
  bool CollectLabels(IMapResExtLabels*) override { return Note("labels"), answer; }
  bool ReleaseCaches() override { return Note("refresh"), answer; }
  bool ReleaseItems(bool all) override {
    Note(all ? "release all" : "release");
    return true;
  }
  void ProcessAlarms(uint32) override { Note("alarms"); }
  void Hide() { m_visible = 0; }
  std::vector<std::string>* calls;
  bool answer;
  recti seenView;
};

}  // namespace wayline_test

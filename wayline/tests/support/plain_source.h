// A label source for label manager tests: every map loaded, no tile jobs.
#pragma once
#include "Engine/Managers/LabelMgr.h"

// Only what ClearLabels asks: every map loaded.
struct PlainSource : ILabelSource {
  bool AreLabelsSuspended() override { return false; }
  bool IsMapDrawingOn() override { return true; }
  bool AreMapLabelsOn() override { return true; }
  bool IsWorldView() override { return false; }
  bool HasMapManager() override { return false; }
  bool GetMapLabelFlags(int32, uint32& flags) override {
    flags = 0;
    return true;
  }
  void MakeTileJobs(tq7std::vector<tq7std::procedure<void>>&) override {}
  TLabelView GetLabelView() override { return TLabelView(); }
};

// Stand-in of the landmarks resource (kind 2, "Landmarks"): initialises,
// keeps its own visibility setting and answers area searches with nothing.
#pragma once
#include "Engine/MapResExt/MapResExt.h"

class CLandmarkRes : public IMapResExt {
 public:
  enum { kKind = 2 };
  CLandmarkRes() : IMapResExt(kKind, u"Landmarks") {}
  bool Init() override { return true; }
  uint32 CountEntries(int32) override { return 0; }
  bool ReleaseItems(bool) override { return true; }
  bool SupportsAreaSearch() override { return true; }
  bool SaveSettings(TMapResExtSettings&, uint32) override {
    saved = uint8(m_visible);
    return true;
  }
  bool LoadSettings(const TMapResExtSettings&) override {
    m_visible = saved;
    return true;
  }
  uint8 saved = 1;
};

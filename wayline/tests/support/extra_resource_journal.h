// A map extension resource for the scene's resource calls.
#pragma once
#include "Engine/MapResExt/MapResExt.h"
#include "support/call_journal.h"

namespace wayline_test {

// An extension resource that writes the scene's calls into the call
// record (its drawing fails when "ExtraResource::Render" is marked failing).
struct RecordingExtraResource : IMapResExt {
  RecordingExtraResource() : IMapResExt(1, u"recording") {}
  bool Init() override { return true; }
  uint32 CountEntries(int32) override { return 0; }
  bool UpdateVisibility(float value) override {
    wayline_test::journal::Record("ExtraResource::UpdateVisibility %.2f", value);
    return true;
  }
  bool Culling(IMapResExtScene*, const recti&) override {
    wayline_test::journal::Record("ExtraResource::Culling");
    return true;
  }
  bool Render(IMapResExtScene*) override { return wayline_test::journal::Call("ExtraResource::Render"); }
  bool ReleaseItems(bool) override {
    wayline_test::journal::Record("ExtraResource::ReleaseItems");
    return true;
  }
};

}  // namespace wayline_test

// A surface renderer of the scene that draws nothing: its start-up, shadow
// pass and frame ends go to the call journal ("new CSurfaceRenderer"
// and "CSurfaceRenderer::Init" can be made to fail), the sun state and the
// frame arena are the real ones.
#pragma once
#include "Engine/Graphics/SurfaceRenderer.h"
#include "call_journal.h"

namespace testing_support {

class SurfaceRecorder : public CSurfaceRenderer {
 public:
  JOURNAL_FAILING_NEW(CSurfaceRenderer)
  explicit SurfaceRecorder(ISurfaceHost& host) : CSurfaceRenderer(host) {}
  static CSurfaceRenderer* Make(ISurfaceHost& host) { return new SurfaceRecorder(host); }
  bool Init() override { return wayline_test::journal::Call("CSurfaceRenderer::Init") && CSurfaceRenderer::Init(); }
  bool EndFrame(uint32 width, uint32 height) override {
    wayline_test::journal::Record("CSurfaceRenderer::EndFrame %u %u", width, height);
    ResetFrame();
    return true;
  }
  void DrawShadows() override { wayline_test::journal::Record("CSurfaceRenderer::DrawShadows"); }
  ISurfaceHost& GetHost() { return Host(); }
  // Arena memory as a drawing would take it.
  void* Take(uint32 bytes) { return AllocFrame(bytes); }
};

}  // namespace testing_support

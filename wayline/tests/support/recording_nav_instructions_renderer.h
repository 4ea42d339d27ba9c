// A navigation-instructions renderer that only records its calls in the
// engine's journal, for the scene tests that check when the scene calls it
// (the real renderer is Engine/Graphics/NavInstructions).
#pragma once
#include <UICustomizationApi.h>
#include "call_journal.h"

class CRecordingNavInstructionsRenderer : public tq7Api::ITQ7UICustomization {
 public:
  bool Initialize() override { return wayline_test::journal::Call("CNavInstructionsRenderer::Initialize"); }
  void Close(int32 reason) override { wayline_test::journal::Record("CNavInstructionsRenderer::Close %d", reason); }
  void OnTick() override { ++ticks; }
  void OnOnlineState(bool online) override {
    wayline_test::journal::Record("CNavInstructionsRenderer::OnOnlineState %d", online ? 1 : 0);
  }
  void PreOverlay() override { wayline_test::journal::Record("CNavInstructionsRenderer::PreOverlay"); }
  void Overlay() override { wayline_test::journal::Record("CNavInstructionsRenderer::Overlay"); }
  int ticks = 0;
};

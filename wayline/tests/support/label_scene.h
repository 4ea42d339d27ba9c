// A scene with no engine behind it for the label manager: a display of 96
// dots per inch; what the label pass reads of the scene answered by the
// host the test gives (a plain map view without one: map points are screen
// points, no style, no map service), and the labels collected from the
// source the test gives (the scene's own without one).
#pragma once
#include "Engine/Managers/SceneMgr.h"

namespace wayline_test {

class LabelScene : public CSceneMgr {
 public:
  LabelScene() : CSceneMgr(nullptr, 0) { SetDpi(96, 96); }
  explicit LabelScene(ILabelPassHost* host, ILabelSource* labelSource = nullptr) : LabelScene() {
    passHost = host;
    source = labelSource;
  }
  ILabelPassHost* GetLabelPassHost() override { return passHost ? passHost : &m_plain; }
  ILabelSource* GetLabelSource() override { return source ? source : CSceneMgr::GetLabelSource(); }

  // The host is read by a label manager when it is made; the source each
  // time the manager collects or asks.
  ILabelPassHost* passHost = nullptr;
  ILabelSource* source = nullptr;

 private:
  ILabelPassHost m_plain;
};

}  // namespace wayline_test

// A scene with no engine behind it for the label manager: a display of 96
// dots per inch, and what the label pass reads of the scene answered by the
// host the test gives (a plain map view without one: map points are screen
// points, no style, no map service).
#pragma once
#include "Engine/Managers/SceneMgr.h"

namespace wayline_test {

class LabelScene : public CSceneMgr {
 public:
  LabelScene() : CSceneMgr(nullptr, 0) { SetDpi(96, 96); }
  explicit LabelScene(ILabelPassHost* host) : LabelScene() { passHost = host; }
  ILabelPassHost* GetLabelPassHost() override { return passHost ? passHost : &m_plain; }

  // Read by a label manager when it is made.
  ILabelPassHost* passHost = nullptr;

 private:
  ILabelPassHost m_plain;
};

}  // namespace wayline_test

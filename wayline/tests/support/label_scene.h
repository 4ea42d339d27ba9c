// A scene with no engine behind it for the label manager: a display of 96
// dots per inch; what the label pass reads of the scene answered by the
// host the test gives (a plain map view without one: map points are screen
// points, no style, no map service), and the labels collected from the
// source the test gives (the scene's own without one), the icons painted
// by the pictures the test gives (the engine's icon service without them).
#pragma once
#include "Engine/Managers/SceneMgr.h"
#include "support/icon_pictures.h"

namespace wayline_test {

class LabelScene : public CSceneMgr {
 public:
  LabelScene() : CSceneMgr(nullptr, 0) { SetDpi(96, 96); }
  explicit LabelScene(ILabelPassHost* host, ILabelSource* labelSource = nullptr, IconPictures* pictures = nullptr)
      : LabelScene() {
    passHost = host;
    source = labelSource;
    icons = pictures;
  }
  ILabelPassHost* GetLabelPassHost() override { return passHost ? passHost : &m_plain; }
  ILabelSource* GetLabelSource() override { return source ? source : CSceneMgr::GetLabelSource(); }
  bool GetIconImage(uint32 id, int32 width, int32 height, tq7POffscreen& out) const override {
    return icons ? icons->GetIconImage(id, width, height, out) : CSceneMgr::GetIconImage(id, width, height, out);
  }

  // The host is read by a label manager when it is made; the source each
  // time the manager collects or asks.
  ILabelPassHost* passHost = nullptr;
  ILabelSource* source = nullptr;
  IconPictures* icons = nullptr;

 private:
  ILabelPassHost m_plain;
};

}  // namespace wayline_test

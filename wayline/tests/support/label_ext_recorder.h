// A label's extension item as the label manager sees it: visible unless a
// test hides it; it keeps whether its label was collected and counts the
// times the collection was cleared (also into a counter shared by several,
// when given).
#pragma once
#include "Engine/Managers/LabelItems.h"

namespace wayline_test {

struct LabelExtRecorder : ILabelItemExt {
  explicit LabelExtRecorder(int* sharedClears = nullptr) : m_sharedClears(sharedClears) {}
  bool IsVisible() const override { return visible; }
  void SetLabelCollected() override { collected = true; }
  void ClearLabelCollected() override {
    collected = false;
    ++clears;
    if (m_sharedClears) ++*m_sharedClears;
  }
  bool visible = true, collected = false;
  int clears = 0;

 private:
  int* m_sharedClears;
};

}  // namespace wayline_test

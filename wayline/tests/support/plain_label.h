// A label item without a map object, for label tests: layer, position,
// text, last draw order and an object flag the test sets.
#pragma once
#include "Engine/Managers/LabelItems.h"

struct PlainLabel : TLabelItemBase {
  PlainLabel(int32 layer, int32 x, int32 y, uint16 shown = 0, const wchar* text = nullptr) {
    m_nLayer = layer;
    m_WorldPos = vec2i(x, y);
    m_nShown = shown;
    m_pText = text;
  }
  const void* GetMapObject() const override { return nullptr; }
  void ClearCollectedMark() override {}
  void SetCollectedMark() override {}
  void ReleaseObjectData() override {}
  bool CanBeRemoved(const TLabelView&) const override { return true; }
  void DetachMapObject() override {}
  void SetObjectFlag() override { flag = true; }
  void ClearObjectFlag() override { flag = false; }
  bool TestObjectFlag() const override { return flag; }
  bool flag = false;
};

// Model items and row sources whose answers a test sets: an item that
// counts its content-image draws and fills the bitmap with 0x01020304 (or,
// drawing nothing, leaves junk in it and answers no image), and a collection
// source of one text ("Model row") that keeps the last row asked and the
// last download (chapter * 100 + row + flag * 10000).
#pragma once
#include "Engine/TQ7CommonUi/mvc/ModelItem.h"
#include "Engine/TQ7CommonUi/mvc/SimpleModelItem.h"
#include "Platform/Periphery/ApiString.h"

namespace wayline_test {

// A row whose content image is drawn by hand, counting the drawings.
class CountingImageItem : public ModelItem {
 public:
  uint32* getContentImage(tq7Api::IBitmap& bitmap) override {
    ++drawn;
    if (!drawsNothing) {
      uint32* p = static_cast<uint32*>(bitmap.GetBits());
      for (int i = 0; i < bitmap.GetWidth() * bitmap.GetHeight(); ++i) p[i] = 0x01020304u;
      return p;
    }
    // Leaves junk behind and reports no image: the row clears it again.
    static_cast<uint32*>(bitmap.GetBits())[0] = 0xDEADBEEFu;
    return nullptr;
  }
  int drawn = 0;
  bool drawsNothing = false;
};

class CollectionRows : public CollectionSourceModel {
 public:
  tq7Api::IString* getSimpleText(int32 ch, int32 row) override {
    asked = ch * 100 + row;
    return &text;
  }
  tq7Api::IString* getDetailedText(int32, int32) override { return &text; }
  tq7Api::IString* getSimpleStatusText(int32, int32) override { return &text; }
  tq7Api::IString* getDetailedStatusText(int32, int32) override { return &text; }
  uint32* getContentImage(int32, int32, int32, int32) override { return nullptr; }
  int32 getItemType(int32, int32) override { return 5; }
  uint32* getStatusImage(int32, int32, int32, int32) override { return nullptr; }
  int32 getItemActionsCount(int32, int32) override { return 0; }
  int32 getItemActionId(int32, int32, int32) override { return 1; }
  tq7Api::IString* getItemActionLabel(int32, int32, int32) override { return &text; }
  bool isChecked(int32, int32) override { return false; }
  void select(int32, int32) override {}
  bool itemHasProgress(int32, int32) override { return true; }
  float getProgressValue(int32, int32) override { return 0.5f; }
  bool remove(int32, int32) override { return false; }
  bool getItemFlag(int32, int32) override { return false; }
  int64 getContentId(int32, int32) override { return 42; }
  void cancel(int32, int32) override {}
  void download(int32 ch, int32 row, int32 flag) override { downloaded = ch * 100 + row + flag * 10000; }
  tq7ApiImpl::TStringImpl text{"Model row"};
  int asked = -1, downloaded = -1;
};

}  // namespace wayline_test

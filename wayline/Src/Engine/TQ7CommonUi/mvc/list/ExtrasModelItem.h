// The list row of one downloadable content item: its name, a state icon and
// the download's progress; a tap starts, pauses or continues the download
// through the extras download manager; voices sort by country.
#pragma once
#include "Engine/TQ7CommonUi/mvc/ModelItem.h"

class CContentStoreItem;

class ExtrasModelItem : public ModelItem {
 public:
  // Tap kinds and status icons by item state 0 to 7.
  enum { kIconAbsent = 22016, kIconInstalled = 22015, kIconPartial = 22018, kIconQueued = 22107,
         kIconDownloading = 22017 };

  // item: the content list's (not owned).
  explicit ExtrasModelItem(CContentStoreItem* item);

  // The item's preview image stretched onto the bitmap; null without one.
  uint32* getContentImage(tq7Api::IBitmap& bitmap) override;
  int32 getItemType() override;
  int32 getStatusImageId() override;
  uint32* getStatusImage(tq7Api::IBitmap& bitmap) override;
  bool hasProgress() override;
  float getProgress() override;
  bool canRemove() override;
  bool remove() override;
  bool hasContentId() override { return true; }
  int64 getContentId() override;
  void download(int32 option) override { performAction(option); }
  void cancel() override;

  // Starts the download: the start result; a failure also shows its
  // error message.
  int32 performAction(int32 option);
  // The row's perform-action: an extras row's result, else the row's own
  // download (0).
  static int32 performAction(ModelItem* item, int32 option);

  void setChecked(bool checked) {
    if (checked != m_checked) releaseStatusImage();
    m_checked = checked;
  }
  bool isChecked() override { return m_checked; }
  CContentStoreItem* getExtrasItem() const { return m_item; }

 private:
  int32 state();
  CContentStoreItem* m_item;
  bool m_checked = false;
};

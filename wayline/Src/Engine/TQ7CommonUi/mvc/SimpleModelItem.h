// General rows over ModelItem: a simple row (one text, an optional icon, a
// check mark, actions with labels) and a collection row that stands for a
// row of another list (an item, or a chapter and row of another list model).
#pragma once
#include <vector>

#include "Engine/TQ7CommonUi/mvc/ModelItem.h"

class SimpleModelItem : public ModelItem {
 public:
  SimpleModelItem() : SimpleModelItem(nullptr, -1, 0) {}
  explicit SimpleModelItem(const tq7Api::IString* text) : SimpleModelItem(text, -1, 0) {}
  SimpleModelItem(const tq7Api::IString* text, int32 iconId) : SimpleModelItem(text, iconId, 0) {}
  SimpleModelItem(const tq7Api::IString* text, int32 iconId, int32 itemFlag);
  // A text with an item flag and no icon.
  static SimpleModelItem* withFlag(const tq7Api::IString* text, int32 itemFlag) {
    return new SimpleModelItem(text, -1, itemFlag);
  }

  tq7Api::IString* getSimpleText() override { return &m_simpleText; }
  uint32* getContentImage(tq7Api::IBitmap& bitmap) override { return drawIconById(bitmap, m_iconId); }
  int32 getActionsCount() override { return int32(m_itemActions.size()); }
  // Outside the actions: reported to the assertion handler, then 1 / the
  // empty label (nothing outside the arrays is read).
  int32 getAction(int32 actionIndex) override;
  tq7Api::IString* getActionLabel(int32 actionIndex) override;
  bool isChecked() override { return m_checked; }
  bool getItemFlag() override { return (m_itemFlag & 0xFF) != 0; }
  tq7Api::IString* getSortText() override { return &m_simpleText; }

  void addAction(int32 actionId, const tq7Api::IString& label);
  // A change of the check mark drops the status image first.
  void setChecked(bool checked);
  void setText(const tq7Api::IString& text) { m_simpleText.Assign(text); }
  int32 getIconId() const { return m_iconId; }
  void setIconId(int32 iconId) { m_iconId = iconId; }
  int32 getItemFlagValue() const { return m_itemFlag; }
  bool isEnabled() const { return m_enabled; }
  void setEnabled(bool enabled) { m_enabled = enabled; }
  // The row's value (sort menus keep their sort kind here).
  int32 getValue() const { return m_value; }
  void setValue(int32 value) { m_value = value; }
  bool getLastFlag() const { return m_last; }
  void setLastFlag(bool last) { m_last = last; }

 private:
  bool m_checked = false;
  std::vector<int32> m_itemActions;
  std::vector<tq7ApiImpl::TStringImpl> m_itemActionsLabel;
  int32 m_iconId;
  int32 m_itemFlag;
  bool m_enabled = true;
  int32 m_value = 0;
  bool m_last = false;
};

// The questions a collection row passes on to the list model it stands in
// for (chapter and row of that model).
class CollectionSourceModel {
 public:
  virtual ~CollectionSourceModel() {}
  virtual tq7Api::IString* getSimpleText(int32 ch, int32 row) = 0;
  virtual tq7Api::IString* getDetailedText(int32 ch, int32 row) = 0;
  virtual tq7Api::IString* getSimpleStatusText(int32 ch, int32 row) = 0;
  virtual tq7Api::IString* getDetailedStatusText(int32 ch, int32 row) = 0;
  virtual uint32* getContentImage(int32 ch, int32 row, int32 width, int32 height) = 0;
  virtual int32 getItemType(int32 ch, int32 row) = 0;
  virtual uint32* getStatusImage(int32 ch, int32 row, int32 width, int32 height) = 0;
  virtual int32 getItemActionsCount(int32 ch, int32 row) = 0;
  virtual int32 getItemActionId(int32 ch, int32 row, int32 action) = 0;
  virtual tq7Api::IString* getItemActionLabel(int32 ch, int32 row, int32 action) = 0;
  virtual bool isChecked(int32 ch, int32 row) = 0;
  virtual void select(int32 ch, int32 row) = 0;
  virtual bool itemHasProgress(int32 ch, int32 row) = 0;
  virtual float getProgressValue(int32 ch, int32 row) = 0;
  virtual bool remove(int32 ch, int32 row) = 0;
  virtual bool getItemFlag(int32 ch, int32 row) = 0;
  virtual int64 getContentId(int32 ch, int32 row) = 0;
  virtual void cancel(int32 ch, int32 row) = 0;
  virtual void download(int32 ch, int32 row, int32 flag) = 0;
};

class CollectionModelItem : public ModelItem {
 public:
  // Null for a null source.
  static CollectionModelItem* fromItem(ModelItem* item, int32 chapter, int32 row);
  static CollectionModelItem* fromModel(CollectionSourceModel* model, int32 chapter, int32 row);

  tq7Api::IString* getSimpleText() override;
  tq7Api::IString* getDetailedText() override;
  tq7Api::IString* getSimpleStatusText() override;
  tq7Api::IString* getDetailedStatusText() override;
  bool hasRichText() override { return m_item && m_item->hasRichText(); }
  int32 getContentImageId() override { return m_item ? m_item->getContentImageId() : -1; }
  uint32* getContentImage(tq7Api::IBitmap& bitmap) override { return m_item ? m_item->getContentImage(bitmap) : nullptr; }
  uint32* getContentImagePixels(int32 width, int32 height) override;
  int32 getItemType() override;
  int32 getStatusImageId() override { return m_item ? m_item->getStatusImageId() : -1; }
  uint32* getStatusImage(tq7Api::IBitmap& bitmap) override { return m_item ? m_item->getStatusImage(bitmap) : nullptr; }
  uint32* getStatusImagePixels(int32 width, int32 height) override;
  int32 getActionsCount() override;
  int32 getAction(int32 index) override;
  tq7Api::IString* getActionLabel(int32 index) override;
  bool isChecked() override;
  void select() override;
  bool hasProgress() override;
  float getProgress() override;
  bool canRemove() override { return m_item && m_item->canRemove(); }
  bool remove() override;
  bool getItemFlag() override;
  tq7Api::IString* getSortText() override;
  bool hasContentId() override { return m_item && m_item->hasContentId(); }
  int64 getContentId() override;
  void cancel() override;
  void performDownload();

  ModelItem* getSourceItem() const { return m_item; }
  int32 getSourceChapter() const { return m_chapter; }
  int32 getSourceRow() const { return m_row; }

 private:
  CollectionModelItem(ModelItem* item, CollectionSourceModel* model, int32 chapter, int32 row)
      : m_item(item), m_model(model), m_chapter(chapter), m_row(row) {}

  ModelItem* m_item;
  CollectionSourceModel* m_model;
  int32 m_chapter;
  int32 m_row;
};

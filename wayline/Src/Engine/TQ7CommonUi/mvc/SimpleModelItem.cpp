/*
 * Answers a list's questions about a row, either from data the row holds itself or by passing the
 * question on to another source. A collection row comes from one of two factories, so exactly one
 * of m_item and m_model is set. The forwarding methods test m_item and otherwise use m_model
 * without a further check. The row deletes neither, so its source must outlive it.
 */
#include "Engine/TQ7CommonUi/mvc/SimpleModelItem.h"

#include "Engine/TQ7CommonUi/TQ7CommonUiShared.h"
#include "Platform/System.h"

SimpleModelItem::SimpleModelItem(const tq7Api::IString* text, int32 iconId, int32 itemFlag)
    : m_iconId(iconId), m_itemFlag(itemFlag) {
  if (text) m_simpleText.Assign(*text);
}

// The return tests the range itself and does not rely on the assertion stopping the program. With
// two actions, index 2 gives 1, which may also be the id of a real action.
int32 SimpleModelItem::getAction(int32 actionIndex) {
  const bool inside = actionIndex >= 0 && actionIndex < int32(m_itemActions.size());
  TQ7_ASSERT_TEXT(inside, "actionIndex >= 0 && actionIndex < m_itemActions.size()");
  return inside ? m_itemActions[size_t(actionIndex)] : 1;
}

// The result points into the label vector, so a later addAction may move the labels and end its
// validity. Fetch it again after adding.
tq7Api::IString* SimpleModelItem::getActionLabel(int32 actionIndex) {
  const bool inside = actionIndex >= 0 && actionIndex < int32(m_itemActionsLabel.size());
  TQ7_ASSERT_TEXT(inside, "actionIndex >= 0 && actionIndex < m_itemActionsLabel.size()");
  return inside ? &m_itemActionsLabel[size_t(actionIndex)] : &GetSharedEmptyString();
}

// Ids and labels sit in two vectors paired by index, so both must grow together.
void SimpleModelItem::addAction(int32 actionId, const tq7Api::IString& label) {
  m_itemActions.push_back(actionId);
  m_itemActionsLabel.emplace_back();
  m_itemActionsLabel.back().Assign(label.GetBuffer(), label.GetLength());
}

void SimpleModelItem::setChecked(bool checked) {
  // The comparison has to come before the assignment, while the old mark is still there. Setting
  // the same mark again keeps the status image.
  if (checked != m_checked) releaseStatusImage();
  m_checked = checked;
}

CollectionModelItem* CollectionModelItem::fromItem(ModelItem* item, int32 chapter, int32 row) {
  if (!item) return nullptr;
  CollectionModelItem* row_ = new CollectionModelItem(item, nullptr, chapter, row);
  // The tag is taken once, here; the forwarding below does not cover it. A row made by fromModel
  // gets none.
  row_->setTag(item->getTag());
  row_->setTagData(item->getTagData());
  return row_;
}

CollectionModelItem* CollectionModelItem::fromModel(CollectionSourceModel* model, int32 chapter, int32 row) {
  if (!model) return nullptr;
  return new CollectionModelItem(nullptr, model, chapter, row);
}

tq7Api::IString* CollectionModelItem::getSimpleText() {
  return m_item ? m_item->getSimpleText() : m_model->getSimpleText(m_chapter, m_row);
}
tq7Api::IString* CollectionModelItem::getDetailedText() {
  return m_item ? m_item->getDetailedText() : m_model->getDetailedText(m_chapter, m_row);
}
tq7Api::IString* CollectionModelItem::getSimpleStatusText() {
  return m_item ? m_item->getSimpleStatusText() : m_model->getSimpleStatusText(m_chapter, m_row);
}
tq7Api::IString* CollectionModelItem::getDetailedStatusText() {
  return m_item ? m_item->getDetailedStatusText() : m_model->getDetailedStatusText(m_chapter, m_row);
}
// A row over a model has pixels only through this sized request; its bitmap overload returns null.
uint32* CollectionModelItem::getContentImagePixels(int32 width, int32 height) {
  return m_item ? m_item->getContentImagePixels(width, height) : m_model->getContentImage(m_chapter, m_row, width, height);
}
int32 CollectionModelItem::getItemType() {
  return m_item ? m_item->getItemType() : m_model->getItemType(m_chapter, m_row);
}
uint32* CollectionModelItem::getStatusImagePixels(int32 width, int32 height) {
  return m_item ? m_item->getStatusImagePixels(width, height) : m_model->getStatusImage(m_chapter, m_row, width, height);
}
int32 CollectionModelItem::getActionsCount() {
  return m_item ? m_item->getActionsCount() : m_model->getItemActionsCount(m_chapter, m_row);
}
int32 CollectionModelItem::getAction(int32 index) {
  return m_item ? m_item->getAction(index) : m_model->getItemActionId(m_chapter, m_row, index);
}
tq7Api::IString* CollectionModelItem::getActionLabel(int32 index) {
  return m_item ? m_item->getActionLabel(index) : m_model->getItemActionLabel(m_chapter, m_row, index);
}
bool CollectionModelItem::isChecked() { return m_item ? m_item->isChecked() : m_model->isChecked(m_chapter, m_row); }
void CollectionModelItem::select() {
  if (m_item)
    m_item->select();
  else
    m_model->select(m_chapter, m_row);
}
bool CollectionModelItem::hasProgress() {
  return m_item ? m_item->hasProgress() : m_model->itemHasProgress(m_chapter, m_row);
}
float CollectionModelItem::getProgress() {
  return m_item ? m_item->getProgress() : m_model->getProgressValue(m_chapter, m_row);
}
bool CollectionModelItem::remove() { return m_item ? m_item->remove() : m_model->remove(m_chapter, m_row); }
bool CollectionModelItem::getItemFlag() {
  return m_item ? m_item->getItemFlag() : m_model->getItemFlag(m_chapter, m_row);
}
// A source model has no question for a sort text, so its rows all give the empty one.
tq7Api::IString* CollectionModelItem::getSortText() {
  return m_item ? m_item->getSortText() : &GetSharedEmptyString();
}
int64 CollectionModelItem::getContentId() {
  return m_item ? m_item->getContentId() : m_model->getContentId(m_chapter, m_row);
}
void CollectionModelItem::cancel() {
  if (m_item)
    m_item->cancel();
  else
    m_model->cancel(m_chapter, m_row);
}
// Starts the source's download, with 0 as the last argument on both paths.
void CollectionModelItem::performDownload() {
  if (m_item)
    m_item->download(0);
  else
    m_model->download(m_chapter, m_row, 0);
}

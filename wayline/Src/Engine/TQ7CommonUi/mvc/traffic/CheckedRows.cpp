/*
 * Adds, refreshes and draws rows whose check mark follows the model's own isChecked, so a screen
 * only has to supply that answer.
 */
#include "Engine/TQ7CommonUi/mvc/traffic/CheckedRows.h"

#include "Engine/TQ7CommonUi/mvc/IconPixels.h"
#include "Platform/System.h"

namespace mvc {

namespace {
enum { kCheckMark = 22014 };
}

void AppendCheckedRow(GenericModelImpl& model, const tq7PWString& text) {
  tq7ApiImpl::TStringImpl t;
  t.Assign(text.GetString(), int32(text.GetLength()));
  model.addItem(0, new SimpleModelItem(&t, -1, 1), -1);
}

void ReloadCheckedRows(GenericModelImpl& model) {
  // Before a chapter exists the count is 0 and the loop does nothing.
  const int32 count = model.getChaptersCount() > 0 ? model.getItemsCount(0) : 0;
  for (int32 i = 0; i < count; ++i) {
    SimpleModelItem* row = dynamic_cast<SimpleModelItem*>(model.getItem(0, i));
    if (!row) continue;
    // The old image goes before the flag changes, and the delegate hears last, so that a redraw it
    // starts finds the new state.
    row->releaseStatusImage();
    row->setChecked(model.isChecked(0, i));
    if (GenericModelDelegate* d = model.getDelegate()) d->didUpdateItem(0, i);
  }
}

uint32* CheckedRowImage(GenericModelImpl& model, int32 chapter, int32 item, int32 width, int32 height) {
  TQ7_ASSERT_TEXT(chapter == 0, "chapter == 0");
  if (!model.hasStatusImage(chapter) || !model.isChecked(chapter, item)) return nullptr;
  return GetIconPixels(kCheckMark, width, height);
}

}  // namespace mvc

// What the one-choice setting lists share: rows of a text and the extra
// flag, the check mark (icon 22014) only on the chosen row.
#pragma once
#include "Engine/TQ7CommonUi/mvc/SimpleModelItem.h"
#include "Engine/TQ7CommonUi/mvc/list/GenericModelImpl.h"

namespace mvc {

// A row of chapter 0 with the text and extra flag 1.
void AppendCheckedRow(GenericModelImpl& model, const tq7PWString& text);
// Every row of chapter 0: its cached status image dropped, its check mark
// taken from the model, the delegate told.
void ReloadCheckedRows(GenericModelImpl& model);
// The check mark of a checked row; null for the others.
uint32* CheckedRowImage(GenericModelImpl& model, int32 chapter, int32 item, int32 width, int32 height);

}  // namespace mvc

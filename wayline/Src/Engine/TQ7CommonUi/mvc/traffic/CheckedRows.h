// What the one-choice setting lists share: rows of a text and the extra
// flag, the check mark (icon 22014) only on the chosen row.
#pragma once
#include "Engine/TQ7CommonUi/mvc/ControllerLauncher.h"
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

// A one-chapter list of choices with the check mark on the chosen row.
class CheckedChoiceModel : public GenericModelImpl {
 public:
  void reload() override { ReloadCheckedRows(*this); }
  bool hasContentImage(int32) override { return false; }
  bool hasStatusImage(int32) override { return true; }
  uint32* getStatusImage(int32 chapter, int32 item, int32 width, int32 height) override {
    return CheckedRowImage(*this, chapter, item, width, height);
  }
  bool acceptsExtrasType(tq7Api::TExtrasType) override { return false; }
};

// The model initialised (its answer not checked), given to the controller,
// and the controller launched.
template <class Controller>
Controller* LaunchWithModel(Controller* controller, GenericModelImpl* model) {
  model->initialize();
  controller->setModel(model);
  ControllerLauncher::Instance().Launch(controller);
  return controller;
}

}  // namespace mvc

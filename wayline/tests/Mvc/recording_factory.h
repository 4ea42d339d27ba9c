// A view factory for the UI models' tests: list screens and unmanaged views
// are not made, returns to the map are counted, and each dialog is made as a
// quiet view whose message is kept (with the dialog's data and delegate).
#pragma once
#include <ApiString.h>

#include <memory>
#include <string>
#include <vector>

#include "Engine/TQ7CommonUi/mvc/Displayable.h"
#include "Engine/TQ7CommonUi/mvc/Views.h"
#include "Engine/TQ7CommonUi/mvc/dialog/GenericDialog.h"
#include "Platform/DString.h"

namespace mvc_test {

struct QuietDialogView : mvc::GenericDialogView {
  void setDelegate(mvc::GenericDialogViewDelegate* d) override { delegate = d; }
  void release() override {}
  void close() override {}
  mvc::GenericDialogViewDelegate* delegate = nullptr;
};

struct RecordingFactory : mvc::GenericViewFactory {
  mvc::GenericView* createGenericView(mvc::GenericViewData*) override { return nullptr; }
  void createUnmanagedView(int32, const void*) override {}
  void popToView(mvc::IView*) override {}
  void popToMap() override { ++popsToMap; }
  void showBackgroundView() override {}
  void hideBackgroundView() override {}
  void showBusyIndicator() override {}
  void hideBusyIndicator() override {}
  mvc::GenericDialogView* createDialogView(mvc::GenericDialogViewData* d) override {
    const tq7Api::IString* m = d->getMessage();
    messages.push_back(m ? tq7PAString(m->GetBuffer(), m->GetLength()).GetString() : "");
    dialogs.push_back(d);
    dialogModels.push_back(dynamic_cast<mvc::Displayable*>(d));
    views.emplace_back(new QuietDialogView());
    return views.back().get();
  }
  // Destroys the dialogs nobody answered (the user's dismissal), while the
  // platform they were made on is still up.
  void DestroyOpenDialogs() {
    for (mvc::Displayable* m : dialogModels)
      if (mvc::Displayable::isValidDisplayable(m)) m->destroy();
    dialogModels.clear();
  }
  std::vector<std::string> messages;
  std::vector<mvc::GenericDialogViewData*> dialogs;
  std::vector<mvc::Displayable*> dialogModels;
  std::vector<std::unique_ptr<QuietDialogView>> views;
  int popsToMap = 0;
};

}  // namespace mvc_test

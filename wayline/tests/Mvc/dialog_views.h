// The platform's list views of the UI models' tests (the recording views of
// ui_views.h) with their dialogs made as quiet views: the title and message
// of each dialog and its close requests are kept; DestroyOpenDialogs plays
// the user's dismissal of those nobody answered.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "Engine/TQ7CommonUi/mvc/Displayable.h"
#include "Engine/TQ7CommonUi/mvc/dialog/GenericDialog.h"
#include "support/ui_views.h"

namespace mvc_test {

struct DialogViews : wayline_test::RecordingViewFactory {
  struct Dialog : mvc::GenericDialogView {
    void setDelegate(mvc::GenericDialogViewDelegate*) override {}
    void release() override {}
    void close() override { ++closes; }
    int closes = 0;
  };
  mvc::GenericDialogView* createDialogView(mvc::GenericDialogViewData* d) override {
    titles.push_back(wayline_test::UiText(d->getTitle()));
    messages.push_back(wayline_test::UiText(d->getMessage()));
    models.push_back(dynamic_cast<mvc::Displayable*>(d));
    dialogs.emplace_back(new Dialog());
    return dialogs.back().get();
  }
  void DestroyOpenDialogs() {
    for (mvc::Displayable* m : models)
      if (mvc::Displayable::isValidDisplayable(m)) m->destroy();
    models.clear();
  }
  std::vector<std::string> titles, messages;
  std::vector<mvc::Displayable*> models;
  std::vector<std::unique_ptr<Dialog>> dialogs;
};

}  // namespace mvc_test

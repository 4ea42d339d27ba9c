// Listeners of the UI models that record what they are told: a dialog's
// answers, a form model's notices to its delegate.
#pragma once
#include <utility>
#include <vector>

#include "Engine/TQ7CommonUi/mvc/dialog/Dialogs.h"
#include "Engine/TQ7CommonUi/mvc/form/model/GenericFormModel.h"

namespace wayline_test {

// The answers a dialog's listener is told.
struct RecordingDialogAnswers : DialogAnswerListener {
  void onDialogAnswer(bool yes) override { answers.push_back(yes); }
  std::vector<bool> answers;
};

// The notices a form model sends its delegate: each row's update and the
// count of whole-form updates.
struct RecordingFormNotices : mvc::GenericFormModelDelegate {
  void didUpdateValue(int32 g, int32 r) override { values.push_back({g, r}); }
  void didUpdateAllValues() override { ++all; }
  std::vector<std::pair<int32, int32>> values;
  int all = 0;
};

}  // namespace wayline_test

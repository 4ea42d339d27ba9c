// A caller's confirmation listener: the answers it is given, in order.
#pragma once
#include <CommonUiApi.h>

#include <vector>

namespace wayline_test {

struct ConfirmationAnswers : tq7Api::ITQ7CommonUiConfirmationListener {
  void OnConfirmation(int answer) override { answers.push_back(answer); }
  std::vector<int> answers;
};

}  // namespace wayline_test

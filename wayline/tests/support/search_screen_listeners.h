// The search screens the full-text searcher reports to: one whose filter
// is its search model's (typing into the field searches; a finished search
// updates the model), and one with a fixed filter and reference landmark
// that keeps the last reason a search finished with (1 before any).
#pragma once
#include <string>
#include <vector>

#include "Engine/JSR293/Landmarks/JSRLandmark.h"
#include "Engine/TQ7CommonUi/mvc/search/FTSSearcher.h"
#include "Engine/TQ7CommonUi/mvc/search/SearchModel.h"
#include "Platform/Periphery/ApiString.h"

namespace wayline_test {

// The screen controller's part towards its searcher and its list.
class TypingSearchScreen : public mvc::FTSSearcherListener {
 public:
  explicit TypingSearchScreen(mvc::SearchModel* m) : model(m) {}
  void searchFinished(int reason) override {
    reasons.push_back(reason);
    if (reason == 0 && searcher) model->update(searcher->getSearch());
  }
  void setBusy(bool on) override { busy = on; }
  void restartBusyDelay() override {}
  const tq7Api::IString* getSearchFilter() override { return model->getSearchFilter(); }
  tq7Api::ILandmark* getReferenceLandmark() override { return reference; }
  // Typing into the field.
  void Type(const char* text) {
    const tq7ApiImpl::TStringImpl t(text);
    model->setSearchFilter(&t);
    searcher->search();
  }
  mvc::SearchModel* model;
  mvc::FTSSearcher* searcher = nullptr;
  std::vector<int> reasons;
  bool busy = false;
  tq7Api::ILandmark* reference = nullptr;
};

struct FixedFilterSearchScreen : mvc::FTSSearcherListener {
  void searchFinished(int r) override { reason = r; }
  void setBusy(bool) override {}
  void restartBusyDelay() override {}
  const tq7Api::IString* getSearchFilter() override { return &filter; }
  tq7Api::ILandmark* getReferenceLandmark() override { return &around; }
  tq7ApiImpl::TStringImpl filter;
  CJSRLandmark around;
  int reason = 1;
};

}  // namespace wayline_test

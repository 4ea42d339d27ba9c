// A search screen's listener of a search around a place: the code the
// free-text search finished with or the error it ended with (1 before any).
#pragma once
#include "Engine/TQ7CommonUi/mvc/search/FTSSearcher.h"

namespace wayline_test {

struct AroundSearchResult : mvc::AroundSearchListener {
  void OnSearchStarted(bool) override {}
  void OnSearchProgress(int) override {}
  void OnFreeTextSearchFinished(int code, const tq7Api::IString*) override { result = code; }
  void OnSearchError(int code, const tq7Api::IString*) override { result = code; }
  int result = 1;
};

}  // namespace wayline_test

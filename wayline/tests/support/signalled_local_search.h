// The online local search that posts its semaphore once its transfer's
// completion step has run (a waiting thread then knows the reply is in).
#pragma once
#include "Engine/ZembraSearch/ZembraLocalSearch.h"
#include "Platform/ThreadSync.h"

namespace wayline_test {

class SignalledLocalSearch : public CZembraLocalSearch {
 public:
  void HttRequestCompleted(int result) override {
    CZembraLocalSearch::HttRequestCompleted(result);
    ended.Post();
  }
  tq7PSemaphore ended;
};

}  // namespace wayline_test

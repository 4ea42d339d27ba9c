// The host's observers of a public extras list: the lists it is told have
// changed, in order, and the count of update notices.
#pragma once
#include <ExtrasManagerApi.h>

#include <vector>

namespace wayline_test {

struct ExtrasListObserverRecorder : tq7Api::IExtrasListObserver {
  void OnListChanged(tq7Api::IExtrasList* list) override { lists.push_back(list); }
  std::vector<tq7Api::IExtrasList*> lists;
};

struct ListUpdateCounter : tq7Api::IListUpdateListener {
  void OnListUpdated() override { ++count; }
  int count = 0;
};

}  // namespace wayline_test

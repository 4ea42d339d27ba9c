// Observers of the content lists: the public list's observer keeps the
// list it was last told of and counts the changes; the content manager's
// own list observer counts them.
#pragma once
#include <ExtrasManagerApi.h>

#include "Engine/Extras/ContentManager.h"

namespace wayline_test {

class ExtrasListWatcher : public tq7Api::IExtrasListObserver {
 public:
  void OnListChanged(tq7Api::IExtrasList* l) override {
    list = l;
    ++changes;
  }
  tq7Api::IExtrasList* list = nullptr;
  int changes = 0;
};

struct ExtrasListChanges : CExtrasList::IObserver {
  void ListChanged(CExtrasList*) override { ++changes; }
  int changes = 0;
};

}  // namespace wayline_test

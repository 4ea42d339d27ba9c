// The application's observer of the shop's notification service: it counts
// the operations it is told of (keeping the last one's parameters and their
// count, -1 before any), notes each retrieval's outcome (0 for a list, else
// the error code) with the list's types and addresses, and, when the test
// gives a list, copies each retrieved list into it.
#pragma once
#include <WebLBSApi.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Engine/Extras/WebLBSServices.h"
#include "Platform/DString.h"

namespace wayline_test {

class WebLBSObserver : public tq7Api::WebLBS::IObserver {
 public:
  void OnOperation(const tq7Api::IParameters& p) override {
    ++operations;
    parameters = &p;
    parameterCount = p.Count();
  }
  void OnNotificationsRetrieved(const tq7Api::WebLBS::INotificationList& list) override {
    if (copyTo) copyTo->Assign(list);
    codes.push_back(0);
    urls.clear();
    types.clear();
    for (int i = 0; i < list.Count(); ++i) {
      types.push_back(list.GetAt(i)->GetType());
      urls.push_back(tq7PAString(tq7PWString(list.GetAt(i)->GetUrl(nullptr).GetBuffer())).GetString());
    }
  }
  void OnNotificationsRetrieveError(int code) override { codes.push_back(code); }
  std::vector<int> codes;
  std::vector<uint32_t> types;
  std::vector<std::string> urls;
  int operations = 0, parameterCount = -1;
  const tq7Api::IParameters* parameters = nullptr;
  weblbs::NotificationList* copyTo = nullptr;
};

}  // namespace wayline_test

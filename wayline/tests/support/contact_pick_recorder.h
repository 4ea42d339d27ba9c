// The listener of a contact's place search as the contacts screen is: the
// calls it hears ("located", "places", "none") and the names of the places
// it is given.
#pragma once
#include <LandmarkApi.h>

#include <string>
#include <vector>

#include "Engine/TQ7CommonUi/mvc/contactsutil/ContactSearchListener.h"
#include "Platform/Periphery/ApiString.h"

namespace wayline_test {

struct ContactPickRecorder : mvc::ITQ7ContactSearchListener {
  static std::string Utf8(const tq7Api::IString& s) {
    return std::string(tq7PAString(s.GetBuffer(), s.GetLength()).GetString());
  }
  void OnContactLocated(const tq7Api::ILandmark* place) override {
    calls.push_back("located");
    if (place) names.push_back(Utf8(place->GetName()));
  }
  void OnContactSearchCompleted(const tq7Api::ILandmarkList* places) override {
    calls.push_back(places ? "places" : "none");
    if (places)
      for (uint32 i = 0; i < places->GetCount(); ++i) names.push_back(Utf8(places->GetAt(i)->GetName()));
  }
  std::vector<std::string> calls, names;
};

}  // namespace wayline_test

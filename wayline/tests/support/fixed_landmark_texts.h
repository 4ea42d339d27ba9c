// The bridge's landmark texts with fixed answers: the label "Casa" over
// "Av. Meritxell 5", the details "Casa!" with lines "d1" and "d2", and
// "one line" as the one-line address.
#pragma once
#include <vector>

#include "DataSerializer.h"

namespace wayline_test {

// Fixed texts, so that the bytes do not depend on the formatters.
class FixedLandmarkTexts : public TQ7::ILandmarkTexts {
 public:
  void Label(const tq7Api::ILandmark&, tq7Api::TString& primary, tq7Api::TString& secondary) override {
    primary = tq7Api::TString(u"Casa");
    secondary = tq7Api::TString(u"Av. Meritxell 5");
  }
  void Details(const tq7Api::ILandmark&, tq7Api::TString& title, std::vector<tq7Api::TString>& lines) override {
    title = tq7Api::TString(u"Casa!");
    lines = {tq7Api::TString(u"d1"), tq7Api::TString(u"d2")};
  }
  void OneLineAddress(const tq7Api::ILandmark&, tq7Api::TString& out) override { out = tq7Api::TString(u"one line"); }
};

}  // namespace wayline_test

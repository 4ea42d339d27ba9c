// Another implementation of the signpost-item interface, as a caller may
// hand one in: it keeps what is copied into it (kind, texts, level, value C,
// flag A) and answers fixed values for the rest.
#pragma once
#include "Platform/Periphery/ApiString.h"
#include "Engine/Navigation/InstructionDetails.h"

namespace wayline_test {

class PlainSignpostItem : public tq7Api::ISignpostItem {
 public:
  void CopyFrom(const tq7Api::ISignpostItem& other) override {
    kind = other.GetKind();
    other.GetText(text);
    other.GetPhoneticText(phonetic);
    level = other.GetLevel();
    valueC = other.GetValueC();
    flagA = other.GetFlagA();
  }
  int32 GetKind() const override { return kind; }
  void GetText(tq7Api::IString& out) const override { out.Assign(text); }
  void GetPhoneticText(tq7Api::IString& out) const override { out.Assign(phonetic); }
  int32 GetLevel() const override { return level; }
  int32 GetPosition() const override { return 5; }
  int32 GetFlagA() const override { return flagA; }
  int32 GetFlagB() const override { return 6; }
  int32 GetValueA() const override { return 11; }
  int32 GetValueB() const override { return 12; }
  int32 GetValueC() const override { return valueC; }
  int32 kind = 4, level = 2, valueC = 13, flagA = 1;
  tq7ApiImpl::TStringImpl text{u"Exit 3"}, phonetic{u"eksit"};
};

}  // namespace wayline_test

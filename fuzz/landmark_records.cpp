// The landmark records Java hands the bridge: read into an engine landmark;
// a record read whole is written again (the short form) and reads back to
// the same name, description and counts.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "DataSerializer.h"
#include "Engine/JSR293/Landmarks/JSRLandmark.h"

namespace {

void Check(bool condition) {
  if (!condition) abort();
}

bool SameText(const tq7Api::IString& a, const tq7Api::IString& b) {
  const int n = a.GetLength();
  if (n != b.GetLength()) return false;
  if (n <= 0) return true;
  return memcmp(a.GetBuffer(), b.GetBuffer(), sizeof(char16_t) * size_t(n)) == 0;
}

// The name as the label, no further texts.
class NameTexts : public TQ7::ILandmarkTexts {
 public:
  void Label(const tq7Api::ILandmark& l, tq7Api::TString& primary, tq7Api::TString& secondary) override {
    primary = tq7Api::TString(l.GetName());
    secondary = tq7Api::TString();
  }
  void Details(const tq7Api::ILandmark&, tq7Api::TString& title, std::vector<tq7Api::TString>& lines) override {
    title = tq7Api::TString();
    lines.clear();
  }
  void OneLineAddress(const tq7Api::ILandmark&, tq7Api::TString& out) override { out = tq7Api::TString(); }
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("ANDROID_LOG_FILE", "/dev/null", 0);  // (every read is logged)
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  CJSRLandmark landmark;
  int32_t idA = 0, idB = 0;
  TQ7::ByteBufferInput in(data, int32_t(size));
  const bool whole = TQ7::DataSerializer::deserialize(in, landmark, idA, idB);
  Check(in.Consumed() <= int32_t(size));
  if (!whole) return 0;
  NameTexts texts;
  TQ7::ByteBuffer out;
  TQ7::DataSerializer::serialize(out, landmark, TQ7::DataSerializer::kNoSecondIcon, nullptr, nullptr, texts);
  CJSRLandmark again;
  int32_t againA = 0, againB = 0;
  TQ7::ByteBufferInput back(out.Data(), out.Size());
  Check(TQ7::DataSerializer::deserialize(back, again, againA, againB));
  Check(SameText(landmark.GetName(), again.GetName()) && SameText(landmark.GetDescription(), again.GetDescription()));
  Check(landmark.GetContactInfo().Count() == again.GetContactInfo().Count());
  return 0;
}

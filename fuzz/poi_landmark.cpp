// POI result items to landmarks: byte 0 the item's kind, byte 1 the fill
// flags, byte 2 its level code, the rest the item's text as UTF-16LE; the
// item is filled twice into the same landmark, so that a kind-18 item meets
// the reference the first fill may have left.
#include <string>

#include "Engine/ApiImpl/SearchModelHelper.h"
#include "wayline_fuzz.h"

namespace {
struct Item : ISearchResultsPOI::IItemPOI {
  uint8 kind = 0, level = 0;
  std::u16string text;
  void GetPosition(vec3& out) const override { out = vec3(152180.f, 4250630.f, 0.f); }
  bool GetEntrancePosition(vec3& out) const override {
    out = vec3(152190.f, 4250640.f, 0.f);
    return true;
  }
  uint8 GetKind() const override { return kind; }
  uint8 GetSubtype() const override { return 3; }
  const wchar* GetText() const override { return text.c_str(); }
  int32 GetNumber() const override { return 12; }
  int32 GetCodeA() const override { return 1; }
  int32 GetCodeB() const override { return 2; }
  uint8 GetLevelCode() const override { return level; }
  uint8 GetResultClass() const override { return 0; }
  int32 GetSide() const override { return 1; }
  uint8 GetExtraByte() const override { return 0; }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::WaylinePlatform();
  if (size < 3) return 0;
  Item item;
  item.kind = data[0];
  item.level = data[2];
  for (size_t i = 3; i + 1 < size; i += 2) {
    const char16_t c = char16_t(data[i] | data[i + 1] << 8);
    if (c) item.text.push_back(c);
  }
  CSearchModelHelper helper;
  helper.SetIconFlag(true);
  CJSRLandmark landmark;
  helper.FillLandmarkFromPOI(item, &landmark, data[1]);
  item.kind = 18;
  helper.FillLandmarkFromPOI(item, &landmark, data[1]);
  return 0;
}

// The descriptions recent trips are stored under: the input read as UTF-8
// text; its flags, custom name and number are read, and a rename to a name
// without ";" reads back as that name with the fields before it kept.
#include <string>
#include <vector>

#include "Engine/TQ7CommonUi/TQ7CommonUiTripNames.h"
#include "wayline_fuzz.h"

namespace {

bool Same(const tq7PWString& a, const tq7PWString& b) {
  if (a.GetLength() != b.GetLength()) return false;
  for (uint32 i = 0; i < a.GetLength(); ++i)
    if (a[i] != b[i]) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::WaylinePlatform();
  if (size < 1) return 0;
  // (Text ends at a NUL: the description holds none.)
  for (size_t i = 1; i < size; ++i)
    if (data[i] == 0) return 0;
  const int32 count = data[0] % 5;
  tq7PWString description;
  description.AssignUTF8N(reinterpret_cast<const char*>(data + 1), uint32(size - 1));
  bool startGiven = false, secondFlag = false;
  tq7CommonUi::ReadTripFlags(description, count, startGiven, secondFlag);
  tq7PWString custom;
  if (tq7CommonUi::GetTripCustomName(description, custom)) FUZZ_CHECK(custom.GetLength() > 0);
  FUZZ_CHECK(tq7CommonUi::GetTripNumber(description) == tq7CommonUi::GetTripNumber(description));

  const tq7PWString name(u"Les Escaldes");
  const tq7PWString renamed = tq7CommonUi::RenamedTripDescription(description, count, secondFlag, name);
  tq7PWString back;
  FUZZ_CHECK(tq7CommonUi::GetTripCustomName(renamed, back));
  // Field 4 is the name when no ";" came before it beyond the first three.
  const std::vector<tq7PWString> before = tq7CommonUi::TripDescriptionFields(description);
  if (before.size() >= 3) {
    const std::vector<tq7PWString> after = tq7CommonUi::TripDescriptionFields(renamed);
    FUZZ_CHECK(after.size() == 5);
    for (size_t i = 0; i < 3; ++i) FUZZ_CHECK(Same(after[i], before[i]));
    FUZZ_CHECK(Same(back, name));
  }
  bool s2 = false, f2 = false;
  tq7CommonUi::ReadTripFlags(renamed, count, s2, f2);
  if (before.size() >= 3) FUZZ_CHECK(s2 == startGiven && f2 == secondFlag);
  return 0;
}

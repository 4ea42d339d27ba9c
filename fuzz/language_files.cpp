// Language files: the bytes as a whole file, verified with and without
// required UI values (taken from the first two bytes), loaded, and every
// entry looked up and walked to its end; the same bytes also read as a
// "Languages.ini". With bit 2 of the first byte the bytes are also written
// as the only language file of a folder and chosen, listed and looked up
// through the string resources manager (its own stream reading).
#include <sys/stat.h>

#include <fstream>
#include <string>

#include "Engine/StringRes/StringResourceManager.h"
#include "wayline_fuzz.h"

namespace {

size_t Walk(const wchar* text) { return text ? std::char_traits<wchar>::length(text) : 0; }

void ThroughTheManager(const std::string& scratch, const uint8_t* data, size_t size, int32 uiCount, uint32 uiCheck) {
  const std::string folder = scratch + "/fuzz_langz/";
  mkdir(folder.c_str(), 0755);
  std::ofstream(folder + "one.langz", std::ios::binary).write(reinterpret_cast<const char*>(data), std::streamsize(size));
  const std::u16string wide = fuzz::Wide(folder);
  CStringResourceManager m(0);
  m.SetExpectedUIStrings(uint32(uiCount), uiCheck);
  const bool listed = m.SetLanguageFolder(wide.c_str());
  FUZZ_CHECK(m.GetAvailableCount() == (listed ? 1 : 0));
  size_t total = Walk(m.GetString(0)) + Walk(m.GetLocalizedString(5)) + Walk(m.GetCountryName(0x5A5753));
  if (listed) total += Walk(m.GetAvailableLanguageName(0)->GetBuffer()) + Walk(m.GetIsoLanguages().GetAt(0).GetBuffer());
  (void)total;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2 || size > 1 << 16) return 0;
  const std::string& scratch = fuzz::WaylinePlatform();
  const int32 uiCount = data[0] & 1 ? data[1] : 0;
  const uint32 uiCheck = data[0] & 2 ? data[1] : 0;
  const bool manager = data[0] & 4;
  data += 2;
  size -= 2;
  CLanguageFile file;
  if (file.Load(data, size, uiCount, uiCheck)) {
    FUZZ_CHECK(file.HasTable());
    size_t total = 0;
    for (uint32 i = 0; i <= file.GetEntryCount(); ++i) total += Walk(file.GetString(i));
    total += Walk(file.GetLocalizedString(1000000));
    (void)total;
  } else {
    FUZZ_CHECK(!file.HasTable());
  }
  for (const auto& name : CLanguageFile::ReadExcludedNames(data, size)) FUZZ_CHECK(!name.empty());
  if (manager) ThroughTheManager(scratch, data, size, uiCount, uiCheck);
  return 0;
}

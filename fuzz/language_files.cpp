// Language files: the bytes as a whole file, verified with and without
// required UI values (taken from the first two bytes), loaded, and every
// entry looked up and walked to its end; the same bytes also read as a
// "Languages.ini".
#include <string>

#include "TTS/LanguageFile.h"
#include "wayline_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2 || size > 1 << 16) return 0;
  fuzz::WaylinePlatform();
  const int32 uiCount = data[0] & 1 ? data[1] : 0;
  const uint32 uiCheck = data[0] & 2 ? data[1] : 0;
  data += 2;
  size -= 2;
  CLanguageFile file;
  if (file.Load(data, size, uiCount, uiCheck)) {
    FUZZ_CHECK(file.HasTable());
    size_t total = 0;
    for (uint32 i = 0; i <= file.GetEntryCount(); ++i) total += std::char_traits<wchar>::length(file.GetString(i));
    total += std::char_traits<wchar>::length(file.GetLocalizedString(1000000));
    (void)total;
  } else {
    FUZZ_CHECK(!file.HasTable());
  }
  for (const auto& name : CLanguageFile::ReadExcludedNames(data, size)) FUZZ_CHECK(!name.empty());
  return 0;
}

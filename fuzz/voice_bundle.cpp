// Voice bundles: the fuzzed bytes written as a bundle file and opened; the
// last bytes (two per id) choose the sound ids of one prompt, which is
// joined and read back.
#include <vector>

#include "Sound/SoundBundle.h"
#include "wayline_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = fuzz::WaylinePlatform() + "fuzz.voice";
  if (size > 1 << 16) return 0;
  fuzz::WriteFile(path, data, size);
  const std::u16string wpath = fuzz::Wide(path);
  tq7Api::Sound::Bundle bundle(0);
  const int32 opened = bundle.Open(wpath.c_str());
  FUZZ_CHECK(opened == 0 || opened == -11 || opened == -15);
  tq7Api::Sound::IdList prompt;
  for (size_t i = 0; i + 1 < size && i < 16; i += 2)
    prompt.Add(uint16(data[size - 1 - i] | (data[size - 2 - i] << 8)) % 120);
  tq7ApiImpl::CListImpl<tq7Api::ISoundSource, tq7Api::Sound::BundleSection> list;
  const int32 filled = bundle.FillSourceList(list, prompt);
  if (prompt.GetCount() == 0) {
    FUZZ_CHECK(filled == -15);
    return 0;
  }
  FUZZ_CHECK(filled == 0);
  FUZZ_CHECK(list.GetCount() == 1);
  tq7Api::ISoundSource* s = list.GetAt(0);
  FUZZ_CHECK(s && s->GetPosition() == 0 && s->GetSize() >= 0);
  std::vector<uint8_t> joined(size_t(s->GetSize()));
  if (!joined.empty()) FUZZ_CHECK(s->Read(joined.data(), int32(joined.size())) == int32(joined.size()));
  return 0;
}

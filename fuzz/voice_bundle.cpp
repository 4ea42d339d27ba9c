// Voice bundles: the fuzzed bytes written as a bundle file and opened; the
// last bytes (two per id) choose the sound ids of one prompt, which is
// joined and read back.
#include <vector>

#include "Platform/Periphery/SoundBundle.h"
#include "wayline_fuzz.h"

namespace {

class Prompt : public tq7Api::ISound {
 public:
  const tq7Api::Sound::IdList& GetIds() const override { return ids; }
  tq7Api::Sound::IdList ids;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = fuzz::WaylinePlatform() + "fuzz.voice";
  if (size > 1 << 16) return 0;
  fuzz::WriteFile(path, data, size);
  const std::u16string wpath = fuzz::Wide(path);
  tq7Api::Sound::Bundle bundle(0);
  const int32 opened = bundle.Open(wpath.c_str());
  FUZZ_CHECK(opened == 0 || opened == -11 || opened == -15);
  Prompt prompt;
  for (size_t i = 0; i + 1 < size && i < 16; i += 2)
    prompt.ids.push_back(uint16(data[size - 1 - i] | (data[size - 2 - i] << 8)) % 120);
  tq7ApiImpl::CListImpl<tq7Api::ISoundSource, tq7Api::Sound::BundleSection> list;
  const int32 filled = bundle.FillSourceList(list, prompt);
  if (prompt.ids.empty()) {
    FUZZ_CHECK(filled == -15);
    return 0;
  }
  FUZZ_CHECK(filled == 0);
  FUZZ_CHECK(list.GetCount() == 1);
  tq7PStream* s = list.GetAt(0)->GetStream();
  FUZZ_CHECK(s && s->GetPosition() == 0);
  std::vector<uint8_t> joined(size_t(s->GetSize()));
  if (!joined.empty()) FUZZ_CHECK(s->Read(joined.data(), uint32(joined.size())) == joined.size());
  return 0;
}

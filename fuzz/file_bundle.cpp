// File bundles: the bundle file of fuzzed bytes opened, every section found
// by index and by name, read whole, in pieces, as strings and through seeks.
#include <vector>

#include "Platform/Files/FileBundle.h"
#include "wayline_fuzz.h"

namespace {

void ReadSection(CFileReader* r) {
  if (!r) return;
  const uint64 size = r->GetSize();
  // A section may claim more than the file holds: the file has at most 64 KiB.
  std::vector<uint8> whole(size > 1 << 16 ? 1 << 16 : size);
  if (!whole.empty()) FUZZ_CHECK(r->Read(whole.data(), uint32(whole.size())) <= whole.size());
  r->Seek(-3, 2);
  uint8 tail[8];
  FUZZ_CHECK(r->Read(tail, sizeof(tail)) <= 3);
  r->SeekToBegin();
  char text[16];
  r->ReadString(text, sizeof(text));
  r->Seek(int64(size / 2), 0);
  FUZZ_CHECK(r->GetPosition() <= size);
  r->Read(tail, sizeof(tail));
  delete r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = fuzz::WaylinePlatform() + "fuzz.bundle";
  if (size > 1 << 16) return 0;
  fuzz::WriteFile(path, data, size);
  const std::u16string wpath = fuzz::Wide(path);
  CFileBundle bundle;
  if (!bundle.Open(wpath.c_str())) return 0;
  const uint32 count = bundle.GetSectionCount();
  for (uint32 i = 0; i < count && i < 256; ++i) {
    tq7PAString name = bundle.GetSectionName(i);
    ReadSection(bundle.OpenSection(i));
    ReadSection(bundle.FindSection(name.GetString()));
  }
  ReadSection(bundle.OpenSection(count));
  ReadSection(bundle.FindSection("missing"));
  return 0;
}

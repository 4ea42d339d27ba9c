// The update check's text reply: lines applied to a set of installed items
// (two kinds sharing identifier 12, one of 13). The input is fed in slices
// (the first byte gives the slice length) and whole: both readings must give
// the same counts, every count at least 0, and entries only for the
// installed items and folders.
#include <map>
#include <string>

#include "Engine/Extras/CatalogueUpdater.h"
#include "wayline_fuzz.h"

namespace {

std::map<int64, int32> Run(const uint8_t* data, size_t size, size_t slice) {
  std::map<int64, CContentStoreItem::TVersion> installed;
  CContentStoreItem::TVersion v;
  v.major = 2;
  v.minor = 1;
  installed[int64(3) << 32 | 12] = v;
  installed[int64(4) << 32 | 12] = v;
  v.major = 0;
  installed[int64(3) << 32 | 13] = v;
  UpdateReplyReader reader;
  reader.Start(installed);
  for (size_t at = 0; at < size; at += slice) {
    const size_t n = size - at < slice ? size - at : slice;
    reader.Feed(data + at, uint32(n));
  }
  reader.Finish();
  return reader.Counts();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::WaylinePlatform();
  if (size == 0) return 0;
  const size_t slice = data[0] ? data[0] : 1;
  const std::map<int64, int32> whole = Run(data + 1, size - 1, size);
  const std::map<int64, int32> sliced = Run(data + 1, size - 1, slice);
  FUZZ_CHECK(whole == sliced);
  for (const auto& c : whole) {
    FUZZ_CHECK(c.second >= 0);
    // Only the installed items and folders (kind 0) have entries.
    const int64 kind = c.first >> 32;
    FUZZ_CHECK(kind == 3 || kind == 4 || kind == 0 || kind == -1);
  }
  // The request of the same set is one framed record.
  std::map<int64, CContentStoreItem::TVersion> keys;
  keys[int64(3) << 32 | 12] = CContentStoreItem::TVersion();
  std::shared_ptr<tq7PBinMemOutputStream> body = UpdateReplyReader::MakeRequest(tq7PAString("S1"), keys);
  FUZZ_CHECK(body && body->GetSize() == 12);
  return 0;
}

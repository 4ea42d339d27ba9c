/*
 * Feeds arbitrary bytes to the landmark record and store readers, so that a defect shows as a
 * crash or an abort, while the return value only tells whether the input was accepted.
 * ReadLandmarkBytes takes the form byte off and passes the rest to ReadRecord, which works in
 * memory, or to ReadStore, which needs a file in the caller's folder. ReadRecord clears the short
 * read flag it set, and ReadStore removes its files.
 */
#include "lmk_fuzz_entry.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "Engine/JSR293/Landmarks/LandmarkStore.h"
#include "Platform/Startup/StaticData.h"
#include "Platform/Streams/MemStream.h"
#include "support/landmark_store_owner.h"

namespace {

// An empty input makes an empty file without calling fwrite. fclose stands first in the result so
// that the file is closed even after a short write.
bool WriteBytes(const std::string& path, const uint8_t* data, size_t size) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = size == 0 || std::fwrite(data, 1, size, f) == size;
  return std::fclose(f) == 0 && ok;
}

int ReadRecord(const uint8_t* data, size_t size, int version, bool shortRead) {
  std::vector<uint8_t> copy(data, data + size);
  tq7PBinMem in(copy.data(), uint32(copy.size()));
  // The flag is static state, so it is cleared right after the read, before the round trip and the
  // next input.
  if (CStaticData::Exists()) CStaticData::SetLandmarkFlag(shortRead ? 1 : 0);
  CJSRLandmark l;
  int ok = l.Deserialize(in, version);
  if (CStaticData::Exists()) CStaticData::SetLandmarkFlag(0);
  if (!ok || shortRead) return ok;
  // What reads is written again (the current layout) and reads back the same.
  tq7PBinMem out;
  if (!out.Create(64, true)) return ok;
  if (!l.Serialize(out)) return ok;
  const uint8_t* w = static_cast<const uint8_t*>(out.GetData());
  std::vector<uint8_t> first(w, w + out.GetSize());
  tq7PBinMem again(first.data(), uint32(first.size()));
  CJSRLandmark back;
  if (!back.Deserialize(again)) std::abort();
  tq7PBinMem out2;
  if (!out2.Create(64, true) || !back.Serialize(out2)) std::abort();
  const uint8_t* w2 = static_cast<const uint8_t*>(out2.GetData());
  // The two written forms are compared, not the input, because a record read in the 2.0 layout is
  // written in the current one.
  if (out2.GetSize() != first.size() || !std::equal(first.begin(), first.end(), w2)) std::abort();
  return ok;
}


int ReadStore(const uint8_t* data, size_t size, const std::string& folder) {
  // folder must end with its separator, as the name is appended directly.
  const std::string path = folder + "fuzz.lmk";
  if (!WriteBytes(path, data, size)) return 0;
  tq7PWString wpath(path.c_str());
  wayline_test::RecordingStoreOwner owner;
  int opened = 0;
  {
    // The inner block ends the store's life before its files are removed; owner is declared
    // outside it and so outlives the store.
    CLandmarkStore store(&owner, wpath.GetString(), nullptr, false, -1);
    if (store.Open() == 0) {
      opened = 1;
      tq7ApiImpl::CLandmarkListImpl all;
      store.GetLandmarks(all, -1);
      tq7ApiImpl::CCategoryListImpl cats;
      store.GetCategories(cats);
      // The cap bounds the work that one input with many categories can cause.
      for (uint32 i = 0; i < cats.GetCount() && i < 64; ++i) {
        int32 n;
        store.GetLandmarkCount(n, int32(cats.GetAt(i)->GetId()));
        tq7ApiImpl::CLandmarkListImpl members;
        store.GetLandmarks(members, int32(cats.GetAt(i)->GetId()));
      }
      tq7ApiImpl::TRectangleGeographicArea world(-90, -180, 90, 180);
      tq7Api::ILandmarkList* found = nullptr;
      store.SearchLandmarks(found, &world, nullptr, nullptr, nullptr, nullptr, -1);
      if (found) found->Release();
      store.SetCategoryFilter(cats);
      store.SearchByName(u"a");
      for (uint32 i = 0; i < all.GetCount() && i < 8; ++i) {
        tq7ApiImpl::CCategoryListImpl of;
        store.GetLandmarkCategories(of, all.At(i)->GetId());
      }
      CJSRLandmark l;
      l.SetName(u"fuzz");
      l.SetPosition(42.5, 1.5);
      if (store.AddLandmark(l, cats.GetCount() ? int32(cats.GetAt(0)->GetId()) : -1) == 0) {
        CJSRLandmark got;
        store.GetLandmark(got, l.GetId());
        store.RemoveLandmark(l.GetId());
      }
      if (all.GetCount()) store.RemoveLandmark(all.At(0)->GetId());
      CJSRLandmarkCategoryRecord c;
      c.SetName(u"fuzz category");
      store.AddCategory(c);
    }
  }
  std::remove(path.c_str());
  std::remove((path + ".tmp").c_str());
  return opened;
}

}  // namespace

int ReadLandmarkBytes(const uint8_t* data, size_t size, const std::string& folder) {
  // A first byte of 0x02 reads a 2.0 record, 0x06 the same with the short read, and 0x03 a store,
  // where bit 1 has no effect.
  if (size < 1) return 0;
  if (data[0] & 1) return ReadStore(data + 1, size - 1, folder);
  return ReadRecord(data + 1, size - 1, (data[0] & 2) ? CJSRLandmark::kFormat20 : CJSRLandmark::kFormatCurrent,
                    (data[0] & 4) != 0);
}

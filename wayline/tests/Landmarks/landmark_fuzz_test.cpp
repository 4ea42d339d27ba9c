// The landmark readers' fuzz entry over written stores and records and
// their mutations: every input reads or is refused cleanly. The inputs are
// kept as the fuzz target's seeds (LMK_FUZZ_CORPUS).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>

#include "Platform/Streams/MemStream.h"
#include "landmark_fixture.h"
#include "lmk_fuzz_entry.h"

namespace landmarks_test {
namespace {

class LandmarkFuzzing : public LandmarkTest {};

std::vector<uint8> Tagged(uint8 tag, const std::vector<uint8>& body) {
  std::vector<uint8> out(body.size() + 1, tag);
  std::copy(body.begin(), body.end(), out.begin() + 1);
  return out;
}

TEST_F(LandmarkFuzzing, WrittenStoresRecordsAndTheirMutationsReadOrAreRefused) {
  RecordingOwner owner;
  std::vector<std::pair<std::string, std::vector<uint8>>> corpus;
  {
    CLandmarkStore s(&owner, Path("seed.lmk").GetString(), u"Seed", false, -1);
    ASSERT_EQ(0, s.Open());
    CJSRLandmarkCategoryRecord ski;
    ski.SetName(u"Ski");
    ASSERT_EQ(0, s.AddCategory(ski));
    const char* names[] = {"Andorra la Vella", "Hotel Arinsal", "Sant Julià de Lòria", "Canillo"};
    for (int i = 0; i < 4; ++i) {
      CJSRLandmark l = Landmark(names[i], 42.45 + i * 0.03, 1.48 + i * 0.03);
      l.Address().Field(9).Set(u"Andorra");
      ASSERT_EQ(0, s.AddLandmark(l, i % 2 ? 30 : 3));
    }
  }
  const std::vector<uint8> store = ReadFile(dir + "seed.lmk");
  ASSERT_FALSE(store.empty());
  corpus.push_back({"store", Tagged(1, store)});
  CJSRLandmark full = Landmark("H\u00f4tel", 42.5, 1.5);
  full.GetEntranceLocations()->Add(1, tq7ApiImpl::TCoordinates(42.5, 1.5, 0));
  full.GetContactInfo().Add(tq7ApiImpl::TStringImpl(u"tel"), tq7ApiImpl::TStringImpl(u"+376"), 0);
  full.SetTaggedValue(u"TQ7_ESD", u"_ML", 3);
  for (const CJSRLandmark* l : {&full}) {
    tq7PBinMem m;
    ASSERT_TRUE(m.Create(64, true));
    ASSERT_EQ(1, l->Serialize(m));
    const uint8* d = static_cast<const uint8*>(m.GetData());
    std::vector<uint8> bytes(d, d + m.GetSize());
    corpus.push_back({"record", Tagged(0, bytes)});
    corpus.push_back({"record_old", Tagged(2, bytes)});
    corpus.push_back({"record_short", Tagged(4, bytes)});
  }
  int read = 0, total = 0;
  for (const auto& c : corpus) {
    EXPECT_EQ(1, ReadLandmarkBytes(c.second.data(), c.second.size(), dir)) << c.first;
    // mutations: bytes set to extremes at a stride, and cut copies
    const size_t n = c.second.size();
    const size_t stride = n / 97 + 1;
    for (size_t at = 1; at < n; at += stride) {
      for (uint8 v : {uint8(0x00), uint8(0xFF), uint8(0x7F)}) {
        std::vector<uint8> m = c.second;
        m[at] = v;
        read += ReadLandmarkBytes(m.data(), m.size(), dir);
        ++total;
      }
    }
    for (size_t cut = 1; cut < n; cut += stride * 4) {
      read += ReadLandmarkBytes(c.second.data(), cut, dir);
      ++total;
    }
  }
  EXPECT_GT(read, 0);
  EXPECT_LT(read, total);
#ifdef LMK_FUZZ_CORPUS
  mkdir(LMK_FUZZ_CORPUS, 0755);
  for (const auto& c : corpus) WriteFile(std::string(LMK_FUZZ_CORPUS) + "/" + c.first, c.second);
#endif
}

}  // namespace
}  // namespace landmarks_test

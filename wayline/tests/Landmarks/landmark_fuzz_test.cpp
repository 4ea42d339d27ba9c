// The landmark readers' fuzz entry over written stores and records and
// their mutations: every input reads or is refused cleanly. The inputs are
// kept as the fuzz target's seeds (LMK_FUZZ_CORPUS).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <limits>

#include "Platform/Streams/MemStream.h"
#include "landmark_fixture.h"
#include "Engine/JSR293/Landmarks/LandmarkListFile.h"
#include "Engine/JSR293/Landmarks/LmxConverter.h"
#include "lmk_fuzz_entry.h"
#include "lmx_fuzz_entry.h"

namespace landmarks_test {
namespace {

// Builds a corpus of byte inputs, hands them to ReadLandmarkBytes or ReadExchangeBytes, then hands
// over damaged copies of the same inputs. Tagged puts one byte in front of an input, and Mutate
// leaves that byte alone, so a damaged copy keeps the tag of its source. Unchanged inputs have a
// fixed expected answer; damaged ones are only counted, since either answer is acceptable for
// them. Corpus names do more than label failures: they select the expected answer or the mutation
// values, and they become file names when the seeds are written.
class LandmarkFuzzing : public LandmarkTest {};

// The vector is filled with the tag and then overwritten from index 1, so Tagged(1, {A, B}) gives
// {1, A, B} and an empty body gives the tag alone.
std::vector<uint8> Tagged(uint8 tag, const std::vector<uint8>& body) {
  std::vector<uint8> out(body.size() + 1, tag);
  std::copy(body.begin(), body.end(), out.begin() + 1);
  return out;
}

// Mutations of one input: bytes set to extremes at a stride, and cut
// copies (markup: "<" and ">" too); the number of inputs that read, and
// all tried, are counted.
template <typename Reader>
void Mutate(const std::vector<uint8>& input, Reader read, int& good, int& total, bool markup = false) {
  const size_t n = input.size();
  // Bounds the work whatever the input size: at most 97 positions are changed. With n = 1000 the
  // stride is 11, which gives 91 positions; three values make 273 inputs, and cuts at a stride of
  // 44 add 23, 296 in all.
  const size_t stride = n / 97 + 1;
  const std::vector<uint8> values = markup ? std::vector<uint8>{0x00, 0xFF, 0x7F, '<', '>'}
                                           : std::vector<uint8>{0x00, 0xFF, 0x7F};
  // Starting at 1 spares the tag. A byte that already holds the value gives back the unchanged
  // input, which is counted too.
  for (size_t at = 1; at < n; at += stride) {
    for (uint8 v : values) {
      std::vector<uint8> m = input;
      m[at] = v;
      // The reader's answer is added up, so it must be 1 for an input that reads and 0 for a
      // refused one.
      good += read(m);
      ++total;
    }
  }
  // The shortest cut keeps one byte, the tag with no body.
  for (size_t cut = 1; cut < n; cut += stride * 4) {
    good += read(std::vector<uint8>(input.begin(), input.begin() + long(cut)));
    ++total;
  }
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
      // A landmark without a time is stamped with the clock's; the corpus is
      // the same on every run.
      l.Time().Set(2026, 1, 1 + i, 12, 0, 0, 0);
      // Category 30 is Ski: a fresh store gives this id to the first category added, so Ski has to
      // be added before the landmarks.
      ASSERT_EQ(0, s.AddLandmark(l, i % 2 ? 30 : 3));
    }
  }
  // The store object has left its scope by now, so the file is closed and committed before it is
  // read.
  const std::vector<uint8> store = ReadFile(dir + "seed.lmk");
  ASSERT_FALSE(store.empty());
  corpus.push_back({"store", Tagged(1, store)});
  {
    // The same store whose category table says its keys are unique.
    const std::u16string table = u"LmkCateg.table";
    std::vector<uint8> name;
    // Table names are stored as two-byte units, low byte first: 'L' is 4C 00.
    for (char16_t c : table) name.insert(name.end(), {uint8(c), uint8(c >> 8)});
    auto at = std::search(store.begin(), store.end(), name.begin(), name.end());
    ASSERT_NE(store.end(), at);
    std::vector<uint8> unique = store;
    // Counted from the start of the name: 36 bytes of directory entry, 6 of tag and 4 of root lead
    // to the table's flags byte, whose lowest bit means unique keys.
    unique[size_t(at - store.begin()) + 36 + 6 + 4] |= 1;
    corpus.push_back({"store_category_table_unique", Tagged(1, unique)});
  }
  CJSRLandmark full = Landmark("H\u00f4tel", 42.5, 1.5);
  full.GetEntranceLocations()->Add(1, tq7ApiImpl::TCoordinates(42.5, 1.5, 0));
  full.GetContactInfo().AddField(tq7ApiImpl::TStringImpl(u"tel"), tq7ApiImpl::TStringImpl(u"+376"), 0);
  full.SetTaggedValue(u"TQ7_ESD", u"_ML", 3);
  for (const CJSRLandmark* l : {&full}) {
    tq7PBinMem m;
    ASSERT_TRUE(m.Create(64, true));
    ASSERT_EQ(1, l->Serialize(m));
    const uint8* d = static_cast<const uint8*>(m.GetData());
    std::vector<uint8> bytes(d, d + m.GetSize());
    // One record in the current form goes in under three tags, and the unchanged bytes are
    // expected to read under all of them.
    corpus.push_back({"record", Tagged(0, bytes)});
    corpus.push_back({"record_old", Tagged(2, bytes)});
    corpus.push_back({"record_short", Tagged(4, bytes)});
  }
  int read = 0, total = 0;
  for (const auto& c : corpus) {
    // Only the store with the altered flags byte must be refused, so 1 - refused expects 0 for it
    // and 1 for the others.
    const int refused = c.first == "store_category_table_unique";
    EXPECT_EQ(1 - refused, ReadLandmarkBytes(c.second.data(), c.second.size(), dir)) << c.first;
    Mutate(c.second, [&](const std::vector<uint8>& m) { return ReadLandmarkBytes(m.data(), m.size(), dir); }, read,
           total);
  }
  // Both outcomes have to occur: if no mutation read, or none was refused, the mutations would
  // exercise only one side of the reader.
  EXPECT_GT(read, 0);
  EXPECT_LT(read, total);
#ifdef LMK_FUZZ_CORPUS
  mkdir(LMK_FUZZ_CORPUS, 0755);
  for (const auto& c : corpus) WriteFile(std::string(LMK_FUZZ_CORPUS) + "/" + c.first, c.second);
#endif
}

TEST_F(LandmarkFuzzing, ExchangeDocumentsListFilesAndTheirMutationsReadOrAreRefused) {
  std::vector<std::pair<std::string, std::vector<uint8>>> corpus;
  tq7ApiImpl::CLandmarkListImpl list;
  const char* names[] = {"Andorra la Vella", "Hotel & Spa <Arinsal>", "Sant Juli\u00e0 de L\u00f2ria"};
  for (int i = 0; i < 3; ++i) {
    CJSRLandmark l = Landmark(names[i], 42.45 + i * 0.03, 1.48 + i * 0.03);
    l.Address().Field(9).Set(u"Andorra");
    l.SetDescription(u"d");
    l.GetContactInfo().AddField(tq7ApiImpl::TStringImpl(u"tel"), tq7ApiImpl::TStringImpl(u"+376"), 0);
    l.GetContactInfo().AddField(tq7ApiImpl::TStringImpl(u"url"), tq7ApiImpl::TStringImpl(u"https://a.example"), 2);
    l.GetExtraTextList().Add(tq7ApiImpl::TStringImpl(u"alert_radius = 250"));
    list.Append(l);
    // The export runs inside the loop on the growing list, so lmx0 holds one landmark and lmx2 all
    // three. The second name contains markup characters, which must survive as text for lmx1 and
    // lmx2 to read.
    CLmxConverter converter;
    tq7PBinMem m;
    ASSERT_TRUE(m.Create(256, true));
    ASSERT_EQ(0, converter.Export(m, list, nullptr));
    const uint8* d = static_cast<const uint8*>(m.GetData());
    corpus.push_back({"lmx" + std::to_string(i), Tagged(0, std::vector<uint8>(d, d + m.GetSize()))});
  }
  // Covers a byte order mark, a two-byte character, a named entity and a hexadecimal reference
  // (&#x41; is 'A'), a date without leading zeros, and coordinates that have no longitude.
  const std::string utf8 =
      "\xef\xbb\xbf<?xml version=\"1.0\" encoding=\"UTF-8\"?><lm:lmx><lm:landmark><lm:name>Caf\xc3\xa9 &amp; "
      "&#x41;</lm:name><lm:coordinates><lm:latitude>42.5</lm:latitude><lm:timeStamp>2012-3-7T9:5:0</lm:timeStamp>"
      "</lm:coordinates><lm:category><lm:name>Ski</lm:name></lm:category></lm:landmark></lm:lmx>";
  corpus.push_back({"lmx_utf8", Tagged(0, std::vector<uint8>(utf8.begin(), utf8.end()))});
  // Markup a hand-written document uses: a lower-case encoding in single
  // quotes, '>' in a comment and in text, a CDATA section, a zone offset,
  // a coverage radius.
  const std::string hand =
      "<?xml version='1.0' encoding='utf-8'?><!-- a > b --><lm:lmx><lm:landmark><lm:name>1 > 0</lm:name>"
      "<lm:description><![CDATA[<p>Ski & spa</p>]]></lm:description><lm:coordinates><lm:latitude>42.5"
      "</lm:latitude><lm:longitude>1.5</lm:longitude><lm:timeStamp>2012-03-07T14:00:00.250+02:00</lm:timeStamp>"
      "</lm:coordinates><lm:coverageRadius>0.25</lm:coverageRadius></lm:landmark></lm:lmx>";
  corpus.push_back({"lmx_hand_written", Tagged(0, std::vector<uint8>(hand.begin(), hand.end()))});
  ASSERT_EQ(0, CLandmarkListFile::WriteLandmarkListFile(Path("list.bin").GetString(), list, true));
  corpus.push_back({"list", Tagged(1, ReadFile(dir + "list.bin"))});
  // The smallest int64 cannot be negated without overflow, yet a list carrying it as a time stamp
  // must still read.
  corpus.push_back({"list_time_min", Tagged(1, ListWithTimeStamp(dir + "t.bin", std::numeric_limits<int64>::min()))});
  int good = 0, total = 0;
  auto read = [&](const std::vector<uint8>& bytes) { return ReadExchangeBytes(bytes.data(), bytes.size(), dir); };
  for (const auto& c : corpus) {
    EXPECT_EQ(1, read(c.second)) << c.first;
    Mutate(c.second, read, good, total, c.first != "list");
  }
  EXPECT_GT(good, 0);
  EXPECT_LT(good, total);
#ifdef LMX_FUZZ_CORPUS
  mkdir(LMX_FUZZ_CORPUS, 0755);
  for (const auto& c : corpus) WriteFile(std::string(LMX_FUZZ_CORPUS) + "/" + c.first, c.second);
#endif
}

}  // namespace
}  // namespace landmarks_test

/*
 * Checks the readers of the two table files, abbreviations (AST) and phonetic symbols (PST),
 * against files built from JSON descriptions. Opening a parser validates the header; GetTable then
 * finds an entry by name, reads its records on first use and hands out the same shared table
 * afterwards. The tests cover header rules, name lookup, reuse of loaded tables and damaged data,
 * where a failed load must leave no records.
 */
#include <fstream>
#include <vector>

#include "TTS/ResourceFile.h"
#include "tts_fixture.h"

namespace {

using tts_test::TTSTest;
namespace fs = std::filesystem;

class ResourceFileTest : public TTSTest {
 protected:
  // Returns null when Open refuses the file, so a test can check the pointer for both outcomes.
  std::shared_ptr<CASTFileParser> OpenAst(const std::string& json) {
    auto p = std::make_shared<CASTFileParser>(W(Write("Abbreviations.ast", json)).GetString());
    return p->Open() ? p : nullptr;
  }
  // Asks for X-SAMPA whatever alphabet the JSON states. Headers with alphabet 3 or 4 still open
  // this way, so the format passed in does not have to equal the one in the file.
  std::shared_ptr<CPSTFileParser> OpenPst(const std::string& json) {
    auto p = std::make_shared<CPSTFileParser>(W(Write("Ipa_XSampa.pst", json)).GetString());
    return p->Open(TQ7::TTS::FORMAT_XSAMPA) ? p : nullptr;
  }
};

// A fragment without its outer braces, so each test can put its own kind and compression settings
// in front. Its tables carry four names in all, which gives four header entries. Country records
// have no third field, because their tables store no position byte.
const char kTwoLanguages[] =
    R"("tables": [{"names": ["eng-GBR", "eng-ZZZ"], "records": [["St", "Street", "#"], ["Dr", "Drive", "F"]]},
                 {"names": ["deu-DEU"], "records": [["Str", "Straße", "#"]]},
                 {"names": ["COUNTRY-GBR"], "records": [["N Y", "New York"], ["Rd", "Road"]]}])";

TEST_F(ResourceFileTest, HeadersAreCheckedByteByByte) {
  struct Case {
    const char* extra;
    bool opens;
  } cases[] = {
      {R"("magic": "$PSX",)", false}, {R"("major": 5, "minor": 1,)", false}, {R"("minor": 4,)", false},
      {R"("flag": 2,)", false},       {R"("alphabet": 1,)", false},          {R"("alphabet": 5,)", false},
      {R"("alphabet": 3,)", true},    {R"("alphabet": 4,)", true},           {R"("truncate": 15,)", false},
      {R"("truncate": 6,)", false},
  };
  // Each case adds one field to an otherwise valid file. With one name the PST header takes 10 +
  // 20 = 30 bytes, so truncating at 15 cuts into the entry and at 6 into the fixed part.
  for (const Case& c : cases) {
    std::string json = std::string(R"({"kind": "pst", )") + c.extra +
                       R"( "tables": [{"names": ["eng-GBR"], "records": [["a", "a"]]}]})";
    EXPECT_EQ(c.opens, OpenPst(json) != nullptr) << c.extra;
  }
  auto p = OpenPst(R"({"kind": "pst", "alphabet": 3, "tables": [{"names": ["a", "b"], "records": [["a", "a"]]}]})");
  ASSERT_TRUE(p);
  tq7PWString text;
  p->PrintHeader(text);
  EXPECT_NE(std::string::npos, U(text).find("Format: NOT_SUPPORTED")) << U(text);
  EXPECT_NE(std::string::npos, U(text).find("Total header size (bytes): 50")) << U(text);
  // Two names for one table still need two entries: 10 + 2 * 20 = 50 bytes.
  EXPECT_EQ(50u, p->GetFile()->GetHeader()->GetHeaderSize());

  auto a = OpenAst(std::string(R"({"kind": "ast", "compressed": 1, )") + kTwoLanguages + "}");
  ASSERT_TRUE(a);
  // The fixed part of an AST header is one byte shorter than that of a PST header, and the four
  // names add 20 bytes each.
  EXPECT_EQ(9u + 20 * 4, a->GetFile()->GetHeader()->GetHeaderSize());
  a->PrintHeader(text);
  EXPECT_NE(std::string::npos, U(text).find("AST file header:\n\tVersion major: 1\n\tVersion minor: 5\n\tCompressed: true"));
  EXPECT_FALSE(OpenAst(R"({"kind": "ast", "magic": "$PST", "tables": []})"));
}

// Runs the same lookups on plain and compressed files, since both must give the same records.
// Names match without regard to case, but ids keep the spelling of the file, and a table with two
// names lists both of them in file order.
TEST_F(ResourceFileTest, TablesByNameCountryAndSharedOffset) {
  for (int compressed = 0; compressed < 2; ++compressed) {
    auto p = OpenAst(std::string(R"({"kind": "ast", "compressed": )") + std::to_string(compressed) + ", " +
                     kTwoLanguages + "}");
    ASSERT_TRUE(p);
    std::shared_ptr<CASTFile::TASTTranslationTable> t;
    ASSERT_TRUE(p->GetTable("ENG-gbr", t)) << compressed;
    ASSERT_EQ(2u, t->GetRecordsCount());
    EXPECT_EQ("Street", U(t->GetRecord(0).expansion));
    EXPECT_EQ('F', t->GetRecord(1).position);
    ASSERT_EQ(2u, t->ids.size());
    EXPECT_STREQ("eng-GBR", t->ids[0].GetString());
    EXPECT_STREQ("eng-ZZZ", t->ids[1].GetString());
    std::shared_ptr<CASTFile::TASTTranslationTable> same;
    ASSERT_TRUE(p->GetTable("eng-ZZZ", same));
    EXPECT_EQ(t.get(), same.get()) << "one table for both names";

    std::shared_ptr<CASTFile::TASTTranslationTable> de;
    ASSERT_TRUE(p->GetTable("deu-DEU", de));
    ASSERT_EQ(1u, de->GetRecordsCount());
    EXPECT_EQ("Str", U(de->GetRecord(0).abbreviation));
    EXPECT_EQ("Straße", U(de->GetRecord(0).expansion));

    std::shared_ptr<CASTFile::TASTTranslationTable> gb;
    ASSERT_TRUE(p->GetTable("GBR", gb)) << "a country code names its country table";
    ASSERT_EQ(2u, gb->GetRecordsCount()) << "country records carry no position byte";
    EXPECT_EQ("New York", U(gb->GetRecord(0).expansion));
    EXPECT_EQ("Road", U(gb->GetRecord(1).expansion));
    EXPECT_EQ(0, gb->GetRecord(1).position);

    std::shared_ptr<CASTFile::TASTTranslationTable> none;
    EXPECT_FALSE(p->GetTable("fra-FRA", none));
    EXPECT_FALSE(p->GetTable("FRA", none));
    // A longer name that merely begins with an existing one must not match.
    EXPECT_FALSE(p->GetTable("eng-GBR-extra", none));
  }
}

// Loads one table, destroys the data on disk, then asks again: getting the same object with its
// records intact proves that no second read took place.
TEST_F(ResourceFileTest, LoadedTablesAreServedWithoutReadingTheFileAgain) {
  auto p = OpenAst(std::string(R"({"kind": "ast", "compressed": 0, )") + kTwoLanguages + "}");
  ASSERT_TRUE(p);
  std::shared_ptr<CASTFile::TASTTranslationTable> t;
  ASSERT_TRUE(p->GetTable("eng-GBR", t));
  // Wipe everything after the header: only tables not loaded yet fail now.
  const fs::path file = root / "Data" / "Res" / "Abbreviations.ast";
  const auto size = fs::file_size(file);
  {
    // Opening for both input and output overwrites in place; output alone would truncate the file
    // and lose the header as well. The enclosing block closes the stream, so the zeros reach the
    // file before the next GetTable.
    std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
    // 9 + 20 * 4 = 89 is the header size for four names, so the entries stay intact and deu-DEU
    // can still be found.
    f.seekp(9 + 20 * 4);
    std::vector<char> zeros(size - (9 + 20 * 4), 0);
    f.write(zeros.data(), std::streamsize(zeros.size()));
  }
  std::shared_ptr<CASTFile::TASTTranslationTable> again;
  ASSERT_TRUE(p->GetTable("eng-gbr", again));
  EXPECT_EQ(t.get(), again.get());
  EXPECT_EQ(2u, again->GetRecordsCount());
  std::shared_ptr<CASTFile::TASTTranslationTable> de;
  ASSERT_TRUE(p->GetTable("deu-DEU", de));
  ASSERT_EQ(1u, de->GetRecordsCount());
  EXPECT_EQ("", U(de->GetRecord(0).abbreviation)) << "a new table is read from the (now wiped) file";
}

// With an end mark, a last record that was cut short is dropped and the whole ones before it are
// kept, so three records give 2. Without the mark the same kind of cut fails the entire table.
// Counts, sizes and offsets that point beyond the data fail too, and a compressed stream must
// reach its proper end even if every record has already been unpacked.
TEST_F(ResourceFileTest, DamagedTablesFailEmpty) {
  struct Case {
    const char* name;
    const char* json;
    bool loads;
    uint32 records;
  } cases[] = {
      {"end mark drops the cut record", R"({"kind": "pst", "compressed": 1, "tables": [{"names": ["eng-GBR"],
         "records": [["a", "x"], ["b", "y"], ["c", "z"]], "cut": 2, "end_mark": true}]})", true, 2},
      {"end mark after whole records", R"({"kind": "pst", "compressed": 1, "tables": [{"names": ["eng-GBR"],
         "records": [["a", "x"], ["b", "y"]], "end_mark": true}]})", true, 2},
      // Every record and the end mark inflate, but the stream stops short
      // of its closing block.
      {"stream cut before its end", R"({"kind": "pst", "compressed": 1, "tables": [{"names": ["eng-GBR"],
         "records": [["a", "x"], ["b", "y"]], "end_mark": true, "stream_cut": 1}]})", false, 0},
      {"stream without its closing block", R"({"kind": "pst", "compressed": 1, "tables": [{"names": ["eng-GBR"],
         "records": [["a", "x"], ["b", "y"]], "end_mark": true, "stream_cut": 2}]})", false, 0},
      {"0xFF inside the data", R"({"kind": "pst", "compressed": 1, "tables": [{"names": ["eng-GBR"],
         "records": [["abc", "x"], ["b", "y"]], "ff_middle": true}]})", false, 0},
      {"data ends inside a string", R"({"kind": "pst", "compressed": 1, "tables": [{"names": ["eng-GBR"],
         "records": [["a", "x"], ["b", "yyy"]], "cut": 2}]})", false, 0},
      {"position byte missing", R"({"kind": "ast", "compressed": 1, "tables": [{"names": ["eng-GBR"],
         "records": [["a", "x", "#"], ["b", "y", "#"]], "cut": 1}]})", false, 0},
      {"record count beyond the file", R"({"kind": "pst", "tables": [{"names": ["eng-GBR"],
         "records": [["a", "x"], ["b", "y"]], "count": 1000}]})", false, 0},
      {"string length beyond the file", R"({"kind": "pst", "tables": [{"names": ["eng-GBR"],
         "records": [["a", "x"]]}], "truncate": 38})", false, 0},
      {"size 0", R"({"kind": "pst", "tables": [{"names": ["eng-GBR"], "records": [["a", "x"]], "size": 0}]})",
       false, 0},
      {"compressed size beyond the file", R"({"kind": "pst", "compressed": 1, "tables": [{"names": ["eng-GBR"],
         "records": [["a", "x"]], "size": 100000}]})", false, 0},
      {"offset 0", R"({"kind": "pst", "tables": [], "extra_entries": [{"name": "eng-GBR", "offset": 0,
         "size": 3}]})", false, 0},
  };
  for (const Case& c : cases) {
    // The two kinds need different parser and table types, so the kind is read from the JSON text
    // instead of being stored in each case.
    const bool ast = std::string(c.json).find("\"ast\"") != std::string::npos;
    if (ast) {
      auto p = OpenAst(c.json);
      ASSERT_TRUE(p) << c.name;
      // The pointer is filled beforehand so that the record count can still be asked for after a
      // failed GetTable. The failing cases expect 0 there, so no partly read records may remain.
      auto t = std::make_shared<CASTFile::TASTTranslationTable>();
      EXPECT_EQ(c.loads, p->GetTable("eng-GBR", t)) << c.name;
      EXPECT_EQ(c.records, t->GetRecordsCount()) << c.name;
    } else {
      auto p = OpenPst(c.json);
      ASSERT_TRUE(p) << c.name;
      auto t = std::make_shared<CPSTFile::TPSTTranslationTable>();
      EXPECT_EQ(c.loads, p->GetTable("eng-GBR", t)) << c.name;
      EXPECT_EQ(c.records, t->GetRecordsCount()) << c.name;
      if (c.loads) {
        // Checks that the records kept are the leading ones: the second value is still y after the
        // cut third record is dropped.
        EXPECT_STREQ("y", t->GetRecord(1).value.GetString()) << c.name;
      }
    }
  }
}

// The raw name is twelve bytes with no 0 among them. A comparison that looked for a terminator
// would run on into the rest of the entry. Such an entry is not found even under its own twelve
// letters, and it must not stop the search from reaching eng-GBR.
TEST_F(ResourceFileTest, EntryNamesWithoutTerminatorAreComparedWithinTheirBytes) {
  auto p = OpenPst(R"({"kind": "pst", "raw_name": "414141414141414141414141",
      "tables": [{"names": ["x"], "records": [["a", "x"]]}, {"names": ["eng-GBR"], "records": [["b", "y"]]}]})");
  ASSERT_TRUE(p);
  std::shared_ptr<CPSTFile::TPSTTranslationTable> t;
  EXPECT_FALSE(p->GetTable("AAAAAAAAAAAA", t));
  ASSERT_TRUE(p->GetTable("eng-GBR", t));
  EXPECT_STREQ("y", t->GetRecord(0).value.GetString());
}

}  // namespace

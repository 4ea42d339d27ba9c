/*
 * Checks how bundles, files of named sections behind an index of name hashes and offsets, are
 * opened and read. Most tests let a Python script write the bundle, open it, and then ask for a
 * section by name or index; the reader they get belongs to the caller, who deletes it. Where exact
 * or contradictory offsets matter, HandBundle lays out the bytes directly. Many refusals are
 * checked twice, by the return value and by the number of assertions the fixture recorded.
 */
#include "Platform/Files/FileBundle.h"
#include "Platform/Streams/MemStream.h"
#include "files_fixture.h"

using namespace files_test;

namespace {

class FileBundleTest : public FilesTest {
 protected:
  // Writes each section's data to a file and has the independent writer
  // make the bundle; its printed "name hash" lines are kept.
  std::string MakeBundle(const std::vector<std::pair<std::string, std::vector<uint8>>>& sections,
                         const std::string& options = "") {
    // The counter moves on here, and the data files below reuse the new number, so a second bundle
    // in one test does not overwrite the first.
    std::string out = rootA + "b" + std::to_string(++made) + ".bundle";
    std::string args = out + " " + options;
    int k = 0;
    for (auto& s : sections) {
      std::string data = rootA + "data" + std::to_string(made) + "_" + std::to_string(k++);
      WriteAll(data, s.second);
      args += " '" + s.first + "=" + data + "'";
    }
    printed = RunPython("make_bundle.py", args);
    return out;
  }
  static std::vector<uint8> Text(const std::string& s) { return std::vector<uint8>(s.begin(), s.end()); }
  // Accepts null and then returns an empty vector, so a caller that must tell a missing section
  // from an empty one checks the pointer first. It reads from the current position and does not
  // delete the reader.
  static std::vector<uint8> ReadSection(CFileReader* r) {
    std::vector<uint8> out(r ? r->GetSize() : 0);
    if (r && !out.empty()) {
      EXPECT_EQ(out.size(), r->Read(out.data(), uint32(out.size())));
    }
    return out;
  }
  int made = 0;
  std::vector<std::string> printed;
};

TEST_F(FileBundleTest, NameHashesAgreeWithTheIndependentWriter) {
  EXPECT_EQ(97u, CFileBundle::HashName("a"));
  // Each step is hash * 31 + character: 97 * 31 + 98 = 3105. "Aa" and "BB" both reach 2112, a
  // collision that a later test relies on.
  EXPECT_EQ(3105u, CFileBundle::HashName("ab"));
  EXPECT_EQ(2112u, CFileBundle::HashName("Aa"));
  EXPECT_EQ(2112u, CFileBundle::HashName("BB"));
  EXPECT_EQ(0u, CFileBundle::HashName(""));
  // The literal is split before the e, because \x9f would otherwise take the e as another hex
  // digit.
  const char* names[] = {"a", "sounds/turn_left.ogg", ("Stra\xc3\x9f" "e"), "\xe2\x82\xac", "x"};
  std::vector<std::pair<std::string, std::vector<uint8>>> sections;
  for (const char* n : names) sections.push_back({n, Text(n)});
  MakeBundle(sections);
  ASSERT_EQ(5u, printed.size());
  for (auto& line : printed) {
    // The hash is the last word of the line, so searching from the right keeps names with spaces
    // whole.
    size_t sp = line.rfind(' ');
    std::string name = line.substr(0, sp);
    EXPECT_EQ(std::stoul(line.substr(sp + 1)), CFileBundle::HashName(name.c_str())) << name;
  }
  // Characters count as signed: C3 is -61 and 9F is -97. Hashing them as unsigned would give other
  // values for names outside ASCII.
  EXPECT_EQ(uint32(uint32(-61) * 31 + uint32(-97)), CFileBundle::HashName("\xc3\x9f"));
}

TEST_F(FileBundleTest, SectionsAreFoundByNameAndReadAsStreams) {
  std::vector<uint8> big = Pattern(40000);
  std::string path = MakeBundle({{"one", Text("first section")},
                                 {"two", Pattern(91, 2)},
                                 {"big.bin", big},
                                 {"empty", {}}});
  CFileBundle b;
  ASSERT_EQ(1u, b.Open(W(path).c_str()));
  EXPECT_TRUE(b.IsOpen());
  EXPECT_EQ(4u, b.GetSectionCount());
  EXPECT_EQ(path, N(b.GetPath()));
  ASSERT_NE(nullptr, b.GetFile());
  EXPECT_EQ(16384u, b.GetFile()->GetBufferSize());
  std::vector<std::string> names;
  for (uint32 i = 0; i < b.GetSectionCount(); ++i) names.push_back(b.GetSectionName(i).GetString());
  // Sorted so that the check does not depend on the order of the index.
  std::sort(names.begin(), names.end());
  EXPECT_EQ((std::vector<std::string>{"big.bin", "empty", "one", "two"}), names);
  // With four sections, index 4 is one past the last. It gives an empty name here and no reader in
  // OpenSection below.
  EXPECT_STREQ("", b.GetSectionName(4).GetString());

  CFileReader* one = b.FindSection("one");
  ASSERT_NE(nullptr, one);
  EXPECT_EQ(4, one->GetStreamType());
  EXPECT_EQ(Text("first section"), ReadSection(one));
  uint8 c;
  EXPECT_EQ(0u, one->Read(&c, 1));  // at the end
  EXPECT_TRUE(one->IsEof());
  delete one;

  CFileReader* two = b.FindSection("two");
  ASSERT_NE(nullptr, two);
  EXPECT_EQ(91u, two->GetSize());
  // Unlike fseek, a positive offset moves back from the end: 91 - 10 = 81.
  EXPECT_EQ(1u, two->Seek(10, 2));  // counts back from the section's end
  EXPECT_EQ(81u, two->GetPosition());
  EXPECT_EQ(1u, two->SeekToEnd());
  EXPECT_EQ(91u, two->GetPosition());
  EXPECT_EQ(0u, two->Seek(92, 0));
  EXPECT_EQ(0u, two->Read(&c, 1));
  EXPECT_EQ(1u, two->Seek(5, 0));
  EXPECT_EQ(1u, two->Skip(3));
  uint32 v = 0;
  ASSERT_EQ(1u, two->ReadUInt32(&v));
  std::vector<uint8> p2 = Pattern(91, 2);
  // The seek to 5 and the skip of 3 lead to byte 8, and the four bytes from there are read low
  // byte first.
  EXPECT_EQ(uint32(p2[8] | p2[9] << 8 | p2[10] << 16 | uint32(p2[11]) << 24), v);
  delete two;

  // An empty section still gives a reader, of size 0; null is kept for names that are not there.
  CFileReader* e = b.FindSection("empty");
  ASSERT_NE(nullptr, e);
  EXPECT_EQ(0u, e->GetSize());
  delete e;
  EXPECT_EQ(nullptr, b.FindSection("missing"));
  EXPECT_EQ(nullptr, b.OpenSection(4));

  CFileReader* r = b.FindSection("big.bin");
  ASSERT_NE(nullptr, r);
  tq7PBinMem whole;
  // A length of 0 copies everything from the start offset on; the next copy asks for 50 bytes from
  // offset 100.
  ASSERT_EQ(1u, r->CopyTo(whole, 0, 0, 0));
  EXPECT_EQ(big, std::vector<uint8>(whole.GetData(), whole.GetData() + whole.GetSize()));
  tq7PBinMem part;
  ASSERT_EQ(1u, r->CopyTo(part, 100, 0, 50));
  EXPECT_TRUE(std::equal(part.GetData(), part.GetData() + 50, big.begin() + 100));
  EXPECT_EQ(0u, r->CopyTo(part, 50000, 0, 1));
  delete r;
}

TEST_F(FileBundleTest, ReadersTakeTurnsAndOutliveTheBundle) {
  std::string path = MakeBundle({{"a", Pattern(5000, 1)}, {"b", Pattern(5000, 2)}});
  std::vector<uint8> pa = Pattern(5000, 1), pb = Pattern(5000, 2);
  CFileBundle b;
  ASSERT_EQ(1u, b.Open(W(path).c_str()));
  CFileReader* ra = b.FindSection("a");
  CFileReader* rb = b.FindSection("b");
  ASSERT_TRUE(ra && rb);
  std::vector<uint8> ga, gb;
  uint8 chunk[100];
  // The two readers alternate in steps of 100 bytes, so each must continue at its own position
  // although the other has read in between. Fifty rounds cover all 5000 bytes.
  for (int i = 0; i < 50; ++i) {
    ASSERT_EQ(100u, ra->Read(chunk, 100));
    ga.insert(ga.end(), chunk, chunk + 100);
    ASSERT_EQ(100u, rb->Read(chunk, 100));
    gb.insert(gb.end(), chunk, chunk + 100);
  }
  EXPECT_EQ(pa, ga);
  EXPECT_EQ(pb, gb);
  delete rb;
  // Rewound before the close, so that the read after it can be compared with the start of the
  // pattern.
  ra->SeekToBegin();
  b.Close();  // a reader is still alive: reported, the file stays with it
  EXPECT_EQ(1, Asserts("GetCount() == 1"));
  EXPECT_FALSE(b.IsOpen());
  EXPECT_EQ(nullptr, b.GetFile());
  EXPECT_TRUE(ra->IsOpen());
  ASSERT_EQ(100u, ra->Read(chunk, 100));
  EXPECT_TRUE(std::equal(chunk, chunk + 100, pa.begin()));
  delete ra;
  EXPECT_EQ(nullptr, b.FindSection("a"));
  EXPECT_GE(Asserts("BUNDLE_NOT_OPEN"), 1);
}

TEST_F(FileBundleTest, BadFilesAreRefusedWithNoUseAfterFree) {
  struct Case {
    std::string options;
    const char* assertion;
  };
  // In the layout that HandBundle uses, a length of 67 ends inside the section count at 66, and a
  // length of 75 ends inside the end offset at 70.
  const Case cases[] = {
      {"--magic XD", "NOT_FILE_BUNDLE"},
      {"--truncate 67", "NOT_FILE_BUNDLE"},
      {"--count 60", "INVALID_FILE_BUNDLE_VERSION"},
      {"--truncate 75", "INVALID_FILE_BUNDLE_VERSION"},
  };
  for (const Case& c : cases) {
    std::string path = MakeBundle({{"a", Text("aa")}, {"b", Text("bb")}}, c.options);
    CFileBundle b;
    // Two cases share each assertion text and the count adds up within the test, so only the
    // difference tells whether this case reported it.
    int before = Asserts(c.assertion);
    EXPECT_EQ(0u, b.Open(W(path).c_str())) << c.options;
    EXPECT_EQ(before + 1, Asserts(c.assertion)) << c.options;
    EXPECT_FALSE(b.IsOpen());
    EXPECT_EQ(nullptr, b.GetFile());
  }
  CFileBundle b;
  EXPECT_EQ(0u, b.Open(W(rootA + "none").c_str()));
  // The refused bundles' files left the registry with them: a close by name
  // walks the list and would read a freed one.
  tq7Platform::CloseActiveFile(W(rootA + "none").c_str());
}

TEST_F(FileBundleTest, ASecondOpenKeepsTheFirst) {
  std::string p1 = MakeBundle({{"first", Text("1")}});
  std::string p2 = MakeBundle({{"second", Text("2")}});
  CFileBundle b;
  ASSERT_EQ(1u, b.Open(W(p1).c_str()));
  EXPECT_EQ(0u, b.Open(W(p2).c_str()));
  EXPECT_EQ(1, Asserts("DO_NOT_OPEN_BUNDLE_TWICE"));
  EXPECT_EQ(p1, N(b.GetPath()));
  CFileReader* r = b.FindSection("first");
  ASSERT_NE(nullptr, r);
  delete r;
}

TEST_F(FileBundleTest, ReadersRefuseWritesAndUnsafeReads) {
  std::string path = MakeBundle({{"s", Text("some text")}});
  CFileBundle b;
  ASSERT_EQ(1u, b.Open(W(path).c_str()));
  CFileReader* r = b.FindSection("s");
  ASSERT_NE(nullptr, r);
  EXPECT_EQ(0u, r->Write("x", 1));
  EXPECT_EQ(0u, r->WriteUInt32(1));
  EXPECT_EQ(0u, r->WriteString("x"));
  // One report for each of the three refused write calls.
  EXPECT_EQ(3, Asserts("Write_NOT_SUPORTED"));
  char buf[32];
  wchar wbuf[32];
  EXPECT_EQ(0u, r->ReadString(buf, 32));
  EXPECT_EQ(0u, r->ReadString(wbuf, 32));
  EXPECT_EQ(2, Asserts("DO_NOT_ALLOW_UNSAFE_STRING_READ"));
  EXPECT_EQ(0u, r->SetSize(1));
  EXPECT_EQ(1, Asserts("SetSize_NOT_SUPORTED"));
  tq7PBinMem m;
  EXPECT_EQ(0u, r->CopyFrom(m, 0, 0, 0));
  EXPECT_EQ(1, Asserts("CopyFrom_NOT_SUPORTED"));
  r->Close();
  EXPECT_FALSE(r->IsOpen());
  uint8 c;
  EXPECT_EQ(0u, r->Read(&c, 1));
  delete r;
}

// A bundle made byte by byte: entries at the given offsets, each with a
// stored name length.
std::vector<uint8> HandBundle(const std::vector<std::tuple<uint32, uint64, uint32>>& entries, uint64 end,
                              size_t fileSize) {
  // The layout is 64 leading bytes, the mark, a 16-bit count at 66, the end offset at 70 and
  // 12-byte entries from 78, each a 32-bit hash and a 64-bit offset. An offset points to a 32-bit
  // name length, followed by the name and then the data. Every offset plus 4 must lie within
  // fileSize, since the length is written there without a check.
  std::vector<uint8> f(fileSize, 0);
  f[64] = 'B';
  f[65] = 'D';
  uint16 n = uint16(entries.size());
  std::memcpy(&f[66], &n, 2);
  std::memcpy(&f[70], &end, 8);
  size_t at = 78;
  for (auto& e : entries) {
    std::memcpy(&f[at], &std::get<0>(e), 4);
    std::memcpy(&f[at + 4], &std::get<1>(e), 8);
    at += 12;
    uint32 l = std::get<2>(e);
    std::memcpy(&f[std::get<1>(e)], &l, 4);
  }
  return f;
}

TEST_F(FileBundleTest, SectionRangesComeFromTheNextEntry) {
  // The first name is stored with a length of 5, padded with zeros, to show that the stored length
  // and not the text decides where the data begins.
  std::vector<uint8> f = HandBundle({{CFileBundle::HashName("Aa"), 1000, 5}, {CFileBundle::HashName("Ab"), 1100, 2}},
                                    1200, 1200);
  std::memcpy(&f[1004], "Aa\0\0\0", 5);
  std::memcpy(&f[1104], "Ab", 2);
  WriteAll(rootA + "hand.bundle", f);
  CFileBundle b;
  ASSERT_EQ(1u, b.Open(W(rootA + "hand.bundle").c_str()));
  CFileReader* r = b.OpenSection(0);
  ASSERT_NE(nullptr, r);
  // 1000 + 4 for the length field + 5 for the name = 1009, and the data runs up to the next
  // section: 1100 - 1009 = 91.
  EXPECT_EQ(1009, r->GetStart());
  EXPECT_EQ(91u, r->GetSize());
  delete r;
  r = b.OpenSection(1);
  ASSERT_NE(nullptr, r);
  // 1100 + 4 + 2 = 1106. The last section has no next entry, so the end offset closes it: 1200 -
  // 1106 = 94.
  EXPECT_EQ(1106, r->GetStart());
  EXPECT_EQ(94u, r->GetSize());
  delete r;
}

TEST_F(FileBundleTest, EqualHashesAreToldApartByTheStoredName) {
  std::string path = MakeBundle({{"Aa", Text("from Aa")}, {"BB", Text("from BB")}, {"c", Text("c")}});
  CFileBundle b;
  ASSERT_EQ(1u, b.Open(W(path).c_str()));
  for (const char* name : {"Aa", "BB"}) {
    CFileReader* r = b.FindSection(name);
    ASSERT_NE(nullptr, r) << name;
    EXPECT_EQ(Text(std::string("from ") + name), ReadSection(r));
    delete r;
  }
  // 67 * 31 + 35 = 2112 too, so a lookup that trusted the hash alone would return one of the other
  // sections.
  EXPECT_EQ(nullptr, b.FindSection("C#"));  // the same hash, another name
}

TEST_F(FileBundleTest, InconsistentEntriesGiveNoReader) {
  struct Case {
    uint32 nameLength;
    uint64 secondOffset;
    uint64 end;
  };
  const Case cases[] = {
      {5000, 1100, 1200},        // the name runs past the next section
      {0xFFFFFFFF, 1100, 1200},  // an absurd name length
      {5, 900, 1200},            // the next section starts before this one
      {5, 1100, 99999},          // the last section ends beyond the file
  };
  for (const Case& c : cases) {
    std::vector<uint8> f = HandBundle({{1, 1000, c.nameLength}, {2, c.secondOffset, 0}}, c.end, 1200);
    WriteAll(rootA + "bad.bundle", f);
    CFileBundle b;
    // Opening succeeds in every case; the ranges are judged when a section is asked for, so one
    // bad entry does not block the other.
    ASSERT_EQ(1u, b.Open(W(rootA + "bad.bundle").c_str()));
    CFileReader* r0 = b.OpenSection(0);
    CFileReader* r1 = b.OpenSection(1);
    // 1000 + 4 + 96 = 1100, so 96 is the longest name that still ends where the second section
    // starts.
    bool firstBad = c.nameLength > 96 || c.secondOffset < 1000;
    EXPECT_EQ(firstBad, r0 == nullptr) << c.nameLength << " " << c.secondOffset;
    EXPECT_EQ(c.end > 1200, r1 == nullptr);
    if (firstBad) {
      EXPECT_STREQ("", b.GetSectionName(0).GetString());
    }
    delete r0;
    delete r1;
  }
}

}  // namespace

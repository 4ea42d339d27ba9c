// Landmark exchange: the exchange document as written (golden bytes worked
// out by hand from the format's rules), read back by outside readers
// (Python's ElementTree through lmx_check.py, xmllint) and by our reader;
// documents written by ElementTree; the reader's encodings, empty elements,
// and hostile input; the converter's files, strings and stores; the binary
// list file (checked by lmk_list.py, written from the file's table) and the
// recent landmarks.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <limits>
#include <map>

#include "Engine/JSR293/Landmarks/LandmarkListFile.h"
#include "Engine/JSR293/Landmarks/LmxConverter.h"
#include "Engine/JSR293/Landmarks/RecentLandmarks.h"
#include "Engine/JSR293/Landmarks/VirtualLandmarkStore.h"
#include "Platform/Streams/FileStream.h"
#include "Platform/Streams/MD5.h"
#include "Platform/Streams/MemStream.h"
#include "Platform/TQ7Time.h"
#include "landmark_fixture.h"
#include "lmx_outside.h"
#include "support/held_landmark_stores.h"
#include "support/volume_space.h"

namespace landmarks_test {
namespace {

using tq7ApiImpl::TStringImpl;



// Written low byte first by hand, so the result does not depend on the byte order of the machine.
// The mark U+FEFF comes out as FF FE, which is how the documents here begin; the same mark the
// other way round is one of the reader's failing cases.
std::vector<uint8> Utf16Bytes(const std::u16string& s) {
  std::vector<uint8> b;
  for (char16_t c : s) {
    b.push_back(uint8(c & 0xFF));
    b.push_back(uint8(c >> 8));
  }
  return b;
}

// One byte for each char and no terminating zero, so the size handed to the reader is exactly the
// document's.
std::vector<uint8> Bytes(const std::string& s) { return std::vector<uint8>(s.begin(), s.end()); }

// Both directions run through the one converter member, so whatever a derived fixture sets on it,
// such as a store manager, also holds for the documents made and read by these helpers.
class ExchangeTest : public LandmarkTest {
 protected:
  // The document of the landmarks, as bytes.
  std::vector<uint8> Document(const std::vector<const CJSRLandmark*>& landmarks, int32 expect = 0,
                              const tq7Api::IString* extra = nullptr) {
    // The landmarks go in as plain list entries without category names, so a document made here
    // has no categories unless the converter finds them in a store.
    tq7ApiImpl::CLandmarkListImpl list;
    for (const CJSRLandmark* l : landmarks) list.Append(*l);
    tq7PBinMem m;
    // 256 bytes is just the starting size: the long documents of these tests go into the same
    // stream, so it has to grow. EXPECT is used because gtest's ASSERT macros return without a
    // value and cannot stand in a function that returns one.
    EXPECT_TRUE(m.Create(256, true));
    EXPECT_EQ(expect, converter.Export(m, list, extra));
    const uint8* d = static_cast<const uint8*>(m.GetData());
    // The bytes are copied out because the stream, and with it the buffer d points into, ends with
    // this function.
    return std::vector<uint8>(d, d + m.GetSize());
  }
  // The landmarks of a document; the parse's success in ok.
  std::unique_ptr<CLmxLandmarkList> Read(const std::vector<uint8>& bytes, bool& ok,
                                         const tq7Api::IString* defaultCategory = nullptr) {
    std::unique_ptr<CLmxLandmarkList> list(new CLmxLandmarkList());
    // The stream gets a private writable copy, so the caller's const bytes cannot change under a
    // parse. It is declared before the stream and therefore outlives it.
    std::vector<uint8> copy(bytes);
    // An empty document is passed as a null pointer with size 0, since data() of an empty vector
    // gives no usable address.
    tq7PBinMem m(copy.empty() ? nullptr : copy.data(), uint32(copy.size()));
    ok = converter.Import(m, *list, defaultCategory);
    return list;
  }
  size_t ReadCount(const std::vector<uint8>& bytes) {
    bool ok = false;
    auto list = Read(bytes, ok);
    // A failed parse becomes size_t(-1), so one number tells a rejected document from one that was
    // read and holds no landmark.
    return ok ? list->GetCount() : size_t(-1);
  }
  std::string Check(const std::string& file) { return LmxCheck(file); }
  CLmxConverter converter;
};

// The expected text of the converter tests starts with this as well. The mark is part of it, so a
// string cut off after its first unit has lost the mark but still declares UTF-16.
const char16_t kHead[] =
    u"\uFEFF<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r\n";

TEST_F(ExchangeTest, OneLandmarkIsWrittenByteForByte) {
  CJSRLandmark a = Landmark("A", 52.5, 13.4);
  // Worked out from the format's rules: the mark, the declaration, the root
  // line, the landmark directly under the root, each tag and value on a line
  // of its own; unknown accuracies are left out, the time stamp is always
  // there, the coverage radius of a landmark without an area is 0.
  std::u16string want = std::u16string(kHead) + kLmxRootLine +
                        u"<lm:landmark>\r\n<lm:name>\r\nA\r\n</lm:name>\r\n"
                        u"<lm:coordinates>\r\n"
                        u"<lm:latitude>\r\n52.5000000\r\n</lm:latitude>\r\n"
                        u"<lm:longitude>\r\n13.4000000\r\n</lm:longitude>\r\n"
                        u"<lm:altitude>\r\n0\r\n</lm:altitude>\r\n"
                        u"<lm:timeStamp>\r\n1970-1-1T0:0:0\r\n</lm:timeStamp>\r\n"
                        u"</lm:coordinates>\r\n"
                        u"<lm:coverageRadius>\r\n0\r\n</lm:coverageRadius>\r\n"
                        u"</lm:landmark>\r\n</lm:lmx>\r\n";
  // The whole document is compared, so a changed line break, a changed number of decimals or a new
  // element fails here even where a reader would not mind.
  EXPECT_EQ(Utf16Bytes(want), Document({&a}));
  // the root line names both namespaces and the schema's place
  EXPECT_EQ(std::u16string(u"<lm:lmx xmlns:lm=\"") + U16(kLmxNamespace) +
                u"\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xsi:schemaLocation=\"" +
                U16(kLmxNamespace) + u" lmx.xsd\">\r\n",
            std::u16string(kLmxRootLine));
  // The comparison starts at "/schemas" and leaves the host part out. Were that text missing, find
  // would give npos and substr would throw, which gtest reports as a failure of the test.
  EXPECT_EQ("/schemas/location/landmarks/1/0/",
            std::string(kLmxNamespace).substr(std::string(kLmxNamespace).find("/schemas")));
}

// Documents of many landmarks (several times the pieces the writer hands
// its stream, one landmark larger than a piece) keep the bytes they were
// written with before, into a memory stream, a string and a file alike.
TEST_F(ExchangeTest, LongDocumentsKeepTheirBytesWhateverTheirStream) {
  // Every value comes from i and descriptionUnits alone, so the documents are the same on each run
  // and their MD5 sums can be fixed. Any change to a constant here changes the sums below.
  // Landmark 0, for example, gets the markup characters in its name, a description, a telephone
  // entry and an area, but no address field, since 0 is even.
  auto make = [](int i, size_t descriptionUnits) {
    CJSRLandmark l = Landmark("Place " + std::to_string(i) + (i % 7 == 0 ? " <&> co" : ""), 42.43 + (i % 97) * 0.0021,
                              1.41 + (i % 89) * 0.0043);
    if (i % 3 == 0) l.SetDescription(U16(std::string(descriptionUnits, char('a' + i % 26)) + "&").c_str());
    // Each field is kept in its range by its modulus: the day stays within 1 to 28, so it is valid
    // in every month, and the second is (i * 7) % 60, so i = 10 gives 10.
    l.Time().Set(2000 + i % 30, 1 + i % 12, 1 + i % 28, i % 24, i % 60, (i * 7) % 60, 0);
    if (i % 2) l.Address().Field(uint32(i % 19)).Set(U16("field " + std::to_string(i)).c_str());
    if (i % 5 == 0) l.GetContactInfo().AddField(TStringImpl(u"tel"), TStringImpl(u"+376 800 000"), 0);
    if (i % 11 == 0) l.SetArea(tq7ApiImpl::TRectangleGeographicArea(42.6, 1.4, 42.5, 1.7));
    return l;
  };
  // leastBytes makes sure that a case really is as long as it is meant to be; without it a
  // shortened document with a renewed sum could pass and no longer cross from one piece to the
  // next.
  struct Case {
    int count;
    size_t descriptionUnits;
    size_t leastBytes;
    const char* md5;
  };
  // In the last case just landmark 0 of the three has a description, as 1 and 2 are not divisible
  // by 3. Its 40000 units take two bytes each, which gives the 80000 bytes asked for.
  const Case cases[] = {
      {1, 10, 500, "99966b8ef558eb7da93d55a42f8a6e69"},
      {2, 10, 1000, "12c8ac4868969a7c34db2b63b72c5e71"},
      {400, 10, 200000, "646b02ed415436a215ac407d89044979"},
      {3, 40000, 80000, "00b246235968796bb803e0339109148f"},  // one landmark alone fills two pieces
  };
  for (const Case& c : cases) {
    std::vector<CJSRLandmark> marks;
    for (int i = 0; i < c.count; ++i) marks.push_back(make(i, c.descriptionUnits));
    std::vector<const CJSRLandmark*> refs;
    tq7ApiImpl::CLandmarkListImpl list;
    // A second loop, because refs keeps addresses of the elements of marks. Taken while marks was
    // still growing, they would dangle as soon as push_back moved the elements.
    for (const CJSRLandmark& l : marks) {
      refs.push_back(&l);
      list.Append(l);
    }
    const std::vector<uint8> doc = Document(refs);
    EXPECT_GE(doc.size(), c.leastBytes) << c.count;
    MD5 md5;
    md5.Update(doc.data(), uint32(doc.size()));
    md5.Finalize();
    // 32 hexadecimal digits and the terminating zero.
    char hex[33];
    md5.HexDigest(hex);
    EXPECT_EQ(std::string(c.md5), hex) << c.count;
    TStringImpl text;
    ASSERT_EQ(0, converter.ExportToString(text, list)) << c.count;
    EXPECT_EQ(doc, std::vector<uint8>(reinterpret_cast<const uint8*>(text.GetBuffer()),
                                      reinterpret_cast<const uint8*>(text.GetBuffer()) + doc.size()))
        << c.count;
    // The length counts UTF-16 units, the mark included, so twice the length is the size of the
    // document in bytes.
    EXPECT_EQ(doc.size(), size_t(text.GetLength()) * 2) << c.count;
    // The same path serves each case, so an export also has to replace the longer or shorter file
    // left by the case before it.
    const std::string path = dir + "long.lmx";
    ASSERT_EQ(0, converter.ExportToFile(TStringImpl(U16(path).c_str()), list, nullptr)) << c.count;
    EXPECT_EQ(doc, ReadFile(path)) << c.count;
    EXPECT_EQ(size_t(c.count), ReadCount(doc)) << c.count;
  }
}

// The value lines of a written document's element.
std::vector<std::u16string> Values(const std::vector<uint8>& doc, const std::u16string& tag) {
  std::u16string text;
  // Starts at byte 2 to skip the mark and joins two bytes, low one first. An empty document never
  // enters the loop, because i + 1 is compared with the size and nothing is subtracted from an
  // unsigned 0; the result is then an empty list.
  for (size_t i = 2; i + 1 < doc.size(); i += 2) text.push_back(char16_t(doc[i] | (doc[i + 1] << 8)));
  std::vector<std::u16string> out;
  // The closing '>' and the line break belong to the search text, so asking for "country" does not
  // find "countryCode".
  const std::u16string open = u"<lm:" + tag + u">\r\n";
  for (size_t at = text.find(open); at != std::u16string::npos; at = text.find(open, at + 1)) {
    // The value is the one line after the tag, with its references left as written, so "&" shows
    // as "&amp;". For an element that holds others this is the first line inside it, which is
    // enough to count such elements by the size of the result.
    size_t start = at + open.size(), end = text.find(u"\r\n", start);
    out.push_back(text.substr(start, end - start));
  }
  return out;
}

// Every web address the record holds is written as a media link of its
// own, and reads back.
// A document read in blocks: tags and texts that run across a block's end
// read as those within one, and a text of more units than a chunk may hold
// fails the document wherever it lies.
TEST_F(ExchangeTest, ChunksAcrossTheReadBlocksAndTheLongestChunk) {
  std::vector<CJSRLandmark> many;
  // The names grow from 1 to 150 letters, so each landmark is one unit longer than the last and
  // the block ends fall at ever different places in the tags and texts.
  for (int i = 1; i <= 150; ++i) many.push_back(Landmark(std::string(size_t(i), char('a' + i % 26)), 42.5, 1.5));
  std::vector<const CJSRLandmark*> all;
  for (const CJSRLandmark& l : many) all.push_back(&l);
  const std::vector<uint8> doc = Document(all);
  // A shorter document would cross too few block ends to show anything.
  ASSERT_GT(doc.size(), 4u * 4096);
  bool ok = false;
  auto back = Read(doc, ok);
  ASSERT_TRUE(ok);
  ASSERT_EQ(many.size(), back->GetCount());
  for (size_t i = 0; i < many.size(); ++i)
    EXPECT_EQ(Utf8(many[i].GetName()), Utf8(back->At(uint32(i))->GetName())) << i;
  // The two lengths lie on either side of the longest text the reader takes. Writing is not
  // limited in the same way: Document expects the export of both to succeed, and it is the reading
  // of the 70000 letters that fails.
  for (const auto& c : {std::make_pair(60000, true), std::make_pair(70000, false)}) {
    const CJSRLandmark long_ = Landmark(std::string(size_t(c.first), 'n'), 42.5, 1.5);
    auto read = Read(Document({&long_}), ok);
    EXPECT_EQ(c.second, ok) << c.first;
    if (ok) {
      EXPECT_EQ(size_t(c.first), Utf8(read->At(0)->GetName()).size());
    }
  }
}

TEST_F(ExchangeTest, EveryWebAddressIsWrittenAndReadBack) {
  // urls is what the record holds, written is what stands in the document, with "&" as a
  // reference. The last case has an empty address first: it makes no link, and the address after
  // it is still written.
  struct Case {
    std::vector<std::u16string> urls;
    std::vector<std::u16string> written;
  } cases[] = {
      {{}, {}},
      {{u"https://a.example"}, {u"https://a.example"}},
      {{u"https://a.example", u"https://b.example/x?y=1&z=2"}, {u"https://a.example", u"https://b.example/x?y=1&amp;z=2"}},
      {{u"", u"https://b.example"}, {u"https://b.example"}},
  };
  for (const Case& c : cases) {
    CJSRLandmark a = Landmark("A", 52.5, 13.4);
    // The telephone entry is there to show that the links are made from the web addresses and not
    // from every contact entry.
    a.GetContactInfo().AddField(TStringImpl(u"tel"), TStringImpl(u"+49"), 0);
    // Type 2 marks a web address, type 0 a telephone number. The entries share the label "url", so
    // each must be kept although the labels are equal.
    for (const std::u16string& u : c.urls) a.GetContactInfo().AddField(TStringImpl(u"url"), TStringImpl(u.c_str()), 2);
    const std::vector<uint8> doc = Document({&a});
    EXPECT_EQ(c.written, Values(doc, u"url")) << c.urls.size();
    EXPECT_EQ(c.written.size(), Values(doc, u"mediaLink").size()) << c.urls.size();
    bool ok = false;
    auto back = Read(doc, ok);
    ASSERT_TRUE(ok);
    ASSERT_EQ(1u, back->GetCount());
    std::vector<std::u16string> read;
    const tq7Api::IContactInfo& info = back->At(0)->GetContactInfo();
    // The telephone number read back has type 0 and is passed over, which leaves the web addresses
    // in their order.
    for (int i = 0; i < info.Count(); ++i)
      if (info.GetType(i) == 2) read.push_back(std::u16string(info.GetValue(i).GetBuffer()));
    // Built from urls and not from written, because the references must be decoded again after
    // reading.
    std::vector<std::u16string> want;
    for (const std::u16string& u : c.urls)
      if (!u.empty()) want.push_back(u);
    EXPECT_EQ(want, read);
  }
}

TEST_F(ExchangeTest, NumbersTimesCategoriesContactsAndAddressFieldsAreWrittenByTheirRules) {
  CJSRLandmark l = Landmark("Hotel <Arinsal> & co", 52.37918, -0.004);
  tq7ApiImpl::TQualifiedCoordinates c(52.37918, -0.004, -1.5);
  c.SetHorizontalAccuracy(0.125);
  // -1 stands for an unknown accuracy, so no verticalAccuracy element is expected below.
  c.SetVerticalAccuracy(-1);
  l.SetQualifiedCoordinates(c);
  l.Time().Set(2012, 3, 7, 9, 5, 0, 0);
  // The area is 0.1 degrees high and 0.3 degrees wide. The radius of 0.05 expected below shows
  // that the height is halved; the width would have given 0.15.
  l.SetArea(tq7ApiImpl::TRectangleGeographicArea(42.6, 1.4, 42.5, 1.7));
  // Each address field holds its own index as its value, so a value found in the document tells
  // which field it came from.
  for (uint32 f = 0; f < 19; ++f) l.Address().Field(f).Set(U16("f" + std::to_string(f)).c_str());
  l.GetContactInfo().AddField(TStringImpl(u"web"), TStringImpl(u"http://x.example/?a=1&b=2"), 2);
  l.GetContactInfo().AddField(TStringImpl(u"tel"), TStringImpl(u"+376 1"), 0);
  l.GetContactInfo().AddField(TStringImpl(u"tel2"), TStringImpl(u"+376 2"), 0);
  const std::vector<uint8> doc = Document({&l});
  // Latitude and longitude have seven decimals, filled up with zeros, while altitude and accuracy
  // have two.
  EXPECT_EQ(std::vector<std::u16string>{u"52.3791800"}, Values(doc, u"latitude"));
  EXPECT_EQ(std::vector<std::u16string>{u"-0.0040000"}, Values(doc, u"longitude"));
  EXPECT_EQ(std::vector<std::u16string>{u"-1.50"}, Values(doc, u"altitude"));
  // 0.125 has an exact binary form, so this is a true tie: rounding half to even would give 0.12.
  EXPECT_EQ(std::vector<std::u16string>{u"0.13"}, Values(doc, u"horizontalAccuracy"));  // half up
  EXPECT_TRUE(Values(doc, u"verticalAccuracy").empty());
  EXPECT_EQ(std::vector<std::u16string>{u"2012-3-7T9:5:0"}, Values(doc, u"timeStamp"));
  EXPECT_EQ(std::vector<std::u16string>{u"0.05"}, Values(doc, u"coverageRadius"));  // half of 0.1
  EXPECT_EQ(std::vector<std::u16string>{u"Hotel &lt;Arinsal&gt; &amp; co"}, Values(doc, u"name"));
  // Of the two telephone entries the first is written, and the web address added ahead of them
  // does not get in its way.
  EXPECT_EQ(std::vector<std::u16string>{u"+376 1"}, Values(doc, u"phoneNumber"));
  EXPECT_EQ(std::vector<std::u16string>{u"http://x.example/?a=1&amp;b=2"}, Values(doc, u"url"));
  EXPECT_TRUE(Values(doc, u"mime").empty());
  EXPECT_TRUE(Values(doc, u"description").empty());
  // address fields by element; 6, 8, 12 and 18 are not exported
  EXPECT_EQ(std::vector<std::u16string>{u"f13"}, Values(doc, u"country"));
  EXPECT_EQ(std::vector<std::u16string>{u"f14"}, Values(doc, u"countryCode"));
  EXPECT_EQ(std::vector<std::u16string>{u"f0"}, Values(doc, u"extension"));
  for (const char16_t* absent : {u"f6", u"f8", u"f12", u"f18"}) {
    // The line breaks on both sides make this match a whole value line.
    std::vector<uint8> needle = Utf16Bytes(std::u16string(u"\r\n") + absent + u"\r\n");
    EXPECT_EQ(doc.end(), std::search(doc.begin(), doc.end(), needle.begin(), needle.end()));
  }

  // a first telephone entry without a value writes no number; categories
  // with an empty name are left out and the next takes the next name
  CJSRLandmark m = Landmark("", 1, 2);
  // The writer looks at the first telephone entry and does not go on to "+1" when that one is
  // empty.
  m.GetContactInfo().AddField(TStringImpl(u"tel"), TStringImpl(u""), 0);
  m.GetContactInfo().AddField(TStringImpl(u"tel"), TStringImpl(u"+1"), 0);
  CLmxLandmark x;
  // The root element is built directly from this record, without the converter, so the category
  // names come from the record itself and no store has to be asked for them.
  x.CopyFrom(m);
  x.AddCategoryName(TStringImpl(u"first"));
  x.AddCategoryName(TStringImpl(u""));
  x.AddCategoryName(TStringImpl(u"third"));
  CRootElement root;
  bool empty = true;
  ASSERT_TRUE(root.Build(nullptr, &x, empty));
  tq7PBinMem mem;
  ASSERT_TRUE(mem.Create(256, true));
  // Start, content and end have to be written in this order to give a well-formed document, and &&
  // stops at the first write that fails.
  ASSERT_TRUE(root.WriteStart(mem) && root.WriteContent(mem) && root.WriteEnd(mem));
  const uint8* d = static_cast<const uint8*>(mem.GetData());
  std::vector<uint8> doc2(d, d + mem.GetSize());
  // The landmark's own name is empty and writes no element, so both names found are those of the
  // categories.
  EXPECT_EQ((std::vector<std::u16string>{u"first", u"third"}), Values(doc2, u"name"));
  EXPECT_TRUE(Values(doc2, u"phoneNumber").empty());
  // The record has no address field, and an empty telephone entry is not reason enough to open the
  // container.
  EXPECT_TRUE(Values(doc2, u"addressInfo").empty());

  // two landmarks: a collection; no landmark at all: nothing written
  EXPECT_EQ(1u, Values(Document({&l, &m}), u"landmarkCollection").size());
  // An export with nothing in it answers -15 and leaves the stream without even the mark.
  EXPECT_TRUE(Document({}, -15).empty());
  // an unknown position is left out, not written as a number
  CJSRLandmark nowhere;
  nowhere.SetName(u"nowhere");
  const std::vector<uint8> doc3 = Document({&nowhere});
  EXPECT_TRUE(Values(doc3, u"latitude").empty());
  EXPECT_TRUE(Values(doc3, u"altitude").empty());
  // The coordinates element is still written for an unknown position, as it carries the time
  // stamp.
  EXPECT_EQ(1u, Values(doc3, u"timeStamp").size());
}

TEST_F(ExchangeTest, OutsideReadersReadWhatWeWriteAndWeReadItBack) {
  std::vector<CJSRLandmark> made;
  // The names bring letters outside ASCII as well as markup characters and quotes, so both the
  // encoding and the references are seen by the outside readers.
  const char* names[] = {"Andorra la Vella", "Sant Juli\u00e0 de L\u00f2ria", "Hotel Arinsal", "Caf\u00e9 <1> & \"2\""};
  for (int i = 0; i < 4; ++i) {
    CJSRLandmark l = Landmark(names[i], 42.5063 - i * 0.01, 1.5218 + i * 0.01);
    // Half the landmarks have an empty description, which must come back as empty and not as the
    // neighbour's text.
    l.SetDescription(i % 2 ? u"" : u"a > b");
    l.Time().Set(2020, 1 + i, 2, 3, 4, 5, 0);
    l.Address().Field(9).Set(u"Andorra");
    l.Address().Field(14).Set(u"AND");
    l.Address().Field(5).Set(u"Carrer \u00c0");
    l.GetContactInfo().AddField(TStringImpl(u"tel"), TStringImpl(u"+376 80"), 0);
    l.GetContactInfo().AddField(TStringImpl(u"web"), TStringImpl(u"https://a.example/x?y=1&z=2"), 2);
    made.push_back(l);
  }
  std::vector<const CJSRLandmark*> all;
  for (const CJSRLandmark& l : made) all.push_back(&l);
  // One landmark and several give different documents: a single one stands directly under the
  // root, several are wrapped in a collection. Both shapes have to pass.
  for (size_t n : {size_t(1), size_t(4)}) {
    std::vector<uint8> doc = Document(std::vector<const CJSRLandmark*>(all.begin(), all.begin() + long(n)));
    const std::string file = dir + "doc" + std::to_string(n) + ".lmx";
    WriteFile(file, doc);
    std::string lines = Check(file);
    EXPECT_EQ(std::string::npos, lines.find("ERROR")) << lines;
    for (size_t i = 0; i < n; ++i) {
      // the outside reader sees our texts
      std::string want = std::string(names[i]) + "|" + (i % 2 ? "" : "a > b") + "|";
      EXPECT_NE(std::string::npos, lines.find(want)) << lines;
    }
    EXPECT_NE(std::string::npos, lines.find("city=Andorra,street=Carrer \u00c0,phoneNumber=+376 80,url=https://a.example/x?y=1&z=2"))
        << lines;
    // The validator's answer is empty when it has nothing to object to.
    EXPECT_EQ("", LmxValidate(file, dir));

    bool ok = false;
    auto back = Read(doc, ok);
    ASSERT_TRUE(ok);
    ASSERT_EQ(n, back->GetCount());
    for (size_t i = 0; i < n; ++i) {
      const CLmxLandmark& b = *back->At(uint32(i));
      const CJSRLandmark& a = made[i];
      EXPECT_EQ(Utf8(a.GetName()), Utf8(b.GetName()));
      EXPECT_EQ(Utf8(a.GetDescription()), Utf8(b.GetDescription()));
      // Seven decimals are written, so a value may differ by half a unit of the last one. The time
      // in whole seconds, by contrast, must come back exactly.
      EXPECT_NEAR(a.GetQualifiedCoordinates().GetCoordinates().GetLatitude(), b.GetQualifiedCoordinates().GetCoordinates().GetLatitude(), 1e-7);
      EXPECT_NEAR(a.GetQualifiedCoordinates().GetCoordinates().GetLongitude(), b.GetQualifiedCoordinates().GetCoordinates().GetLongitude(), 1e-7);
      EXPECT_EQ(a.GetTimeValue(), b.GetTimeValue());
      EXPECT_EQ(-1, b.GetQualifiedCoordinates().GetHorizontalAccuracy());  // left out, so unknown again
      for (uint32 f : {5u, 9u, 14u}) EXPECT_EQ(Utf8(a.Address().GetField(f)), Utf8(b.Address().GetField(f))) << f;
      ASSERT_EQ(2, b.GetContactInfo().Count());
      EXPECT_EQ("+376 80", Utf8(b.GetContactInfo().GetValue(0)));
      // The label "tel" has no place in the document, so the reader gives its own one. The type
      // and the value are what survives the round trip.
      EXPECT_EQ("PHONE NUMBER", Utf8(b.GetContactInfo().GetLabel(0)));
      EXPECT_EQ(2, b.GetContactInfo().GetType(1));
      EXPECT_EQ("https://a.example/x?y=1&z=2", Utf8(b.GetContactInfo().GetValue(1)));
      // A landmark read from a document belongs to no store.
      EXPECT_EQ(-1, b.GetStoreId());
    }
  }
}

std::vector<uint8> Eight(const std::string& body) { return Bytes(body); }

TEST_F(ExchangeTest, TheReaderFollowsTheEncodingTheTagsAndTheElementTree) {
  const std::string lm =
      "<lm:landmark><lm:name>x</lm:name><lm:addressInfo><lm:countryCode>AND</lm:countryCode>"
      "<lm:country>Andorra</lm:country></lm:addressInfo></lm:landmark>";
  // The namespace is just "n" here and missing from most documents below: the reader goes by the
  // tag names and does not ask for the format's own namespace.
  const std::string doc = "<lm:lmx xmlns:lm=\"n\">" + lm + "</lm:lmx>";
  bool ok = false;
  auto one = Read(Eight(doc), ok);
  ASSERT_TRUE(ok);
  ASSERT_EQ(1u, one->GetCount());
  // "countryCode" contains "country", so the two values landing in fields 14 and 13 shows that the
  // longer name is not taken for the shorter one.
  EXPECT_EQ("AND", Utf8(one->At(0)->Address().GetField(14)));
  EXPECT_EQ("Andorra", Utf8(one->At(0)->Address().GetField(13)));

  // The same bytes pass or fail by what precedes them: bare they count as 8-bit text, where a byte
  // of 0x80 or more is refused; after a UTF-8 mark or declaration they are the letter they encode.
  const std::string utf8Name = "<lm:lmx><lm:landmark><lm:name>Caf\xc3\xa9</lm:name></lm:landmark></lm:lmx>";
  // The order of this table matters, because entries 15 and 16 are picked by their position
  // further down. A new case belongs at the end, or those two indexes have to be moved with it.
  struct Case {
    const char* what;
    std::vector<uint8> bytes;
    size_t count;  // size_t(-1): the parse fails
  } cases[] = {
      {"8-bit, no mark", Eight(doc), 1},
      {"a byte of 0x80 or more in 8-bit text", Eight(utf8Name), size_t(-1)},
      {"declared UTF-8", Eight("<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + utf8Name), 1},
      {"the UTF-8 mark", Eight("\xef\xbb\xbf" + utf8Name), 1},
      {"8-bit declaring UTF-16", Eight("<?xml version=\"1.0\" encoding=\"UTF-16\"?>" + doc), size_t(-1)},
      {"single-quoted declaration", Eight("<?xml version='1.0' encoding='UTF-8'?>" + doc), 1},
      {"an encoding name in lower case", Eight("<?xml version=\"1.0\" encoding=\"utf-8\"?>" + utf8Name), 1},
      {"UTF-16 declared in lower case",
       Utf16Bytes(u"\uFEFF<?xml version=\"1.0\" encoding=\"utf-16\"?>" + U16(doc)), 1},
      {"an encoding in single quotes that is not the document's",
       Eight("<?xml version='1.0' encoding='UTF-16'?>" + doc), size_t(-1)},
      {"UTF-16 declaring UTF-8",
       Utf16Bytes(u"\uFEFF<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + U16(doc)), size_t(-1)},
      {"UTF-16 declaring UTF-16",
       Utf16Bytes(u"\uFEFF<?xml version=\"1.0\" encoding=\"UTF-16\"?>" + U16(doc)), 1},
      {"the other byte order", Eight("\xfe\xff"), size_t(-1)},
      {"fewer than three bytes", Eight("<a"), size_t(-1)},
      {"an empty-element name", Eight("<lm:lmx><lm:landmark><lm:name/></lm:landmark></lm:lmx>"), 1},
      {"an empty element with an attribute stays open",
       Eight("<lm:lmx><lm:landmark><lm:name a=\"1\"/></lm:landmark></lm:lmx>"), size_t(-1)},
      {"a nickname is a name", Eight("<lm:lmx><lm:landmark><lm:nickname>n</lm:nickname></lm:landmark></lm:lmx>"), 1},
      {"a collection with a name and a description",
       Eight("<lm:lmx><lm:landmarkCollection><lm:name>c</lm:name><lm:description>d</lm:description>"
             "<lm:landmark><lm:name>1</lm:name></lm:landmark><lm:landmark><lm:name>2</lm:name></lm:landmark>"
             "</lm:landmarkCollection></lm:lmx>"),
       2},
      {"text with '>'", Eight("<lm:lmx><lm:landmark><lm:name>a>b</lm:name></lm:landmark></lm:lmx>"), 1},
      {"a comment with '>'",
       Eight("<lm:lmx><!-- a > b --><lm:landmark><lm:name>a</lm:name></lm:landmark></lm:lmx>"), 1},
      {"a CDATA section", Eight("<lm:lmx><lm:landmark><lm:name><![CDATA[a <b> & c]]></lm:name></lm:landmark></lm:lmx>"),
       1},
      {"a comment left open", Eight("<lm:lmx><lm:landmark><!-- a > b </lm:landmark></lm:lmx>"), size_t(-1)},
      {"a CDATA section left open", Eight("<lm:lmx><lm:landmark><lm:name><![CDATA[a > b"), size_t(-1)},
      {"text inside a container", Eight("<lm:lmx><lm:landmark>t<lm:name>a</lm:name></lm:landmark></lm:lmx>"),
       size_t(-1)},
      {"a mismatched end tag", Eight("<lm:lmx><lm:landmark><lm:name>a</lm:description></lm:landmark></lm:lmx>"),
       size_t(-1)},
      {"an unknown element", Eight("<lm:lmx><lm:landmark><lm:foo>a</lm:foo></lm:landmark></lm:lmx>"), size_t(-1)},
      {"another outermost element", Eight("<lm:landmark><lm:name>a</lm:name></lm:landmark>"), size_t(-1)},
      {"an element left open", Eight("<lm:lmx><lm:landmark><lm:name>a</lm:name>"), size_t(-1)},
      {"the root left open", Eight("<lm:lmx><lm:landmark><lm:name>a</lm:name></lm:landmark>"), 1},
      {"an unreadable time stamp",
       Eight("<lm:lmx><lm:landmark><lm:coordinates><lm:timeStamp>2012</lm:timeStamp></lm:coordinates></lm:landmark>"
             "</lm:lmx>"),
       size_t(-1)},
      {"comments and a document type",
       Eight("<!DOCTYPE lmx><lm:lmx><!-- c --><lm:landmark><lm:name>a</lm:name></lm:landmark></lm:lmx>"), 1},
  };
  // The description of the case is printed on failure, since the documents themselves would be
  // hard to tell apart in the output.
  for (const Case& c : cases) EXPECT_EQ(c.count, ReadCount(c.bytes)) << c.what;

  // Texts that hold '>' or come in a CDATA section keep what they say, in
  // both encodings.
  struct Text {
    // body goes into the landmark as it is, name is the text expected back. The second case shows
    // two rules: spaces at the ends are dropped, both outside and inside the CDATA section, and
    // "&amp;" inside the section stays as it is.
    std::string body, name;
  } texts[] = {
      {"<lm:name>a > b</lm:name>", "a > b"},
      {"<lm:name>  <![CDATA[ x <b>&amp; y ]]>  </lm:name>", "x <b>&amp; y"},
      {"<lm:name>a<!-- c > d --></lm:name>", "a"},
      {"<lm:name>1 >> 2 > 3</lm:name>", "1 >> 2 > 3"},
  };
  for (const Text& t : texts) {
    // A description in a CDATA section follows each name, so a reader that lost its place in the
    // name would also get the description wrong.
    const std::string d = "<lm:lmx><lm:landmark>" + t.body + "<lm:description><![CDATA[<p>Ski & spa</p>]]>"
                          "</lm:description></lm:landmark></lm:lmx>";
    for (bool wide : {false, true}) {
      auto got = Read(wide ? Utf16Bytes(u"\uFEFF" + U16(d)) : Eight(d), ok);
      ASSERT_TRUE(ok) << t.body;
      ASSERT_EQ(1u, got->GetCount()) << t.body;
      EXPECT_EQ(t.name, Utf8(got->At(0)->GetName())) << t.body;
      EXPECT_EQ("<p>Ski & spa</p>", Utf8(got->At(0)->GetDescription())) << t.body;
    }
  }

  // the tree's values
  auto two = Read(cases[16].bytes, ok);
  ASSERT_TRUE(ok);
  // "1" and not "c": the collection's own name and description do not pass to the landmarks inside
  // it.
  EXPECT_EQ("1", Utf8(two->At(0)->GetName()));
  EXPECT_EQ("", Utf8(two->At(1)->GetDescription()));
  auto nick = Read(cases[15].bytes, ok);
  EXPECT_EQ("n", Utf8(nick->At(0)->GetName()));
  // in a collection only the first has a description; categories stay with
  // their landmark, the default category heads every landmark's list
  const std::string col =
      "<lm:lmx><lm:landmarkCollection><lm:landmark><lm:description>d</lm:description><lm:category><lm:name>Ski"
      "</lm:name></lm:category></lm:landmark><lm:landmark><lm:name>2</lm:name></lm:landmark>"
      "</lm:landmarkCollection></lm:lmx>";
  TStringImpl fav(u"Favourites");
  auto cats = Read(Eight(col), ok, &fav);
  ASSERT_TRUE(ok);
  ASSERT_EQ(2u, cats->GetCount());
  EXPECT_EQ("d", Utf8(cats->At(0)->GetDescription()));
  EXPECT_EQ("", Utf8(cats->At(1)->GetDescription()));
  // The default category comes first and the document's own after it. The second landmark, which
  // names none, has just the default, so "Ski" has not leaked into it.
  ASSERT_EQ(2, cats->At(0)->GetCategoryCount());
  EXPECT_EQ("Favourites", Utf8(cats->At(0)->GetCategory(0)->GetName()));
  EXPECT_EQ("Ski", Utf8(cats->At(0)->GetCategory(1)->GetName()));
  EXPECT_EQ(1, cats->At(1)->GetCategoryCount());
}

// Time stamps are read with their fraction of a second and their zone
// offset: the landmark holds the moment in UTC.
TEST_F(ExchangeTest, TimeStampsKeepTheirZoneAndFraction) {
  tq7PTime noon;
  noon.FromFields(2012, 3, 7, 12, 0, 0, 0);
  const int64 base = noon.GetValue();
  // Time values count microseconds, so an hour is 3,600,000,000 of them, which needs 64 bits.
  const int64 hour = int64(3600) * 1000000;
  // The offset is taken off the written time: 14:00 at +02:00 and 07:30 at -04:30 are both 12:00
  // in UTC, and 01:00 on the 8th at +13:00 is noon of the 7th. An offset of hours alone counts
  // too, so 12:00 at "+01" is one hour before base. A fraction of .5 adds 500000.
  struct Case {
    const char* text;
    int64 value;
  } cases[] = {
      {"2012-03-07T12:00:00", base},
      {"2012-03-07T12:00:00Z", base},
      {"2012-03-07T14:00:00+02:00", base},
      {"2012-03-07T14:00:00+0200", base},
      {"2012-03-07T07:30:00-04:30", base},
      {"2012-03-07T12:00:00.250Z", base + 250000},
      {"2012-03-07T13:00:00.5+01:00", base + 500000},
      {"2012-03-08T01:00:00+13:00", base},
      {"2012-03-07T12:00:00-00:00", base},
      {"2012-03-07T12:00:00+01", base - hour},
  };
  for (const Case& c : cases) {
    const std::string d = std::string("<lm:lmx><lm:landmark><lm:coordinates><lm:latitude>1</lm:latitude>"
                                      "<lm:longitude>2</lm:longitude><lm:timeStamp>") +
                          c.text + "</lm:timeStamp></lm:coordinates></lm:landmark></lm:lmx>";
    bool ok = false;
    auto got = Read(Eight(d), ok);
    ASSERT_TRUE(ok) << c.text;
    ASSERT_EQ(1u, got->GetCount()) << c.text;
    EXPECT_EQ(c.value, got->At(0)->GetTimeValue()) << c.text;
  }
}

TEST_F(ExchangeTest, HostileDocumentsEndCleanly) {
  // 10,000 landmarks opened inside one another and not one closed, to show that deep nesting ends
  // in a refusal and not in an exhausted stack.
  std::string nested = "<lm:lmx>";
  for (int i = 0; i < 10000; ++i) nested += "<lm:landmark>";
  // Each entity repeats the one before it eight times, so &c; would stand for 8 x 8 x 10 = 640
  // letters if entities were expanded.
  std::string bomb =
      "<?xml version=\"1.0\"?><!DOCTYPE lmx [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\">"
      "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;\">]><lm:lmx><lm:landmark><lm:name>&c;</lm:name></lm:landmark></lm:lmx>";
  // A start tag followed by 100 MiB without a '>': the search for its end must stop and fail.
  std::string noEnd(100u << 20, 'a');
  noEnd.insert(0, "<lm:lmx");
  std::string longDoc = "<lm:lmx><lm:landmark><lm:name>";
  // This document is well formed and its name comes down to a single letter, yet the 17 MiB of
  // spaces before that letter are too much for one text, so it is refused.
  longDoc += std::string(17u << 20, ' ');
  longDoc += "a</lm:name></lm:landmark></lm:lmx>";
  EXPECT_EQ(size_t(-1), ReadCount(Eight(nested)));
  EXPECT_EQ(size_t(-1), ReadCount(Eight(bomb)));  // the declaration's end is not markup we read
  EXPECT_EQ(size_t(-1), ReadCount(Eight(noEnd)));
  EXPECT_EQ(size_t(-1), ReadCount(Eight(longDoc)));
  // references are decoded once, nothing is expanded
  bool ok = false;
  auto refs = Read(Eight("<lm:lmx><lm:landmark><lm:name>&amp;&lt;&gt;&#x41;&#66;&#x1F600;&c;&#0;&#xD800;</lm:name>"
                         "</lm:landmark></lm:lmx>"),
                   ok);
  ASSERT_TRUE(ok);
  // Each reference is replaced once and the result is not looked at again. U+1F600 needs a
  // surrogate pair in UTF-16. The unknown &c;, the zero character and the lone surrogate D800 name
  // nothing that can be put into the text, so they stay as they were written.
  EXPECT_EQ(u"&<>AB\U0001F600&c;&#0;&#xD800;", std::u16string(refs->At(0)->GetName().GetBuffer()));
}

TEST_F(ExchangeTest, DocumentsWrittenByElementTreeImportOrFailAsTheirEncodingSays) {
  // The script writes one tree four ways: plain UTF-8 without a declaration, UTF-8 behind a mark,
  // UTF-16, for which Python's codec adds the mark itself, and UTF-8 with a declaration. The
  // indenting puts white space between the elements, which the reader has to pass over, as it does
  // the comment at the head of each landmark.
  const std::string script =
      "import sys, xml.etree.ElementTree as ET\n"
      "ns = sys.argv[1]; out = sys.argv[2]\n"
      "ET.register_namespace('lm', ns)\n"
      "q = lambda t: '{%s}%s' % (ns, t)\n"
      "root = ET.Element(q('lmx'))\n"
      "col = ET.SubElement(root, q('landmarkCollection'))\n"
      "for i, n in enumerate(['Andorra la Vella', 'Encamp \\u00e9']):\n"
      "    lm = ET.SubElement(col, q('landmark'))\n"
      "    ET.SubElement(lm, q('name')).text = n\n"
      "    ET.SubElement(lm, q('description'))\n"
      "    c = ET.SubElement(lm, q('coordinates'))\n"
      "    ET.SubElement(c, q('latitude')).text = str(42.5 + i)\n"
      "    ET.SubElement(c, q('longitude')).text = '1.52'\n"
      "    cat = ET.SubElement(lm, q('category'))\n"
      "    ET.SubElement(cat, q('name')).text = 'Ski & Sun'\n"
      "    lm.insert(0, ET.Comment(' made by ElementTree '))\n"
      "ET.indent(root)\n"
      "body = ET.tostring(root, encoding='unicode')\n"
      "open(out + '.u8', 'wb').write(body.encode('utf-8'))\n"
      "open(out + '.bom', 'wb').write(b'\\xef\\xbb\\xbf' + body.encode('utf-8'))\n"
      "open(out + '.u16', 'wb').write(body.encode('utf-16'))\n"
      "ET.ElementTree(root).write(out + '.decl', encoding='UTF-8', xml_declaration=True)\n";
  WriteFile(dir + "et.py", Bytes(script));
  ASSERT_EQ("", RunCommand("python3 '" + dir + "et.py' '" + kLmxNamespace + "' '" + dir + "et'"));
  // Just the two files with a mark are read in full here; the other two are checked by their count
  // below.
  for (const char* ext : {".bom", ".u16"}) {
    bool ok = false;
    auto list = Read(ReadFile(dir + "et" + ext), ok);
    ASSERT_TRUE(ok) << ext;
    ASSERT_EQ(2u, list->GetCount()) << ext;
    EXPECT_EQ("Encamp \u00e9", Utf8(list->At(1)->GetName())) << ext;
    EXPECT_EQ("", Utf8(list->At(1)->GetDescription())) << ext;  // "<lm:description />"
    // The script adds the index to 42.5, so the second landmark lies at 43.5.
    EXPECT_DOUBLE_EQ(43.5, list->At(1)->GetQualifiedCoordinates().GetCoordinates().GetLatitude()) << ext;
    ASSERT_EQ(1, list->At(0)->GetCategoryCount()) << ext;
    EXPECT_EQ("Ski & Sun", Utf8(list->At(0)->GetCategory(0)->GetName())) << ext;
  }
  // without a mark or a declaration the text is 8-bit, and "\u00e9" is not
  EXPECT_EQ(size_t(-1), ReadCount(ReadFile(dir + "et.u8")));
  // its declaration quotes with single quotes and names "UTF-8" as it stands
  EXPECT_EQ(2u, ReadCount(ReadFile(dir + "et.decl")));
}

// --- the converter ---

class ConverterTest : public ExchangeTest {
 protected:
  // The store has to be open before the converter can ask for its categories. Its id 0x1000000
  // goes into the landmarks it holds, and by that id the converter finds the way back to the store
  // on export.
  void SetUp() override {
    ExchangeTest::SetUp();
    store.reset(new CLandmarkStore(&owner, Path("s.lmk").GetString(), u"S", false, 0x1000000));
    ASSERT_EQ(0, store->Open());
    stores.persistent = store.get();
    converter.SetStoreManager(&stores);
  }
  // The store is closed before the base fixture cleans up. The free-space hook is cleared here as
  // well as in the test that sets it, because a failing ASSERT leaves a test early and would
  // otherwise leave a full disk to the tests that follow.
  void TearDown() override {
    store.reset();
    wayline_test::ReplaceFreeSpace(nullptr);
    ExchangeTest::TearDown();
  }
  // The stores the converter looks categories up in: the persistent store
  // and a store without categories (the kinds that answer -4).
  RecordingOwner owner;
  // The store keeps a pointer to owner, so it is declared after it: members are destroyed in
  // reverse order.
  std::unique_ptr<CLandmarkStore> store;
  wayline_test::HeldLandmarkStores stores;
};

TEST_F(ConverterTest, StringsFilesAndTheirFailures) {
  tq7ApiImpl::CLandmarkListImpl none, one;
  CJSRLandmark a = Landmark("A", 42.5, 1.5);
  one.Append(a);
  TStringImpl text(u"unchanged");
  // An empty list is found before the target string is touched, so the caller's text stays.
  EXPECT_EQ(-15, converter.ExportToString(text, none));
  EXPECT_EQ("unchanged", Utf8(text));
  ASSERT_EQ(0, converter.ExportToString(text, one));
  EXPECT_EQ(std::u16string(kHead), std::u16string(text.GetBuffer()).substr(0, std::u16string(kHead).size()));
  tq7Api::ILandmarkList* back = nullptr;
  // The call makes the list and hands it to the caller, who has to release it.
  ASSERT_EQ(0, converter.ImportFromString(back, text));
  ASSERT_EQ(1u, back->GetCount());
  EXPECT_EQ("A", Utf8(back->GetAt(0)->GetName()));
  back->Release();
  // UTF-16 text without its mark is read as 8-bit text and fails
  TStringImpl bare(std::u16string(text.GetBuffer()).substr(1).c_str());
  back = nullptr;
  EXPECT_EQ(-6, converter.ImportFromString(back, bare));
  // A failed import leaves the pointer null, so there is nothing to release.
  EXPECT_EQ(nullptr, back);

  EXPECT_EQ(-6, converter.ExportToFile(TStringImpl(U16(dir + "no/such/x.lmx").c_str()), one, nullptr));
  wayline_test::ReplaceFreeSpace([](const wchar*) -> uint64 { return 0; });
  // The path still cannot be opened, but the answer changes from -6 to -9: the free space is
  // looked at before the file is opened.
  EXPECT_EQ(-9, converter.ExportToFile(TStringImpl(U16(dir + "no/such/x.lmx").c_str()), one, nullptr));
  wayline_test::ReplaceFreeSpace(nullptr);
  WriteFile(dir + "old.lmx", Bytes("old content"));
  EXPECT_EQ(-15, converter.ExportToFile(TStringImpl(U16(dir + "old.lmx").c_str()), none, nullptr));
  // Unlike the string, an existing file has lost its content by the time the list turns out to be
  // empty. A caller who wants to keep the old file must check for landmarks first.
  EXPECT_TRUE(ReadFile(dir + "old.lmx").empty());
  EXPECT_EQ(-15, converter.ExportStoreToFile(TStringImpl(U16(dir + "e.lmx").c_str()), *store, nullptr));
}

TEST_F(ConverterTest, ImportsFileLandmarksUnderTheirCategoriesAndExportsTakeTheStoresCategories) {
  const std::string doc =
      "<lm:lmx><lm:landmarkCollection>"
      "<lm:landmark><lm:name>Two</lm:name><lm:coordinates><lm:latitude>42.5</lm:latitude><lm:longitude>1.5"
      "</lm:longitude></lm:coordinates><lm:category><lm:name>Ski</lm:name></lm:category><lm:category><lm:name>Sun"
      "</lm:name></lm:category></lm:landmark>"
      "<lm:landmark><lm:name>None</lm:name><lm:coordinates><lm:latitude>42.6</lm:latitude><lm:longitude>1.6"
      "</lm:longitude></lm:coordinates></lm:landmark>"
      "<lm:landmark><lm:name>Known</lm:name><lm:coordinates><lm:latitude>42.4</lm:latitude><lm:longitude>1.4"
      "</lm:longitude></lm:coordinates><lm:category><lm:name>SKI</lm:name></lm:category></lm:landmark>"
      "</lm:landmarkCollection></lm:lmx>";
  WriteFile(dir + "in.lmx", Bytes(doc));
  const TStringImpl in(U16(dir + "in.lmx").c_str());
  // With no default category the names in the document decide, and categories the store does not
  // know yet are added to it.
  ASSERT_EQ(0, converter.ImportToStore(in, *store, nullptr, false));
  int32 count = 0;
  ASSERT_EQ(0, store->GetLandmarkCount(count, -1));
  EXPECT_EQ(3, count);  // "Two" once, the uncategorised one too
  tq7ApiImpl::CCategoryListImpl cats;
  ASSERT_EQ(0, store->GetCategories(cats));
  // 15 categories are built in, so the new ones stand at 15 and 16 in the order the document names
  // them. "SKI" makes no third one, as names are matched without regard to case.
  ASSERT_EQ(17u, cats.GetCount());  // the built-ins, "Ski" and "Sun"
  const int32 ski = int32(cats.GetAt(15)->GetId()), sun = int32(cats.GetAt(16)->GetId());
  EXPECT_EQ("Ski", Utf8(cats.GetAt(15)->GetName()));
  EXPECT_EQ(0, store->GetLandmarkCount(count, ski));
  EXPECT_EQ(2, count);  // "Two" and "Known" (its "SKI" is the same category)
  EXPECT_EQ(0, store->GetLandmarkCount(count, sun));
  EXPECT_EQ(1, count);
  EXPECT_EQ(-6, converter.ImportToStore(TStringImpl(U16(dir + "missing.lmx").c_str()), *store, nullptr, false));

  // the export takes each landmark's categories from its store, and leaves
  // the extra category; a landmark of no store, or of a store without
  // categories, keeps the extra one alone
  tq7Api::ILandmarkList* all = nullptr;
  ASSERT_EQ(0, store->CreateLandmarkList(all, -1));
  CJSRLandmark loose = Landmark("Loose", 1, 1), local = Landmark("Local", 2, 2);
  local.SetStoreId(0xD000000);
  // The list comes through its interface, which is cast here without a check to the class that can
  // append. This holds as long as CreateLandmarkList makes its lists of that class.
  static_cast<tq7ApiImpl::CLandmarkListImpl*>(all)->Append(loose);
  static_cast<tq7ApiImpl::CLandmarkListImpl*>(all)->Append(local);
  const std::string out = dir + "out.lmx";
  TStringImpl extra(u"Exported");
  // The list now mixes three origins: the persistent store, no store, and a store that lists no
  // categories. Each landmark is looked up by its own store id.
  ASSERT_EQ(0, converter.ExportToFile(TStringImpl(U16(out).c_str()), *all, &extra));
  all->Release();
  EXPECT_EQ(0, stores.opened);  // every store opened was released
  std::string lines = Check(out);
  EXPECT_EQ(std::string::npos, lines.find("ERROR")) << lines;
  EXPECT_EQ("", LmxValidate(out, dir));
  // The checker prints name, description, latitude and longitude separated by bars, so the two
  // bars after "Two" are an empty description.
  EXPECT_NE(std::string::npos, lines.find("Two||42.5000000|1.5000000|")) << lines;
  for (const char* want : {"|Ski,Sun|", "|Ski|", "Loose||1.0000000|1.0000000|1970-1-1T0:0:0|Exported|",
                           "Local||2.0000000|2.0000000|1970-1-1T0:0:0|Exported|"})
    EXPECT_NE(std::string::npos, lines.find(want)) << want << "\n" << lines;
  // The document gave this landmark no time. The store set one when it was added, so the year
  // begins with 20, while the loose landmarks still show 1970.
  EXPECT_NE(std::string::npos, lines.find("None||42.6000000|1.6000000|20")) << "a stored landmark has its time";

  // a default category takes every imported landmark
  TStringImpl imported(u"Imported");
  // The last argument allows duplicates. The three landmarks of the document come in a second
  // time, which makes 3 + 3 = 6.
  ASSERT_EQ(0, converter.ImportToStore(in, *store, &imported, true));
  ASSERT_EQ(0, store->GetLandmarkCount(count, -1));
  EXPECT_EQ(6, count);
}

TEST_F(ConverterTest, OnlyLandmarksWithoutIdentityCountAsDuplicates) {
  const std::string doc =
      "<lm:lmx><lm:landmark><lm:name>A</lm:name><lm:coordinates><lm:latitude>42.5</lm:latitude><lm:longitude>1.5"
      "</lm:longitude></lm:coordinates></lm:landmark></lm:lmx>";
  WriteFile(dir + "one.lmx", Bytes(doc));
  const TStringImpl in(U16(dir + "one.lmx").c_str());
  // a persistent store stamps its identity: importing twice makes two
  ASSERT_EQ(0, converter.ImportToStore(in, *store, nullptr, false));
  // The flag asks for duplicates to be refused, but the stored copy has an id and a store id by
  // now, so the newly read landmark does not equal it and is added again.
  ASSERT_EQ(0, converter.ImportToStore(in, *store, nullptr, false));
  int32 count = 0;
  ASSERT_EQ(0, store->GetLandmarkCount(count, -1));
  EXPECT_EQ(2, count);
  // a store in memory keeps the landmarks as they came: the second import
  // finds the first
  CVirtualLandmarkStore memory(&owner, u"Memory", u"PRIVATE", -1);
  ASSERT_EQ(0, memory.Open());
  ASSERT_EQ(0, converter.ImportToStore(in, memory, nullptr, false));
  // -1 tells that the landmark was already there, and the count stays at one. With the flag set to
  // true the same import goes through and makes two.
  EXPECT_EQ(-1, converter.ImportToStore(in, memory, nullptr, false));
  EXPECT_EQ(1u, memory.GetCount());
  ASSERT_EQ(0, converter.ImportToStore(in, memory, nullptr, true));
  EXPECT_EQ(2u, memory.GetCount());
  // exported from it, the extra category stays (it lists no categories)
  memory.SwapAt(0, 1);
  TStringImpl extra(u"Mine");
  // The memory store is itself a landmark list and can be handed to the export as such.
  ASSERT_EQ(0, converter.ExportToFile(TStringImpl(U16(dir + "m.lmx").c_str()), memory, &extra));
  const std::string lines = Check(dir + "m.lmx");
  // The time is still 1970, as a store in memory does not stamp what it takes in.
  EXPECT_NE(std::string::npos, lines.find("A||42.5000000|1.5000000|1970-1-1T0:0:0|Mine|")) << lines;
}

// A landmark's coverage radius survives an import into a store and an
// export from it; a landmark without one writes 0, as does one whose
// square would reach past the poles (not a place a record can hold).
TEST_F(ConverterTest, TheCoverageRadiusIsKeptByTheStoreAndWrittenBack) {
  // An empty radius leaves the element out altogether, which sets C apart from E, whose radius is
  // written as 0.
  auto landmark = [](const char* name, const char* position, const char* radius) {
    return std::string("<lm:landmark><lm:name>") + name + "</lm:name>" + position +
           (*radius ? std::string("<lm:coverageRadius>") + radius + "</lm:coverageRadius>" : "") + "</lm:landmark>";
  };
  const char* at = "<lm:coordinates><lm:latitude>42.5</lm:latitude><lm:longitude>1.5</lm:longitude></lm:coordinates>";
  // At latitude 42.5 a radius of 3 reaches 45.5 and can be kept as an area. A radius of 60 would
  // reach 102.5, beyond the pole at 90, so F comes back with 0.
  const std::string doc = "<lm:lmx><lm:landmarkCollection>" + landmark("A", at, "0.25") + landmark("B", at, "3") +
                          landmark("C", at, "") + landmark("E", at, "0") + landmark("F", at, "60") +
                          "</lm:landmarkCollection></lm:lmx>";
  WriteFile(dir + "r.lmx", Bytes(doc));
  ASSERT_EQ(0, converter.ImportToStore(TStringImpl(U16(dir + "r.lmx").c_str()), *store, nullptr, false));
  ASSERT_EQ(0, converter.ExportStoreToFile(TStringImpl(U16(dir + "back.lmx").c_str()), *store, nullptr));
  const std::vector<uint8> back = ReadFile(dir + "back.lmx");
  // Names and radii are paired by position. That works because none of these landmarks has a
  // category, whose name would be found as well, and because each landmark writes one radius, even
  // if it is 0.
  const std::vector<std::u16string> names = Values(back, u"name"), radii = Values(back, u"coverageRadius");
  ASSERT_EQ(5u, radii.size());
  std::map<std::u16string, std::u16string> byName;
  for (size_t i = 0; i < names.size() && i < radii.size(); ++i) byName[names[i]] = radii[i];
  const std::map<std::u16string, std::u16string> want = {
      {u"A", u"0.25"}, {u"B", u"3.00"}, {u"C", u"0"}, {u"E", u"0"}, {u"F", u"0"}};
  // A kept radius has two decimals, as in "3.00"; a landmark without an area writes a plain "0".
  EXPECT_EQ(want, byName);
}

// --- the binary list file ---

class ListFileTest : public LandmarkTest {
 protected:
  std::string List(const std::string& file) { return RunCommand("python3 " WAYLINE_LMK_LIST " '" + file + "'"); }
};

TEST_F(ListFileTest, ListsAreWrittenFieldByFieldAndReadBack) {
  tq7ApiImpl::CLandmarkListImpl list;
  const std::string file = dir + "l.bin";
  const tq7PWString path(file.c_str());
  // The file begins with a 32-bit count, so an empty list is four zero bytes and no record.
  EXPECT_EQ(0, CLandmarkListFile::WriteLandmarkListFile(path.GetString(), list, true));
  EXPECT_EQ((std::vector<uint8>{0, 0, 0, 0}), ReadFile(file));
  EXPECT_EQ(-5, CLandmarkListFile::WriteLandmarkListFile(path.GetString(), list, false));

  CJSRLandmark a = Landmark("Andorra la Vella", 42.5063, 1.5218);
  a.SetId(6);
  a.SetStoreId(0x1000000);
  a.SetIconId(24069);
  a.Address().Field(9).Set(u"Andorra");
  a.SetDescription(u"capital");
  a.Time().Set(2012, 3, 7, 9, 5, 0, 0);
  a.GetContactInfo().AddField(TStringImpl(u"tel"), TStringImpl(u"+376"), 0);
  a.SetTaggedValue(u"TQ7_ESD", u"_ML", 3);
  CJSRLandmark b = Landmark("Encamp", 42.53, 1.58);
  b.SetArea(tq7ApiImpl::TRectangleGeographicArea(42.6, 1.5, 42.5, 1.6));
  b.GetContactInfo().AddField(TStringImpl(u"url"), TStringImpl(u"https://b.example"), 2);
  b.GetExtraTextList().Add(TStringImpl(u"alert_enabled = 1"));
  // A string's length is stored in 16 bits and counts bytes, so at most 32767 units fit (65534
  // bytes). The 40000 letters are cut to that, and the reader below gets 32767 back.
  b.SetName(std::u16string(40000, u'x').c_str());
  list.Append(a);
  list.Append(b);
  // Without leave to overwrite, an existing file is refused with -5, and the next line shows that
  // its content was not touched.
  EXPECT_EQ(-5, CLandmarkListFile::WriteLandmarkListFile(path.GetString(), list, false));
  EXPECT_EQ((std::vector<uint8>{0, 0, 0, 0}), ReadFile(file));
  ASSERT_EQ(0, CLandmarkListFile::WriteLandmarkListFile(path.GetString(), list, true));
  const std::vector<uint8> bytes = ReadFile(file);
  // the first record: id, store id, eleven float64 and the icon id, then
  // the 19 address strings
  ASSERT_GT(bytes.size(), 4u + 104u);
  EXPECT_EQ(2u, Le32(bytes, 0));
  EXPECT_EQ(6u, Le32(bytes, 4));
  EXPECT_EQ(0x1000000u, Le32(bytes, 8));
  // After the count at 0, the id at 4 and the store id at 8, eleven doubles fill bytes 12 to 99.
  // The icon id follows at 100 and the first address string at 104.
  double d[11];
  // Copied rather than read through a pointer, since byte 12 need not be aligned for a double.
  std::memcpy(d, &bytes[12], sizeof d);
  EXPECT_EQ(42.5063, d[0]);
  EXPECT_EQ(1.5218, d[1]);
  EXPECT_EQ(-1, d[3]);
  EXPECT_EQ(2147483647.0, d[5]);  // no area: the invalid corners
  EXPECT_EQ(0, d[7]);
  EXPECT_EQ(2147483647.0, d[9]);
  EXPECT_EQ(24069u, Le32(bytes, 100));
  // An empty string is just its length, two zero bytes, so fields 0 to 8 take 18 bytes and the
  // length of field 9 stands at 104 + 18.
  for (int f = 0; f < 9; ++f) EXPECT_EQ(0, bytes[104 + 2 * size_t(f)] | bytes[105 + 2 * size_t(f)]) << f;
  EXPECT_EQ(14, bytes[104 + 18]);  // field 9: 7 units
  const std::string lines = List(file);
  // 16777216 is 0x1000000 in decimal. The second landmark was given neither ids nor an icon: its
  // ids print as -1, while the icon id is printed unsigned and shows the same bits as 4294967295.
  const std::string want = "6 16777216 42.5063000 1.5218000 24069 1331111100000000|Andorra la Vella|capital||9=Andorra|"
            "0:tel=+376|TQ7_ESD_ML3\n"
            "-1 -1 42.5300000 1.5800000 4294967295 0|" + std::string(32767, 'x') + "||||2:url=https://b.example|"
            "alert_enabled = 1\n";
  // EXPECT_TRUE with a shortened message, because EXPECT_EQ would print the name of 32767 letters
  // in full on a failure.
  EXPECT_TRUE(want == lines) << lines.substr(0, 300);

  tq7ApiImpl::CLandmarkListImpl back;
  ASSERT_EQ(0, CLandmarkListFile::ReadLandmarkListFile(back, path.GetString()));
  ASSERT_EQ(2u, back.GetCount());
  EXPECT_EQ(6, back.At(0)->GetId());
  EXPECT_EQ(a.GetTimeValue(), back.At(0)->GetTimeValue());
  EXPECT_EQ(1, back.At(0)->GetContactInfo().Count());
  EXPECT_EQ(3, back.At(0)->GetTaggedValue(u"TQ7_ESD", u"_ML"));
  tq7ApiImpl::TCoordinates corner(0, 0);
  back.At(0)->GetArea().GetTopLeft(corner);
  // The value for an unset corner survives the round trip, so a landmark without an area does not
  // come back with one at 0, 0.
  EXPECT_EQ(2147483647.0, corner.GetLatitude());
  back.At(1)->GetArea().GetTopLeft(corner);
  EXPECT_EQ(42.6, corner.GetLatitude());
  EXPECT_EQ(2, back.At(1)->GetContactInfo().GetType(0));
  EXPECT_EQ(1u, back.At(1)->GetExtraTextList().GetCount());
  EXPECT_EQ(32767, back.At(1)->GetName().GetLength());

  // damaged copies
  tq7ApiImpl::CLandmarkListImpl missing;
  // A file that does not exist reads as an empty list and not as an error.
  EXPECT_EQ(0, CLandmarkListFile::ReadLandmarkListFile(missing, tq7PWString((dir + "none").c_str()).GetString()));
  EXPECT_EQ(0u, missing.GetCount());
  // count is how many landmarks the list holds after the read. Records completed before the damage
  // stay in the list although the result is -6.
  struct Case {
    const char* what;
    std::vector<uint8> bytes;
    int32 result;
    uint32 count;
  };
  // The last ten bytes belong to the second record, so the first one is still delivered.
  std::vector<uint8> cut(bytes.begin(), bytes.end() - 10);
  std::vector<uint8> odd(bytes), past(bytes), huge(bytes), negative(bytes);
  // Byte 104 starts the length of the first address string. A length of 3 bytes cannot hold whole
  // UTF-16 units, so the first record already fails.
  odd[104] = 3;
  past[104] = 0xFE;
  past[105] = 0xFF;
  // The low byte comes first, so this is 0x7FFFFFFF, or 2147483647 records. The two real ones are
  // read and the third finds the end of the file.
  huge[0] = 0xFF, huge[1] = 0xFF, huge[2] = 0xFF, huge[3] = 0x7F;
  // 0x80000000 has just the top bit set and is negative as a signed 32-bit number. It is taken as
  // no records at all, with result 0.
  negative[0] = 0, negative[1] = 0, negative[2] = 0, negative[3] = 0x80;
  Case cases[] = {{"cut inside the second record", cut, -6, 1},
                  {"an odd string length", odd, -6, 0},
                  {"a string past the end", past, -6, 0},
                  {"a count far beyond the records", huge, -6, 2},
                  {"a count of 2^31", negative, 0, 0}};
  // Each case reads into a fresh list, so the counts do not add up from one case to the next.
  for (const Case& c : cases) {
    WriteFile(dir + "bad.bin", c.bytes);
    tq7ApiImpl::CLandmarkListImpl got;
    EXPECT_EQ(c.result, CLandmarkListFile::ReadLandmarkListFile(got, tq7PWString((dir + "bad.bin").c_str()).GetString()))
        << c.what;
    EXPECT_EQ(c.count, got.GetCount()) << c.what;
  }
}

// Time stamps at and near the ends of the 64-bit range read and copy into a
// landmark whose clock fields stay in their ranges.
TEST_F(ListFileTest, TimeStampsAtTheEndsOfTheRangeAreRead) {
  const std::string file = dir + "t.bin";
  const int64 kMin = std::numeric_limits<int64>::min(), kMax = std::numeric_limits<int64>::max();
  // Negative values are the delicate ones: division in C++ rounds toward zero, so a plain
  // remainder would give negative clock fields. The lowest values also leave no room below them
  // for a correction by subtraction.
  for (int64 value : {kMin, kMin + 1, kMin + 999999, int64(-1), kMax}) {
    const std::vector<uint8> edited = ListWithTimeStamp(file, value);
    ASSERT_FALSE(edited.empty());
    WriteFile(file, edited);
    tq7ApiImpl::CLandmarkListImpl back;
    ASSERT_EQ(0, CLandmarkListFile::ReadLandmarkListFile(back, tq7PWString(file.c_str()).GetString())) << value;
    ASSERT_EQ(1u, back.GetCount()) << value;
    // Year, month, day, hour, minute, second and millisecond, in this order.
    int32 f[7];
    tq7ApiImpl::TTimeImpl::Split(value, f);
    EXPECT_GE(f[6], 0) << value;
    EXPECT_LE(f[6], 999) << value;
    EXPECT_GE(f[5], 0) << value;
    EXPECT_LE(f[5], 59) << value;
  }
  int32 f[7];
  tq7ApiImpl::TTimeImpl::Split(-1, f);
  // One microsecond before 1970 belongs to the last millisecond of 1969; rounding toward zero
  // would have given 1970 with zero fields.
  EXPECT_EQ((std::vector<int32>{1969, 12, 31, 23, 59, 59, 999}), std::vector<int32>(f, f + 7));
}

TEST_F(ListFileTest, RecentLandmarksKeepTenTheNewestFirstInTheirFile) {
  const std::string file = dir + "recent.bin";
  TStringImpl path(U16(file).c_str());
  std::unique_ptr<CRecentLandmarks> r(new CRecentLandmarks(path));
  // There is no file yet, which counts as an empty list.
  EXPECT_EQ(0, r->Load());
  // p0 to p9 lie at latitudes 42 to 51. Each is put in front, so p9 ends up first and p0 last.
  for (int i = 0; i < 10; ++i) ASSERT_EQ(0, r->Add(Landmark("p" + std::to_string(i), 42.0 + i, 1.5)));
  ASSERT_EQ(10, r->GetCount());
  EXPECT_EQ("p9", Utf8(r->GetAt(0)->GetName()));
  // An index past the end gives null, whereas Remove answers a bad index with -15.
  EXPECT_EQ(nullptr, r->GetAt(10));
  EXPECT_EQ(-15, r->Remove(-1));
  // the first again: nothing changes, the file is not written
  std::vector<uint8> before = ReadFile(file);
  // The file is removed so that a write would show. ReadFile gives empty bytes for a missing file,
  // so the check after the Add passes just when nothing was written.
  std::remove(file.c_str());
  EXPECT_EQ(0, r->Add(Landmark("p9", 51.0, 1.5)));
  EXPECT_TRUE(ReadFile(file).empty());
  WriteFile(file, before);
  // the third in other case moves to the front with its stored values
  CJSRLandmark third = Landmark("P7", 49.0, 1.5);
  third.SetDescription(u"given");
  EXPECT_EQ(0, r->Add(third));
  EXPECT_EQ("p7", Utf8(r->GetAt(0)->GetName()));
  EXPECT_EQ("", Utf8(r->GetAt(0)->GetDescription()));
  EXPECT_EQ("p9", Utf8(r->GetAt(1)->GetName()));
  EXPECT_EQ("p8", Utf8(r->GetAt(2)->GetName()));
  EXPECT_EQ("p6", Utf8(r->GetAt(3)->GetName()));
  // a new one on a full list drops the oldest
  EXPECT_EQ(0, r->Add(Landmark("new", 1, 1)));
  EXPECT_EQ(10, r->GetCount());
  EXPECT_EQ("new", Utf8(r->GetAt(0)->GetName()));
  // Before this Add the order was p7, p9, p8, p6 down to p0. The new entry pushes p0 out and
  // leaves p1 last.
  EXPECT_EQ("p1", Utf8(r->GetAt(9)->GetName()));
  // read again from the file, and the independent reader agrees
  r.reset(new CRecentLandmarks(path));
  ASSERT_EQ(0, r->Load());
  ASSERT_EQ(10, r->GetCount());
  EXPECT_EQ("p7", Utf8(r->GetAt(1)->GetName()));
  // The list is also read by the script, which does not share our reading code, so an error made
  // alike in writing and reading would still show.
  std::string lines = List(file);
  EXPECT_EQ(10, std::count(lines.begin(), lines.end(), '\n')) << lines;
  EXPECT_EQ(0u, lines.find("-1 -1 1.0000000 1.0000000 4294967295 0|new|")) << lines;

  // a file of twelve loads twelve; the next add keeps the newest ten
  tq7ApiImpl::CLandmarkListImpl twelve;
  // t0 is written first and counts as the newest, t11 as the oldest.
  for (int i = 0; i < 12; ++i) twelve.Append(Landmark("t" + std::to_string(i), 10.0 + i, 1));
  ASSERT_EQ(0, CLandmarkListFile::WriteLandmarkListFile(path.GetBuffer(), twelve, true));
  r.reset(new CRecentLandmarks(path));
  ASSERT_EQ(0, r->Load());
  EXPECT_EQ(12, r->GetCount());
  EXPECT_EQ(0, r->Add(Landmark("n", 5, 5)));
  EXPECT_EQ(10, r->GetCount());
  // The new entry and t0 to t8 make ten, so t9, t10 and t11 are dropped at once and not just the
  // last one.
  EXPECT_EQ("t8", Utf8(r->GetAt(9)->GetName()));
  EXPECT_EQ(0, r->Remove(0));
  EXPECT_EQ("t0", Utf8(r->GetAt(0)->GetName()));
  EXPECT_EQ(0, r->Clear());
  // Clearing writes an empty list and does not delete the file.
  EXPECT_EQ((std::vector<uint8>{0, 0, 0, 0}), ReadFile(file));
  // No temporary file with content may be left beside the list after the writes.
  EXPECT_TRUE(ReadFile(file + ".tmp").empty());
}

}  // namespace
}  // namespace landmarks_test

// An element's kind is the first tag, in the search order, found in its name:
// the same answers for a name met the first time, met again, and met again
// after many other names have taken the slots the answers are kept in.
TEST(LmxElementNames, TheKindIsTheFirstTagFoundInTheNameAtEveryMeeting) {
  using E = ILmxElement;
  const struct {
    const wchar* name;
    int32 type;
  } cases[] = {
      {u"lm:lmx", E::kRoot},
      {u"lm:landmarkCollection", E::kLandmarkCollection},
      {u"lm:landmark", E::kLandmark},
      {u"lm:countryCode", E::kCountryCode},  // before the country it holds
      {u"lm:country", E::kCountry},
      {u"lm:altitude", E::kAltitude},
      {u"lm:latitude", E::kLatitude},
      {u"lm:id", E::kId},
      {u"xlandmarkx", E::kLandmark},  // anywhere in the name
      {u"lm:unknown", -1},
      {u"", -1},
  };
  // Round 0 meets the names for the first time. The later rounds meet them after the 200 others,
  // and the second call within a round repeats a name that was asked for a moment ago.
  for (int round = 0; round < 3; ++round) {
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << "round " << round << " " << tq7PAString(c.name).GetString());
      EXPECT_EQ(c.type, E::TypeByName(c.name));
      EXPECT_EQ(c.type, E::TypeByName(c.name));
    }
    // many other names in between
    for (int i = 0; i < 200; ++i) {
      // The number of x's repeats after 40 names and the letter after 26, so a pair repeats after
      // 520 and all 200 names differ. For i = 41 the name is "n", one x, "p" and "street".
      const std::u16string other = u"n" + std::u16string(size_t(i % 40), u'x') + char16_t(u'a' + i % 26) + u"street";
      EXPECT_EQ(E::kStreet, E::TypeByName(other.c_str()));
    }
  }
  // A null name is answered like an unknown one.
  EXPECT_EQ(-1, E::TypeByName(nullptr));
}

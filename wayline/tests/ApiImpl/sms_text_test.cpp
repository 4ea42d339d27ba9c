// The SMS text of landmarks and routes through the started product's
// exchange object: exact texts and their checksums, the waypoints a route
// text carries, the texts refused, the paragraph separator as line end and
// the file round trip.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/ApiImpl/DmSms.h"
#include "Engine/ApiImpl/LandmarkValues.h"
#include "Engine/JSR293/Landmarks/JSRLandmark.h"
#include "Engine/JSR293/Landmarks/LandmarkStore.h"
#include "product_root.h"

namespace apiimpl_test {
namespace {

using tq7ApiImpl::CLandmarkListImpl;
using tq7ApiImpl::TStringImpl;

// Takes the length from the string, so the result holds exactly its UTF-16 units.
std::u16string Text(const tq7Api::IString& s) { return std::u16string(s.GetBuffer(), size_t(s.GetLength())); }
std::string Utf8(const tq7Api::IString& s) { return tq7PAString(s.GetBuffer()).GetString(); }

// Stores the checksum of a text whose header line ends at character 8:
// the XOR of its UTF-16LE bytes from that line end, one byte per character
// behind it but the last; the low digit first.
void WithChecksum(std::u16string& t) {
  // For the 37-character text of the first test, 37 - 1 - 8 gives 28 bytes, the characters 8 to
  // 21, from the header's line end to "33.5S". Their XOR is 0x45, and with the low digit first the
  // header reads "@TQ7L154". The text needs at least 9 characters, since the unsigned subtraction
  // would wrap below that.
  uint8_t x = 0;
  for (size_t i = 0; i < t.size() - 1 - 8; ++i) x ^= uint8_t(i % 2 ? t[8 + i / 2] >> 8 : t[8 + i / 2] & 0xFF);
  const char* hex = "0123456789ABCDEF";
  t[6] = char16_t(hex[x & 15]);
  t[7] = char16_t(hex[x >> 4]);
}

// South and west are negative: a latitude of -33.5 is written as 33.5S.
CJSRLandmark Place(const char* name, double lat, double lon) {
  CJSRLandmark l;
  l.SetName(TStringImpl(name));
  l.SetPosition(lat, lon);
  return l;
}

class SmsTextTest : public StartedProduct {
 protected:
  void SetUp() override {
    StartedProduct::SetUp();
    // Stops here if the product did not start, as m is used on the next line.
    ASSERT_FALSE(HasFatalFailure());
    // The object stays with m, which hands out the same one on each call; the tests do not release
    // it.
    sms = m->GetDmSmsTest();
    ASSERT_NE(nullptr, sms);
  }
  int Export(std::u16string& out, const CLandmarkListImpl& list, const char* name = "", const char* provider = "Me",
             const char* extra = "") {
    TStringImpl text;
    const int r = sms->Export(text, list, TStringImpl(name), TStringImpl(provider), TStringImpl(extra));
    // Copied whatever the result, so a test can look at the text a failed export leaves behind.
    out = Text(text);
    return r;
  }
  // Imports the text; the list (or null) stays the test's.
  int Import(const std::u16string& text, CLandmarkListImpl& out) {
    TStringImpl t(text), name, provider, extra;
    // Import is called on the class itself, so the cast relies on the object behind the interface
    // being a CDmSms.
    const int r = static_cast<tq7Api::CDmSms*>(sms)->Import(out, name, provider, extra, t);
    routeName = Utf8(name);
    from = Utf8(provider);
    more = Utf8(extra);
    return r;
  }
  tq7Api::IDmSmsTest* sms = nullptr;
  // The route name, provider and extra text of the last Import, overwritten on each call whether
  // it succeeded or not.
  std::string routeName, from, more;
};

TEST_F(SmsTextTest, ALandmarkTextAndItsWayBack) {
  EXPECT_EQ(sms, m->GetDmSmsTest()) << "one object, kept";
  CLandmarkListImpl one;
  one.Add(Place("Home", -33.5, 151.2));
  std::u16string text;
  ASSERT_EQ(0, Export(text, one));
  // Of the eight line ends behind the coordinates, one closes that line and seven stand for empty
  // fields. The empty extra text gets no line of its own, as the fuller text below shows by
  // comparison.
  EXPECT_EQ(u"@TQ7L154\nHome\nMe\n33.5S 151.2E\n\n\n\n\n\n\n\n", text);
  EXPECT_EQ(37u, text.size());

  // With an address, two phones, a web address and an extra text.
  CJSRLandmark full = Place("Caf\u00e9", 48.0, -0.000001);
  tq7ApiImpl::TAddressInfoImpl a;
  a.SetField(5, TStringImpl("Main St"));
  a.SetField(6, TStringImpl("5"));
  a.SetField(0, TStringImpl("b"));
  a.SetField(7, TStringImpl("1000"));
  a.SetField(9, TStringImpl("Town"));
  full.SetAddressInfo(a);
  tq7ApiImpl::TContactInfoImpl c;
  // The contacts are added out of order on purpose. The text takes the first two of type 0 and the
  // one of type 2; the type 1 entry "+3" and the third phone "+5" are left out.
  c.AddField(2, TStringImpl("http://x.test"), TStringImpl("Web"));
  c.AddField(0, TStringImpl("+1 2"), TStringImpl("Tel"));
  c.AddField(1, TStringImpl("+3"), TStringImpl("Fax"));
  c.AddField(0, TStringImpl("+4"), TStringImpl("Tel"));
  c.AddField(0, TStringImpl("+5"), TStringImpl("Tel"));
  full.SetContactInfo(c);
  full.SetDescription(TStringImpl("not sent"));
  CLandmarkListImpl list;
  list.Add(full);
  ASSERT_EQ(0, Export(text, list, "", "Ann", "see you"));
  // substr(9) skips the header line with its checksum. Fields 5, 6 and 0 share one line, and the
  // smallest longitude is written out in full rather than with an exponent.
  EXPECT_EQ(u"Caf\u00e9\nAnn\n48N 0.000001W\n\nMain St 5 b\n1000\nTown\n+1 2\n+4\nhttp://x.test\nsee you\n",
            text.substr(9));

  CLandmarkListImpl back;
  ASSERT_EQ(0, Import(text, back));
  ASSERT_EQ(1, back.Count());
  const tq7Api::ILandmark& l = *back.GetAt(0);
  EXPECT_EQ(u"Caf\u00e9", Text(l.GetName()));
  EXPECT_EQ("Ann", from);
  EXPECT_EQ("see you", more);
  EXPECT_DOUBLE_EQ(48.0, l.GetQualifiedCoordinates().GetCoordinates().GetLatitude());
  EXPECT_DOUBLE_EQ(-0.000001, l.GetQualifiedCoordinates().GetCoordinates().GetLongitude());
  EXPECT_EQ("", Utf8(l.GetDescription()));
  // The three parts were joined into one line when written, so they come back together in field 5.
  EXPECT_EQ("Main St 5 b", Utf8(l.GetAddressInfo().GetField(5)));
  EXPECT_EQ("1000", Utf8(l.GetAddressInfo().GetField(7)));
  EXPECT_EQ("Town", Utf8(l.GetAddressInfo().GetField(9)));
  const tq7Api::IContactInfo& got = l.GetContactInfo();
  ASSERT_EQ(3u, got.Count());
  // Labels are not part of the text, so Import supplies its own: the web address stored under
  // "Web" returns as "URI".
  const std::vector<std::pair<std::string, int32>> contacts = {
      {"Tel +1 2", 0}, {"Tel +4", 0}, {"URI http://x.test", 2}};
  for (uint32 i = 0; i < 3; ++i) {
    EXPECT_EQ(contacts[i].first, Utf8(got.GetLabel(i)) + " " + Utf8(got.GetValue(i))) << i;
    EXPECT_EQ(contacts[i].second, got.GetType(i)) << i;
  }

  // Lines ended by the paragraph separator (behind the header line) read the
  // same; the checksum covers the separators' bytes and is made again.
  std::u16string paragraphs = text;
  // Starts at 9 to leave the line end at character 8 alone, as the header must still close with
  // "\n".
  for (size_t i = 9; i < paragraphs.size(); ++i)
    if (paragraphs[i] == u'\n') paragraphs[i] = char16_t(0x2029);
  WithChecksum(paragraphs);
  CLandmarkListImpl again;
  ASSERT_EQ(0, Import(paragraphs, again));
  ASSERT_EQ(1, again.Count());
  EXPECT_EQ("Town", Utf8(again.GetAt(0)->GetAddressInfo().GetField(9)));
  EXPECT_EQ("see you", more);
}

TEST_F(SmsTextTest, RouteTexts) {
  CLandmarkListImpl two;
  two.Add(Place("A", 52.37, 4.9));
  two.Add(Place("B", 48.1, 11.5));
  std::u16string text;
  ASSERT_EQ(0, Export(text, two, "Trip"));
  // A route has R in place of L, then its name and the provider, then two lines for each waypoint:
  // name and coordinates.
  EXPECT_EQ(u"@TQ7R151\nTrip\nMe\nA\n52.37N 4.9E\nB\n48.1N 11.5E\n", text);
  CLandmarkListImpl back;
  ASSERT_EQ(0, Import(text, back));
  EXPECT_EQ("Trip", routeName);
  EXPECT_EQ("Me", from);
  ASSERT_EQ(2, back.Count());
  EXPECT_EQ("B", Utf8(back.GetAt(1)->GetName()));
  EXPECT_DOUBLE_EQ(11.5, back.GetAt(1)->GetQualifiedCoordinates().GetCoordinates().GetLongitude());

  // Seven waypoints: the first four and the destination go.
  CLandmarkListImpl seven;
  for (int i = 0; i < 7; ++i) seven.Add(Place(("W" + std::to_string(i)).c_str(), 40 + i, 1));
  ASSERT_EQ(0, Export(text, seven, "Long", "Me", "ignored"));
  // The list still holds the two waypoints of the earlier import. Finding exactly five names below
  // shows that Import empties it first.
  ASSERT_EQ(0, Import(text, back));
  std::vector<std::string> names;
  for (int i = 0; i < back.Count(); ++i) names.push_back(Utf8(back.GetAt(i)->GetName()));
  EXPECT_EQ((std::vector<std::string>{"W0", "W1", "W2", "W3", "W6"}), names);
  EXPECT_EQ("", more) << "five waypoints leave the extra line unread";
  // Three waypoints and an extra text.
  CLandmarkListImpl three;
  for (int i = 0; i < 3; ++i) three.Add(Place(("V" + std::to_string(i)).c_str(), 40 + i, -1));
  // With three waypoints the extra text is carried and read back, unlike with the five above.
  ASSERT_EQ(0, Export(text, three, "Short", "Me", "bring water"));
  ASSERT_EQ(0, Import(text, back));
  EXPECT_EQ(3, back.Count());
  EXPECT_EQ("bring water", more);

  // A nameless waypoint goes by its street, else its city; without either
  // the route cannot be written.
  CLandmarkListImpl unnamed;
  unnamed.Add(Place("Start", 1, 1));
  CJSRLandmark street = Place("", 2, 2), city = Place("", 3, 3), nothing = Place("", 4, 4);
  tq7ApiImpl::TAddressInfoImpl a;
  a.SetField(5, TStringImpl("Rue"));
  street.SetAddressInfo(a);
  tq7ApiImpl::TAddressInfoImpl b;
  b.SetField(9, TStringImpl("Ville"));
  city.SetAddressInfo(b);
  unnamed.Add(street);
  unnamed.Add(city);
  ASSERT_EQ(0, Export(text, unnamed, "R"));
  EXPECT_EQ(u"R\nMe\nStart\n1N 1E\nRue\n2N 2E\nVille\n3N 3E\n", text.substr(9));
  // The second waypoint has no name, street or city, so the export ends there with -15 and the
  // good waypoint behind it is not written.
  CLandmarkListImpl broken;
  broken.Add(Place("Start", 1, 1));
  broken.Add(nothing);
  broken.Add(Place("End", 5, 5));
  EXPECT_EQ(-15, Export(text, broken, "R"));
  EXPECT_EQ(u"R\nMe\nStart\n1N 1E\n", text.substr(9)) << "the text made so far stays";
  CLandmarkListImpl none;
  EXPECT_EQ(-15, Export(text, none, "R"));
}

TEST_F(SmsTextTest, TextsThatAreRefused) {
  // The same text as the landmark test expects. It must be accepted first, so that each refusal
  // below comes from the one thing changed in it.
  const std::u16string good = u"@TQ7L154\nHome\nMe\n33.5S 151.2E\n\n\n\n\n\n\n\n";
  CLandmarkListImpl out;
  ASSERT_EQ(0, Import(good, out));
  ASSERT_EQ(1, out.Count());
  EXPECT_DOUBLE_EQ(-33.5, out.GetAt(0)->GetQualifiedCoordinates().GetCoordinates().GetLatitude());

  // The coordinates line with its checksum made right, so that only the line fails.
  auto withLine = [](const std::u16string& line) {
    std::u16string t = u"@TQ7L1XX\nHome\nMe\n" + line + u"\n\n\n\n\n\n\n\n";
    WithChecksum(t);
    return t;
  };
  ASSERT_EQ(0, Import(withLine(u"90N 180W"), out)) << "the limits are allowed";
  ASSERT_EQ(0, Import(withLine(u"45N 5E"), out)) << "a one-digit longitude, as the writer makes it";
  EXPECT_DOUBLE_EQ(5, out.GetAt(0)->GetQualifiedCoordinates().GetCoordinates().GetLongitude());
  // The first three texts fail on their form: one is cut after the name, one has the letter X for
  // its kind and one a 2 for the 1 behind it. The fourth has its checksum digits swapped. The
  // others carry a right checksum and fail in the coordinates line, up to a latitude of 41 digits.
  struct Case {
    std::u16string text;
    int result;
    const char* logged;
  } cases[] = {
      {u"@TQ7L154\nHome", -15, "format not recognized"},
      {u"@TQ7X154\nHome\nMe\n33.5S 151.2E\n\n\n\n\n\n\n\n", -15, "format not recognized"},
      {u"@TQ7L254\nHome\nMe\n33.5S 151.2E\n\n\n\n\n\n\n\n", -15, "format not recognized"},
      {u"@TQ7L145\nHome\nMe\n33.5S 151.2E\n\n\n\n\n\n\n\n", -15, "DM deserialize - bufferLength 37"},
      {withLine(u"91N 10E"), -15, "DM WGS position - wrong latitude: 91N"},
      {withLine(u"45.0X 10E"), -15, "DM WGS position - wrong latitude"},
      {withLine(u"45.0N10E"), -15, "c1=0 c2=1 c3=0"},
      {withLine(u"45N 181E"), -15, "DM WGS position - wrong longitude"},
      {withLine(u"45N 1-0E"), -15, "DM WGS position - wrong longitude"},
      {withLine(u"45N 10"), -15, "DM WGS position - wrong longitude"},
      {withLine(u""), -15, "error reading coordinates (-15)"},
      {withLine(u"4" + std::u16string(40, u'0') + u"N 10E"), -15, "wrong latitude"},
  };
  for (const Case& c : cases) {
    // Emptied for each case, so that a message counted below was logged by this case.
    log().lines.clear();
    CLandmarkListImpl refused;
    // An entry already in the list makes the clearing visible; an empty list would pass without
    // it.
    refused.Add(Place("old", 1, 1));
    EXPECT_EQ(c.result, Import(c.text, refused)) << tq7PAString(c.text.c_str()).GetString();
    EXPECT_EQ(0, refused.Count()) << "the list is cleared, nothing added";
    EXPECT_GE(log().Count(c.logged), 1) << c.logged;
  }
  // A text that ends before its provider line.
  std::u16string shortText = u"@TQ7L1XX\nHomeHome";
  WithChecksum(shortText);
  EXPECT_EQ(-1, Import(shortText, out));
  EXPECT_EQ(1, log().Count("error reading provider name (-1)"));
}

TEST_F(SmsTextTest, FilesInAndOut) {
  CLandmarkListImpl out;
  // Holds the status text with its closing zero; the longest one expected here, "Format Not
  // Recognized", takes 22 characters.
  wchar status[32] = {};
  const std::string missing = root + "/none.sms";
  // The temporary tq7PWString lives until the end of the statement, so its buffer is valid for the
  // whole call.
  sms->ImportFile(out, status, tq7PWString(missing.c_str()).GetString());
  EXPECT_EQ(u"File not found", std::u16string(status));
  const std::string empty = root + "/empty.sms";
  // A file of zero bytes exists but holds nothing to read, which gives a status of its own,
  // distinct from a missing file.
  wayline_test::WriteFile(empty, std::vector<uint8_t>{});
  sms->ImportFile(out, status, tq7PWString(empty.c_str()).GetString());
  EXPECT_EQ(u"Read error", std::u16string(status));

  CLandmarkListImpl route;
  route.Add(Place("A", 52.37, 4.9));
  route.Add(Place("B", 48.1, 11.5));
  const std::string file = root + "/route.sms";
  ASSERT_TRUE(sms->ExportFile(tq7PWString(file.c_str()).GetString(), route));
  sms->ImportFile(out, status, tq7PWString(file.c_str()).GetString());
  EXPECT_EQ(u"The SMS is OK", std::u16string(status));
  // ASSERT, as the next line reads the first entry and needs it to exist.
  ASSERT_EQ(2, out.Count());
  EXPECT_EQ("A", Utf8(out.GetAt(0)->GetName()));

  const std::string junk = root + "/junk.sms";
  // The four bytes are "hi" in UTF-16LE: readable as text, but without the header, so the format
  // is what fails.
  wayline_test::WriteFile(junk, std::vector<uint8_t>{'h', 0, 'i', 0});
  sms->ImportFile(out, status, tq7PWString(junk.c_str()).GetString());
  EXPECT_EQ(u"Format Not Recognized", std::u16string(status));
  // Nothing is added to this list, and ExportFile reports false for an empty one.
  CLandmarkListImpl single;
  EXPECT_FALSE(sms->ExportFile(tq7PWString(file.c_str()).GetString(), single));
}

}  // namespace
}  // namespace apiimpl_test

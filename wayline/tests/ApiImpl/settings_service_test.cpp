// The INI settings service handed out by the started product: the file's
// exact bytes after each kind of change, the read rules, the typed readings,
// the delayed write on the host-ticked timer, refused keys and values, a
// failed write, and the written files read back by Python's configparser
// and GLib's key-file reader.
#include <SettingsService.h>
#include <glib.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <climits>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Engine/JSR293/SettingsService.h"
#include "product_root.h"
#include "support/run_command.h"

namespace apiimpl_test {
namespace {

using tq7Api::ISettingsService;
using tq7ApiImpl::TStringImpl;

// Builds the std::string before the temporary tq7PAString dies at the end of the statement, so
// callers may keep the result.
std::string Utf8(const tq7Api::IString& s) { return tq7PAString(s.GetBuffer()).GetString(); }

// Binary mode keeps each "\r\n" as it lies in the file. A missing file reads as "", the same as an
// empty one, so tests that must tell the two apart ask Exists as well.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path.c_str(), std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}
// The temporary stream closes at the end of the statement, so the whole text is in the file before
// the next call on a service. An existing file is replaced.
void WriteText(const std::string& path, const std::string& text) {
  std::ofstream(path.c_str(), std::ios::binary) << text;
}
bool Exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

class SettingsServiceTest : public StartedProduct {
 protected:
  void SetUp() override {
    StartedProduct::SetUp();
    // A fatal failure in the base SetUp returns from that function alone. Without this check the
    // folder would be made under a root that may not be set.
    if (HasFatalFailure()) return;
    folder = root + "/ini/";
    mkdir(folder.c_str(), 0755);
  }
  void TearDown() override {
    // TearDown runs even when SetUp failed, and m may then be null. The services go back to m
    // before the base class takes the product down.
    if (m)
      for (ISettingsService* s : made) m->Release(s);
    made.clear();
    StartedProduct::TearDown();
  }
  // A service of the manager over the file name (kept for the tear-down).
  ISettingsService* Make(const std::string& name) {
    TStringImpl n(name.c_str());
    ISettingsService* s = nullptr;
    // EXPECT rather than ASSERT, because ASSERT needs a function returning void. Callers therefore
    // check the returned pointer for null themselves before using it.
    EXPECT_EQ(0, m->Produce(s, &n));
    if (s) made.push_back(s);
    return s;
  }
  // Releases a service in the middle of a test. It leaves the list first, so that TearDown does
  // not release it a second time.
  void Drop(ISettingsService* s) {
    for (size_t i = 0; i < made.size(); ++i)
      if (made[i] == s) made.erase(made.begin() + long(i));
    m->Release(s);
  }
  // ms of the fake clock passing on the host's timer, in 5 ms ticks.
  void Pass(uint64 ms) {
    // Rounds up to whole ticks: Pass(9900) makes 1980 ticks, while Pass(12) would make 3 and so
    // let 15 ms pass.
    for (uint64 t = 0; t < ms; t += 5) timer.Tick(5);
  }

  // Ends in a slash, so tests append a file name directly.
  std::string folder;
  // Services that TearDown still has to release; Make adds to it and Drop removes from it.
  std::vector<ISettingsService*> made;
};

// The operations of a case, applied to a service.
struct Op {
  // What the other fields mean depends on the kind. For Section, key holds the section name. For
  // Bool, Int and Double, number is the value to store, but for GetInt it is the value expected
  // back. GetText expects the default "dflt", so it suits absent keys alone. A double holds each
  // 32-bit int exactly, so INT_MIN passes through unchanged.
  enum Kind { Section, Default, Text, Bool, Int, Double, GetText, GetInt } kind;
  const char* key;
  const char* text;
  double number;
};

// Each case starts from its own file, applies its operations, closes the service and compares all
// bytes. The expected texts fix the form: section and key names given through the interface in
// upper case, both sorted by byte value, "\r\n" line ends and an empty line between sections.
TEST_F(SettingsServiceTest, ChangesAreWrittenExactlyAsTheFileForm) {
  struct Case {
    const char* name;
    const char* before;  // null: no file
    std::vector<Op> ops;
    const char* after;
  };
  // The last case, traced: the blank lines vanish and free=1, standing before any header, goes
  // under an empty header line, which sorts first. "[s] tail" loses its blanks at the end, and its
  // second appearance adds to the first, where b=3 replaces b=2. "noeq" becomes its own value. " k
  // = v " loses its outer blanks but keeps those around "=". ";semi" is an ordinary key, and sorts
  // before "b". "[Z]" comes before "[s] tail" because upper case sorts first.
  const Case cases[] = {
      {"one key", nullptr, {{Op::Section, "audio", "", 0}, {Op::Int, "volume", "", 7}}, "[AUDIO]\r\nVOLUME=7\r\n"},
      {"two sections",
       nullptr,
       {{Op::Section, "B", "", 0}, {Op::Int, "K", "", 2}, {Op::Section, "A", "", 0}, {Op::Int, "K", "", 1}},
       "[A]\r\nK=1\r\n\r\n[B]\r\nK=2\r\n"},
      {"hand-written lower-case key kept beside the interface's",
       "[AUDIO]\r\nvolume=3\r\n",
       {{Op::Section, "audio", "", 0}, {Op::GetInt, "volume", "", -1}, {Op::Int, "volume", "", 5},
        {Op::GetInt, "VOLUME", "", 5}},
       "[AUDIO]\r\nVOLUME=5\r\nvolume=3\r\n"},
      {"typed values in the default section",
       nullptr,
       {{Op::Double, "neg", "", -0.5},
        {Op::Double, "half", "", 2.5},
        {Op::Bool, "on", "", 1},
        {Op::Bool, "off", "", 0},
        {Op::Int, "min", "", double(INT_MIN)},
        {Op::Text, "name", "Z\xC3\xBCrich = x", 0}},
       "[DEFAULT]\r\nHALF=2.500000\r\nMIN=-2147483648\r\nNAME=Z\xC3\xBCrich = x\r\nNEG=-0.500000\r\n"
       "OFF=false\r\nON=true\r\n"},
      {"a read of a missing key adds no key, only its section's header",
       nullptr,
       {{Op::Section, "x", "", 0}, {Op::GetText, "k", "", 0}, {Op::Default, "", "", 0}, {Op::Int, "a", "", 1}},
       "[DEFAULT]\r\nA=1\r\n\r\n[X]\r\n"},
      {"read rules: blanks, empty lines, keys before any section, no \"=\", spaces around \"=\", a repeated "
       "section",
       "  \r\n\r\n\tfree=1\n[s] tail \r\r\nnoeq\r\n k = v \r\n;semi=1\r\n[s] tail\r\nb=2\r\nb=3\r\n",
       {{Op::Section, "Z", "", 0}, {Op::Int, "q", "", 1}},
       "\r\nfree=1\r\n\r\n[Z]\r\nQ=1\r\n\r\n[s] tail\r\n;semi=1\r\nb=3\r\nk = v\r\nnoeq=noeq\r\n"},
  };
  // Numbers the files case0.ini, case1.ini and so on, so no case reads what an earlier one wrote.
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = folder + "case" + std::to_string(n++) + ".ini";
    if (c.before) WriteText(path, c.before);
    ISettingsService* s = Make(path);
    ASSERT_NE(nullptr, s);
    for (const Op& op : c.ops) {
      TStringImpl key(op.key), text(op.text), out;
      switch (op.kind) {
        case Op::Section: s->SetSection(key); break;
        case Op::Default: s->SetDefaultSection(); break;
        case Op::Text: EXPECT_EQ(1, s->SetStringValue(key, text)); break;
        case Op::Bool: EXPECT_EQ(1, s->SetBoolValue(key, op.number != 0)); break;
        case Op::Int: EXPECT_EQ(1, s->SetIntValue(key, int(op.number))); break;
        case Op::Double: EXPECT_EQ(1, s->SetDoubleValue(key, op.number)); break;
        case Op::GetText:
          // Compares addresses: the reference returned must be the caller's own out object, not
          // another string with the same text.
          EXPECT_EQ(&out, &s->GetStringValue(key, TStringImpl("dflt"), out));
          EXPECT_EQ("dflt", Utf8(out));
          break;
        // The default is -1, so an expected -1 means the key was not found. In the lower-case
        // example the file's "volume=3" is not matched, since the lookup uses "VOLUME"; after the
        // store of 5 the same lookup gives 5.
        case Op::GetInt: EXPECT_EQ(int(op.number), s->GetIntValue(key, -1)) << op.key; break;
      }
    }
    // Writes the changes at once; otherwise they would wait for the ten-second timer, which this
    // test does not tick.
    s->Close();
    EXPECT_EQ(c.after, ReadFile(path));
    // The new text is first made under this name beside the real file, so nothing may remain there
    // after a successful write.
    EXPECT_FALSE(Exists(path + ".tmp"));
  }
}

TEST_F(SettingsServiceTest, MissingFileIsCreatedEmptyAndStaysEmptyWithoutChanges) {
  const std::string path = folder + "new.ini";
  ISettingsService* s = Make(path);
  ASSERT_NE(nullptr, s);
  // Checked before any value is stored: producing the service is enough to create the file.
  ASSERT_TRUE(Exists(path));
  TStringImpl got;
  EXPECT_EQ(0, s->GetFilePath(got));
  EXPECT_EQ(path, Utf8(got));
  // A read can add its section's header to the copy in memory, as the table of cases above shows,
  // but it does not count as a change. Neither Close nor the release may therefore write, and the
  // file stays at zero bytes.
  EXPECT_EQ(4, s->GetIntValue(TStringImpl("missing"), 4));
  s->Close();
  Drop(s);
  EXPECT_EQ("", ReadFile(path));
  EXPECT_GE(log().Count("Settings service file path:" + path), 1);
}

TEST_F(SettingsServiceTest, AnExistingFileIsNeverCutOnOpening) {
  const std::string path = folder + "kept.ini";
  WriteText(path, "[DEFAULT]\r\nK=keep\r\n");
  ISettingsService* s = Make(path);
  ASSERT_NE(nullptr, s);
  TStringImpl out;
  // Asks for "k" and finds "K", as the interface turns key names into upper case before the
  // lookup.
  EXPECT_EQ("keep", Utf8(s->GetStringValue(TStringImpl("k"), TStringImpl(""), out)));
  Drop(s);
  EXPECT_EQ("[DEFAULT]\r\nK=keep\r\n", ReadFile(path));
}

TEST_F(SettingsServiceTest, StoredTextsReadAsTheirTypes) {
  const std::string path = folder + "typed.ini";
  WriteText(path,
            "[DEFAULT]\r\nB1=TRUE\r\nB2=yes\r\nB3=1\r\nB4=\r\nB5=false\r\nB6=0\r\nB7=False\r\n"
            "I1=12abc\r\nI2=abc\r\nI3=-7x\r\nI4=99999999999\r\nD1=-0.5\r\nD2=2.5e\r\nD3=x\r\n"
            "D4=1.25e3\r\nD5=-.5 m\r\n");
  ISettingsService* s = Make(path);
  ASSERT_NE(nullptr, s);
  const std::vector<std::pair<const char*, bool>> bools = {{"b1", true},  {"b2", true},  {"b3", true}, {"b4", true},
                                                           {"b5", false}, {"b6", false}, {"b7", true}};
  // The default passed is the opposite of the expected value, so a reading that fell back to the
  // default would fail. "false" and "0" read as false; "False" and even an empty value read as
  // true.
  for (const auto& b : bools) EXPECT_EQ(b.second, s->GetBoolValue(TStringImpl(b.first), !b.second)) << b.first;
  EXPECT_FALSE(s->GetBoolValue(TStringImpl("none"), false));
  const std::vector<std::pair<const char*, int>> ints = {{"i1", 12}, {"i2", 0}, {"i3", -7}, {"i4", INT_MAX}};
  // The default 55 is for absent keys. A stored text without leading digits gives 0, "12abc" gives
  // 12, and 99999999999 is held at INT_MAX instead of wrapping.
  for (const auto& i : ints) EXPECT_EQ(i.second, s->GetIntValue(TStringImpl(i.first), 55)) << i.first;
  EXPECT_EQ(55, s->GetIntValue(TStringImpl("none"), 55));
  EXPECT_DOUBLE_EQ(-0.5, s->GetDoubleValue(TStringImpl("d1"), 9.0));
  EXPECT_DOUBLE_EQ(2.5, s->GetDoubleValue(TStringImpl("d2"), 9.0));
  // The key exists, so a text with no number gives 0.0 and not the default 9.0.
  EXPECT_DOUBLE_EQ(0.0, s->GetDoubleValue(TStringImpl("d3"), 9.0));
  // Only the number at the start counts (no exponent).
  EXPECT_DOUBLE_EQ(1.25, s->GetDoubleValue(TStringImpl("d4"), 9.0));
  EXPECT_DOUBLE_EQ(-0.5, s->GetDoubleValue(TStringImpl("d5"), 9.0));
  EXPECT_DOUBLE_EQ(9.0, s->GetDoubleValue(TStringImpl("none"), 9.0));
}

// Times on the fake clock: the read at 9.9 s restarts the wait, so nothing is written at 19.8 s,
// and the write has happened by 20.0 s, which is 10.1 s after that read.
TEST_F(SettingsServiceTest, TheFileIsWrittenTenSecondsAfterTheLastAccessAndReadAgainAfterwards) {
  const std::string path = folder + "timed.ini";
  WriteText(path, "[DEFAULT]\r\nK=1\r\n");
  ISettingsService* s = Make(path);
  ASSERT_NE(nullptr, s);
  TStringImpl k("k");
  EXPECT_EQ(1, s->GetIntValue(k, 0));
  EXPECT_EQ(1, s->SetIntValue(TStringImpl("n"), 2));
  // Someone else changes the file: the open period answers from memory.
  WriteText(path, "[DEFAULT]\r\nK=5\r\n");
  Pass(9900);
  // The other writer's K=5 is still there, as the pending change has not yet been written.
  EXPECT_EQ("[DEFAULT]\r\nK=5\r\n", ReadFile(path));
  EXPECT_EQ(1, s->GetIntValue(k, 0));  // restarts the ten seconds
  Pass(9900);
  EXPECT_EQ("[DEFAULT]\r\nK=5\r\n", ReadFile(path));
  Pass(200);
  // The memory copy (K=1, N=2) went to the file.
  EXPECT_EQ("[DEFAULT]\r\nK=1\r\nN=2\r\n", ReadFile(path));
  // The next access reads the file again.
  WriteText(path, "[DEFAULT]\r\nK=7\r\n");
  // The write also ended the open period, so this access loads the file anew and sees 7 instead of
  // the earlier 1.
  EXPECT_EQ(7, s->GetIntValue(k, 0));
  // Nothing changed since: the delayed close writes nothing.
  WriteText(path, "[DEFAULT]\r\nK=8\r\n");
  Pass(10100);
  EXPECT_EQ("[DEFAULT]\r\nK=8\r\n", ReadFile(path));
  // Reading 8 shows that the delayed close dropped the copy in memory even though it had nothing
  // to write.
  EXPECT_EQ(8, s->GetIntValue(k, 0));
}

TEST_F(SettingsServiceTest, DeletingTheServiceWritesItsChanges) {
  const std::string path = folder + "deleted.ini";
  ISettingsService* s = Make(path);
  ASSERT_NE(nullptr, s);
  EXPECT_EQ(1, s->SetStringValue(TStringImpl("a"), TStringImpl("b")));
  // Neither Close nor the timer has run, so the release itself has to write the pending change.
  Drop(s);
  EXPECT_EQ("[DEFAULT]\r\nA=b\r\n", ReadFile(path));
}

TEST_F(SettingsServiceTest, KeysAndValuesThatCouldNotBeReadBackAreRefused) {
  const std::string path = folder + "refused.ini";
  ISettingsService* s = Make(path);
  ASSERT_NE(nullptr, s);
  // Each key would change its meaning in the file: "A=B" with value v would read back as key A
  // with value "B=v", a line break would start a new line, and a line beginning with "[" would be
  // a section header.
  for (const char* key : {"A=B", "A\nB", "A\rB", "[A", "[A]"}) {
    EXPECT_EQ(0, s->SetStringValue(TStringImpl(key), TStringImpl("v"))) << key;
    EXPECT_EQ(0, s->SetIntValue(TStringImpl(key), 1)) << key;
  }
  // The first value shows the danger of line breaks: stored as it is, it would add a section OTHER
  // with a key of its own to the file.
  for (const char* value : {"x\r\n[OTHER]\r\nEVIL=1", "x\ny", "x\r"})
    EXPECT_EQ(0, s->SetStringValue(TStringImpl("k"), TStringImpl(value))) << value;
  // A section name with a line break leaves the current one.
  s->SetSection(TStringImpl("a\r\nb"));
  // Brackets are allowed behind the first character of a key, and "=" is allowed in a value. The
  // line "A[B]==[x]" is split at its first "=", which gives back "=[x]". That the key lands in
  // DEFAULT shows that the refused section name changed nothing.
  EXPECT_EQ(1, s->SetStringValue(TStringImpl("A[B]"), TStringImpl("=[x]")));
  s->Close();
  EXPECT_EQ("[DEFAULT]\r\nA[B]==[x]\r\n", ReadFile(path));
  EXPECT_GE(log().Count("Settings service: key refused"), 5);
  TStringImpl out;
  // Close ended the open period, so this reading comes from the file and not from memory.
  EXPECT_EQ("=[x]", Utf8(s->GetStringValue(TStringImpl("a[b]"), TStringImpl(""), out)));
}

// Keys and values at the blanks the file's lines lose when read: each is
// refused when stored, or comes back the same after a restart.
TEST_F(SettingsServiceTest, BlanksAtTheEndsOfKeysAndValuesReadBackOrAreRefused) {
  // Reading strips blanks at both ends of a line. A blank at the start of a key or at the end of a
  // value would be lost, so it is refused. A blank at the end of a key or at the start of a value
  // lies next to the "=" inside the line and survives: "TRAIL " is written as "TRAIL =v". An empty
  // key and an empty value are both accepted.
  struct Case {
    const char* key;
    const char* value;
    bool stored;
  } cases[] = {
      {"PLAIN", "v", true},         {" LEAD", "v", false},     {"\tLEAD", "v", false},
      {"TRAIL ", "v", true},        {"TRAIL\t", "v", true},    {" ", "v", false},
      {"", "v", true},              {"EMPTY", "", true},       {"SPACE", " ", false},
      {"LASTCOUNTRY", "\t", false}, {"END", "v ", false},      {"ENDTAB", "v\t", false},
      {"START", " v", true},        {"STARTTAB", "\tv", true}, {"INSIDE", "a \t b", true},
      {"EQUALS", "= ", false},      {"EQ", "=", true},
  };
  const std::string path = folder + "blanks.ini";
  ISettingsService* s = Make(path);
  ASSERT_NE(nullptr, s);
  for (const Case& c : cases)
    EXPECT_EQ(c.stored ? 1 : 0, s->SetStringValue(TStringImpl(c.key), TStringImpl(c.value))) << "[" << c.key << "]";
  // Releasing the service and making a new one over the same file leaves the file as the one
  // source for the readings below.
  Drop(s);
  s = Make(path);
  ASSERT_NE(nullptr, s);
  for (const Case& c : cases) {
    TStringImpl out;
    const std::string got = Utf8(s->GetStringValue(TStringImpl(c.key), TStringImpl("(none)"), out));
    EXPECT_EQ(c.stored ? std::string(c.value) : std::string("(none)"), got) << "[" << c.key << "]";
  }
  // Three keys start with a blank: " LEAD", "\tLEAD" and " ".
  EXPECT_GE(log().Count("Settings service: key with leading blanks refused"), 3);
  // Five values end in one: " ", "\t", "v ", "v\t" and "= ".
  EXPECT_GE(log().Count("ending in a blank refused"), 5);
}

TEST_F(SettingsServiceTest, AFailedWriteKeepsTheOldFileAndTheChangesForTheNextTry) {
  const std::string path = folder + "failing.ini";
  WriteText(path, "[DEFAULT]\r\nOLD=1\r\n");
  ISettingsService* s = Make(path);
  ASSERT_NE(nullptr, s);
  EXPECT_EQ(1, s->SetIntValue(TStringImpl("new"), 2));
  // The new text cannot be made: a folder stands where it would go.
  ASSERT_EQ(0, mkdir((path + ".tmp").c_str(), 0755));
  s->Close();
  EXPECT_EQ("[DEFAULT]\r\nOLD=1\r\n", ReadFile(path));
  EXPECT_EQ(1, log().Count("Cannot write settings file"));
  // The change is still in memory after the failed write. This access also starts a new ten-second
  // wait.
  EXPECT_EQ(2, s->GetIntValue(TStringImpl("new"), 0));
  rmdir((path + ".tmp").c_str());
  // The way is free again, so the timer's close writes the kept change together with the old key,
  // without another store.
  Pass(10100);
  EXPECT_EQ("[DEFAULT]\r\nNEW=2\r\nOLD=1\r\n", ReadFile(path));
}

TEST_F(SettingsServiceTest, AFileThatCannotBeOpenedKeepsChangesInMemoryUntilClose) {
  const std::string path = folder + "no/such/folder/x.ini";
  ISettingsService* s = Make(path);
  ASSERT_NE(nullptr, s);
  EXPECT_GE(log().Count("Cannot open settings file for reading!"), 1);
  EXPECT_EQ(3, s->GetIntValue(TStringImpl("k"), 3));
  EXPECT_EQ(1, s->SetIntValue(TStringImpl("k"), 4));
  EXPECT_EQ(4, s->GetIntValue(TStringImpl("k"), 3));
  s->Close();
  EXPECT_EQ(1, log().Count("Cannot open settings file for writing!"));
  // Unlike after the failed write above, the change is gone once Close has failed to open the
  // file, and the default 3 comes back.
  EXPECT_EQ(3, s->GetIntValue(TStringImpl("k"), 3));
  EXPECT_FALSE(Exists(path));
}

TEST_F(SettingsServiceTest, NamesLieInTheResourceFolderAndAreNeverPatterns) {
  // An absolute name is taken as it stands, even though its folder does not belong to the test.
  ISettingsService* abs = Make("/abs/x.ini");
  ASSERT_NE(nullptr, abs);
  TStringImpl got;
  abs->GetFilePath(got);
  EXPECT_EQ("/abs/x.ini", Utf8(got));

  ISettingsService* first = Make("plain.ini");
  ASSERT_NE(nullptr, first);
  first->GetFilePath(got);
  // Cuts the name off the reported path to learn the folder in use, which may be the phone's or
  // the card's. The files below are placed there.
  const std::string base = Utf8(got).substr(0, Utf8(got).size() - std::string("plain.ini").size());
  EXPECT_TRUE(base == phone || base == card) << Utf8(got);
  ASSERT_TRUE(Exists(base + "plain.ini"));

  // A name with wildcards is a name: another file matching it is not read.
  WriteText(base + "abc.ini", "[DEFAULT]\r\nK=other\r\n");
  ISettingsService* star = Make("a*.ini");
  ASSERT_NE(nullptr, star);
  star->GetFilePath(got);
  EXPECT_EQ(base + "a*.ini", Utf8(got));
  TStringImpl out;
  // As a pattern "a*.ini" would match abc.ini and give "other"; the default shows that this file
  // was not read.
  EXPECT_EQ("none", Utf8(star->GetStringValue(TStringImpl("k"), TStringImpl("none"), out)));
  star->SetIntValue(TStringImpl("k"), 1);
  star->Close();
  EXPECT_EQ("[DEFAULT]\r\nK=other\r\n", ReadFile(base + "abc.ini"));
  EXPECT_EQ("[DEFAULT]\r\nK=1\r\n", ReadFile(base + "a*.ini"));

  // No name: "default.ini" there.
  ISettingsService* none = nullptr;
  // Calls Produce directly, since Make passes a name in each case. The service is added to the
  // list by hand so that TearDown releases it.
  ASSERT_EQ(0, m->Produce(none, nullptr));
  made.push_back(none);
  none->GetFilePath(got);
  EXPECT_EQ(base + "default.ini", Utf8(got));
}

// The written file read by two readers no one here wrote.
class CrossRead : public SettingsServiceTest {
 protected:
  // Section, then key, then value. Being sorted maps, they compare equal whatever order a reader
  // lists its entries in.
  typedef std::map<std::string, std::map<std::string, std::string>> TIni;
  void WriteSample(const std::string& path) {
    ISettingsService* s = Make(path);
    ASSERT_NE(nullptr, s);
    s->SetSection(TStringImpl("audio"));
    s->SetIntValue(TStringImpl("volume"), 7);
    s->SetBoolValue(TStringImpl("mute"), false);
    s->SetSection(TStringImpl("map view"));
    s->SetDoubleValue(TStringImpl("tilt"), -12.25);
    s->SetStringValue(TStringImpl("scheme"), TStringImpl("Dusk \xE2\x80\x93 blue"));
    s->SetDefaultSection();
    s->SetStringValue(TStringImpl("empty"), TStringImpl(""));
    s->Close();
  }
  // Values as text, as they stand in the file: doubles carry six decimals, and names are in upper
  // case.
  const TIni expected = {
      {"AUDIO", {{"MUTE", "false"}, {"VOLUME", "7"}}},
      {"DEFAULT", {{"EMPTY", ""}}},
      {"MAP VIEW", {{"SCHEME", "Dusk \xE2\x80\x93 blue"}, {"TILT", "-12.250000"}}},
  };
};

TEST_F(CrossRead, PythonConfigParserReadsTheWrittenFile) {
  const std::string path = folder + "cross.ini";
  WriteSample(path);
  // Every section (DEFAULT is the parser's defaults section), "section|key|value" lines.
  const std::string script =
      "import configparser,sys\n"
      "p=configparser.RawConfigParser(delimiters=('=',),interpolation=None,strict=False)\n"
      "p.optionxform=str\n"
      "p.read(sys.argv[1],encoding='utf-8')\n"
      "for k,v in p.defaults().items(): print('DEFAULT|'+k+'|'+v)\n"
      "for s in p.sections():\n"
      "  for k in p.options(s):\n"
      "    if k not in p.defaults(): print(s+'|'+k+'|'+p.get(s,k))\n";
  WriteText(folder + "read.py", script);
  const std::string out = wayline_test::RunCommand("python3 '" + folder + "read.py' '" + path + "'");
  TIni got;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    // With no "|" at all, a is npos and a + 1 wraps to 0, so the second search fails too and the
    // check on b catches both cases. Further "|" characters stay in the value.
    const size_t a = line.find('|'), b = line.find('|', a + 1);
    ASSERT_NE(std::string::npos, b) << line;
    got[line.substr(0, a)][line.substr(a + 1, b - a - 1)] = line.substr(b + 1);
  }
  EXPECT_EQ(expected, got);
}

TEST_F(CrossRead, GLibKeyFileReadsTheWrittenFile) {
  const std::string path = folder + "cross.ini";
  WriteSample(path);
  GKeyFile* file = g_key_file_new();
  GError* error = nullptr;
  ASSERT_TRUE(g_key_file_load_from_file(file, path.c_str(), G_KEY_FILE_NONE, &error))
      << (error ? error->message : "");
  TIni got;
  gsize groups = 0;
  gchar** names = g_key_file_get_groups(file, &groups);
  for (gsize g = 0; g < groups; ++g) {
    gsize keys = 0;
    gchar** list = g_key_file_get_keys(file, names[g], &keys, nullptr);
    for (gsize k = 0; k < keys; ++k) {
      gchar* v = g_key_file_get_value(file, names[g], list[k], nullptr);
      // A null value becomes "?", which differs from the expected text, instead of crashing the
      // std::string.
      got[names[g]][list[k]] = v ? v : "?";
      g_free(v);
    }
    g_strfreev(list);
  }
  g_strfreev(names);
  g_key_file_free(file);
  EXPECT_EQ(expected, got);
  // Reads the number through GLib's own conversion as well. The exact comparison holds because
  // -12.25 has an exact binary form and "-12.250000" loses nothing. The key file above is already
  // freed, so the lambda loads its own.
  EXPECT_EQ(-12.25, [&] {
    GKeyFile* f = g_key_file_new();
    g_key_file_load_from_file(f, path.c_str(), G_KEY_FILE_NONE, nullptr);
    double d = g_key_file_get_double(f, "MAP VIEW", "TILT", nullptr);
    g_key_file_free(f);
    return d;
  }());
}

}  // namespace
}  // namespace apiimpl_test

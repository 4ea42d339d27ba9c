// Voice bundles: opening, the voice's language and joined prompt streams.
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "Platform/Periphery/EngineServices.h"
#include "Platform/Streams/PlatformRegistries.h"
#include "../Periphery/periphery_fixture.h"
#include "Sound/SoundBundle.h"
#include "support/content_language_services.h"

namespace periphery_test {
namespace {

using tq7Api::Sound::Bundle;
using tq7Api::Sound::BundleSection;
typedef tq7ApiImpl::CListImpl<tq7Api::ISoundSource, BundleSection> SourceList;

typedef std::vector<uint8> Bytes;

// The id list of a prompt.
class Sound : public tq7Api::Sound::IdList {
 public:
  // Ids are added in the given order with repeats kept, which the {0, 0} case relies on.
  explicit Sound(std::initializer_list<uint16> list) {
    for (uint16 id : list) Add(id);
  }
  explicit Sound(const std::vector<uint16>& list) {
    for (uint16 id : list) Add(id);
  }
};

using wayline_test::ContentLanguageServices;

// Writes real bundle files into a folder of its own and answers the language lookup from content,
// which records the keys it is asked for.
class SoundBundles : public PeripheryTest {
 protected:
  void SetUp() override {
    PeripheryTest::SetUp();
    ASSERT_EQ(1, tq7PRegistries::Init());
    // mkdtemp writes the final name into this array, so it cannot be a pointer to a literal.
    char dir[] = "/tmp/wl_voice_XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(dir));
    folder = std::string(dir) + "/";
    TQ7SetEngineServices(&content);
  }
  void TearDown() override {
    // content is a member of this fixture, so the global pointer to it is cleared before the
    // fixture goes away.
    TQ7SetEngineServices(nullptr);
    std::error_code ec;
    // The overload with an error code does not throw on a failed removal, so the shutdown calls
    // below still run.
    std::filesystem::remove_all(folder, ec);
    tq7PRegistries::Shutdown();
    PeripheryTest::TearDown();
  }
  // The content names its section, for example "<TQ7AN_01 sound>", so a joined stream shows which
  // sections were taken and in what order.
  static Bytes Data(const std::string& name) {
    std::string s = "<" + name + " sound>";
    return Bytes(s.begin(), s.end());
  }
  // A voice bundle of the named sections (data: Data(name)) written by the
  // file tests' bundle writer, with the data-file header in front.
  std::string Write(const std::vector<std::string>& sections, uint32 type = 4, uint32 id = 7,
                    int64 sizeDelta = 0, bool magic = true) {
    // The script gets the output path, then one name=path argument per section. The paths are not
    // quoted, so they must hold no spaces.
    std::string cmd = "/usr/bin/python3 " MAKE_BUNDLE_PY " " + folder + "voice.bd";
    for (auto& s : sections) {
      std::string path = folder + s + ".data";
      const Bytes d = Data(s);
      std::ofstream(path, std::ios::binary) << std::string(d.begin(), d.end());
      cmd += " " + s + "=" + path;
    }
    cmd += " >/dev/null";
    // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and do not
    // compile in a function that returns a string.
    EXPECT_EQ(0, system(cmd.c_str()));
    // Opening for both reading and writing keeps the existing content; the header then replaces
    // the first 27 bytes and is not inserted before them.
    std::fstream f(folder + "voice.bd", std::ios::in | std::ios::out | std::ios::binary);
    f.seekg(0, std::ios::end);
    const int64 size = int64(f.tellg());
    uint8 head[27] = {'T', 'Q', '7'};
    if (!magic) head[0] = 'X';
    // Stores v in n bytes, lowest byte first: 0x20000 at offset 11 becomes 00 00 02 00.
    auto put = [&](int at, uint64 v, int n) {
      for (int i = 0; i < n; ++i) head[at + i] = uint8(v >> (8 * i));
    };
    put(3, type, 4);
    put(7, id, 4);
    put(11, 0x20000, 4);  // the size flag is the reader's, not the file's
    put(15, 0x1234, 2);
    // The stored size must equal the file size exactly; a sizeDelta of 1 or -1 makes a file that
    // Open refuses.
    put(19, uint64(size + sizeDelta), 8);
    f.seekp(0);
    f.write(reinterpret_cast<const char*>(head), sizeof head);
    return folder + "voice.bd";
  }
  int32 Open(Bundle& b, const std::string& path) {
    std::u16string w = W(path);
    return b.Open(w.c_str());
  }
  // Reads the single source to its end and expects it at position 0, so call it once per filled
  // list.
  static Bytes Joined(SourceList& list) {
    EXPECT_EQ(1u, list.GetCount());
    tq7Api::ISoundSource* s = list.GetAt(0);
    if (!s) return {};
    EXPECT_EQ(tq7Api::ISound::eMimeMp3, s->GetMimeType());
    EXPECT_GE(s->GetSize(), 0);
    // The lower bound keeps a negative error code from turning into a huge size_t, since the
    // failed check above does not stop the function.
    Bytes b(size_t(std::max(0, s->GetSize())));
    EXPECT_EQ(0, s->GetPosition());
    if (!b.empty()) {
      EXPECT_EQ(int32(b.size()), s->Read(b.data(), int32(b.size())));
    }
    return b;
  }
  static Bytes Cat(std::initializer_list<std::string> names) {
    Bytes out;
    for (auto& n : names) {
      Bytes d = Data(n);
      out.insert(out.end(), d.begin(), d.end());
    }
    return out;
  }

  ContentLanguageServices content;
  std::string folder;
};

TEST_F(SoundBundles, OpenLearnsTheLanguageOfTheContentItem) {
  Bundle b(0);
  // Types 4 and 5 are the accepted ones; their neighbours 3 and 6 are refused in the next test.
  for (uint32 type : {4u, 5u}) {
    content.asked.clear();
    EXPECT_EQ(0, Open(b, Write({"TQ7AN_01"}, type, 0x80000007u)));
    // The key holds the type in the upper 32 bits and the id in the lower: 0x0000000480000007 for
    // type 4. The id has its top bit set to show that it is not sign-extended over the type.
    EXPECT_EQ((std::vector<uint64>{(uint64(type) << 32) | 0x80000007u}), content.asked);
    EXPECT_TRUE(b.GetLanguage() == TLanguageCode("deu-AUT")) << type;
    // Without this, two codes that both failed to parse would compare equal above.
    EXPECT_NE(0u, b.GetLanguage().language);
  }
  // No item: still open, the language cleared.
  content.available = false;
  EXPECT_EQ(0, Open(b, Write({"TQ7AN_01"})));
  // The same Bundle held deu-AUT before, so 0 shows that a reopen does not keep the old language.
  EXPECT_EQ(0u, b.GetLanguage().language);
  EXPECT_EQ(0u, b.GetLanguage().region);
  SourceList list;
  Sound s({0});
  EXPECT_EQ(0, b.FillSourceList(list, s));
  EXPECT_EQ(Data("TQ7AN_01"), Joined(list));
}

TEST_F(SoundBundles, FilesThatAreNoVoiceBundlesAreRefused) {
  Bundle b(0);
  // -11 stands for a file that is missing or is no bundle at all; -15 below is for a bundle whose
  // data header does not fit.
  EXPECT_EQ(-11, Open(b, folder + "missing.bd"));
  std::ofstream(folder + "text.bd") << "not a bundle at all, just some text that is long enough to hold a header";
  EXPECT_EQ(-11, Open(b, folder + "text.bd"));
  EXPECT_EQ(-15, Open(b, Write({"TQ7AN_01"}, 4, 7, 0, false)));
  EXPECT_EQ(-15, Open(b, Write({"TQ7AN_01"}, 4, 7, +1)));
  EXPECT_EQ(-15, Open(b, Write({"TQ7AN_01"}, 4, 7, -1)));
  EXPECT_EQ(-15, Open(b, Write({"TQ7AN_01"}, 3)));
  EXPECT_EQ(-15, Open(b, Write({"TQ7AN_01"}, 6)));
  // The header is checked before the lookup, so no refused file reaches the content service.
  EXPECT_TRUE(content.asked.empty());
  EXPECT_EQ(0u, b.GetLanguage().language);
  // Prepared before the failing heap is installed, so that only Open meets the failure.
  const std::u16string path = W(Write({"TQ7AN_01"}));
  FailingHeap::Install(1);
  EXPECT_EQ(-14, b.Open(path.c_str()));
  FailingHeap::Remove();
}

TEST_F(SoundBundles, IdListsBecomeOneJoinedStream) {
  Bundle b(0);
  ASSERT_EQ(0, Open(b, Write({"TQ7AN_01", "TQ7LANE_08", "TQ7LANE_11", "TQ7UN_04_ALT_3", "TQ7SLOGAN"})));
  SourceList list;
  struct Case {
    std::vector<uint16> ids;
    Bytes want;
  };
  // Ids 114 and 65535 lie past the last table id, 113, and id 1 names a section this bundle lacks,
  // which leaves 113 and 84. A list whose ids all miss still gives one source, with no bytes.
  const std::vector<Case> cases = {
      {{0, 0}, Cat({"TQ7AN_01", "TQ7AN_01"})},
      // 56 and 59 name the sections of 52 and 55.
      {{52, 56, 55, 59}, Cat({"TQ7LANE_08", "TQ7LANE_08", "TQ7LANE_11", "TQ7LANE_11"})},
      // Out of the table or missing from the bundle: skipped.
      {{114, 113, 1, 65535, 84}, Cat({"TQ7UN_04_ALT_3", "TQ7SLOGAN"})},
      {{1, 2}, {}},
  };
  for (auto& c : cases) {
    Sound s(c.ids);
    EXPECT_EQ(0, b.FillSourceList(list, s));
    EXPECT_EQ(c.want, Joined(list));
  }
  // The list was cleared first; the source outlives the bundle.
  Sound s({84});
  EXPECT_EQ(0, b.FillSourceList(list, s));
  EXPECT_EQ(1u, list.GetCount());
  b.Open(u"/nonexistent");
  EXPECT_EQ(Data("TQ7SLOGAN"), Joined(list));

  Sound none({});
  // An empty id list is an error, unlike a list whose ids match nothing, which returns 0.
  EXPECT_EQ(-15, b.FillSourceList(list, none));
  EXPECT_EQ(1u, list.GetCount());  // untouched
  Bundle speech(1);
  // -4 and not -15 for the empty list: the bundle's kind is checked before the ids.
  EXPECT_EQ(-4, speech.FillSourceList(list, none));
  EXPECT_EQ(-4, speech.FillSourceList(list, s));
  EXPECT_EQ(1u, list.GetCount());
}

TEST_F(SoundBundles, NoMemoryGivesOutOfMemoryAndLeavesNothing) {
  Bundle b(0);
  ASSERT_EQ(0, Open(b, Write({"TQ7AN_01"})));
  Sound s({0});
  const uint32 before = Usage();
  bool outOfMemory = false;
  // Each round sets a different skip count, so the failure strikes at another point of
  // FillSourceList.
  for (int skip = 0; skip < 12; ++skip) {
    {
      // Lives in an inner block so that its memory is back before usage is compared at the end of
      // the round.
      SourceList list;
      FailingHeap::Install(1);
      FailingHeap::Skip() = skip;
      const int32 r = b.FillSourceList(list, s);
      FailingHeap::Remove();
      if (r == 0) {
        // A section that could not be read is left out, as a missing one.
        const Bytes got = Joined(list);
        EXPECT_TRUE(got.empty() || got == Data("TQ7AN_01")) << skip;
      } else {
        EXPECT_EQ(-14, r) << skip;
        EXPECT_EQ(0u, list.GetCount()) << skip;
        outOfMemory = true;
      }
    }
    EXPECT_EQ(before, Usage()) << skip;
  }
  // Guards the test itself: if no round ran out of memory, the checks above would have proved
  // nothing.
  EXPECT_TRUE(outOfMemory);
}

TEST(SoundNames, TableHasItsGroupsInIdOrder) {
  // Derived checks: group sizes and the repeated lane ids, not a copy.
  std::map<std::string, int> groups;
  for (uint32 id = 0; id < tq7Api::Sound::kSectionNames; ++id) {
    std::string n = tq7Api::Sound::SectionName(id);
    // The group is the name up to its first underscore, so TQ7UN_04_ALT_3 counts for TQ7UN.
    // TQ7SLOGAN has none, and substr then takes the whole name. The expected counts add up to 114,
    // the ids 0 to 113.
    groups[n.substr(0, n.find('_'))]++;
  }
  EXPECT_EQ((std::map<std::string, int>{{"TQ7AN", 21}, {"TQ7CON", 16}, {"TQ7EX", 8}, {"TQ7LANE", 15},
                                        {"TQ7MAN", 6}, {"TQ7NUM", 18}, {"TQ7SLOGAN", 1}, {"TQ7TU", 15},
                                        {"TQ7UN", 14}}),
            groups);
  for (uint32 id = 56; id < 60; ++id)
    EXPECT_STREQ(tq7Api::Sound::SectionName(id - 4), tq7Api::Sound::SectionName(id));
  EXPECT_EQ(nullptr, tq7Api::Sound::SectionName(114));
}

}  // namespace
}  // namespace periphery_test

// The resource updater of the started product against the loopback
// static-content server: the index read line by line, files fetched when
// missing or different (their digests from md5sum), checked and moved into
// place, unsafe names and failed or wrong transfers kept out, listeners told
// once, and the minute and daily schedule on the engine timer.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "Engine/ApiImpl/ResourceUpdater.h"
#include "Engine/ApiImpl/CommonSettings.h"
#include "product_root.h"
#include "support/fake_clock.h"
#include "support/online_server.h"
#include "support/resource_update_journal.h"
#include "support/services_list_reply.h"

namespace apiimpl_test {
namespace {

using tq7Api::CServicesManager;
using wayline_test::FakeClock;
using wayline_test::OnlineServer;

// Runs the md5sum tool, so the expected digests do not depend on the engine, and keeps the first
// 32 characters of its output line, the hexadecimal digest. A command that prints nothing gives an
// empty string.
std::string Md5sum(const std::string& path) {
  const std::string cmd = "md5sum '" + path + "'";
  FILE* p = popen(cmd.c_str(), "r");
  char line[256] = {};
  if (!p || !fgets(line, sizeof line, p)) line[0] = 0;
  if (p) pclose(p);
  return std::string(line).substr(0, 32);
}

bool Exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

// A file that cannot be opened reads as "<missing>", which keeps it apart from an existing empty
// file, read as "".
std::string Read(const std::string& path) {
  std::string out;
  FILE* f = fopen(path.c_str(), "rb");
  char buffer[4096];
  size_t n;
  while (f && (n = fread(buffer, 1, sizeof buffer, f)) > 0) out.append(buffer, n);
  if (f) fclose(f);
  return f ? out : "<missing>";
}

using Journal = wayline_test::ResourceUpdateJournal;

class ResourceUpdaterTest : public wayline_test::ProductHost {
 protected:
  void SetUp() override {
    ProductHost::SetUp();
    ASSERT_NE(0, online.Port());
    ASSERT_TRUE(FillProductRoot(phone));
    ASSERT_TRUE(FillProductRoot(card));
    // Has to come before the start: the start already makes the resource updater, and its index
    // address is expected to begin with this server's base.
    CServicesManager::SetStaticContentBase(online.Base().c_str());
    ASSERT_EQ(0, StartProduct());
    m = Manager();
    ASSERT_NE(nullptr, m);
    res = card + "Data/Res/";
  }
  void TearDown() override {
    ProductHost::TearDown();
    // The base is set through a static function and so outlasts the fixture; cleared here, it does
    // not carry over into the next test's start.
    CServicesManager::SetStaticContentBase(nullptr);
  }
  // Writes a file of the test (its folder made) and answers its digest.
  std::string Local(const std::string& path, const std::string& bytes) {
    wayline_test::MakeFile(path);
    wayline_test::WriteFile(path, std::vector<uint8_t>(bytes.begin(), bytes.end()));
    return Md5sum(path);
  }
  // All digests go through the same scratch file, so a later call replaces the bytes of an earlier
  // one and just the returned digest may be kept.
  std::string Digest(const std::string& bytes) { return Local(root + "/scratch", bytes); }
  // Writes the entry in the shape ParseLine accepts, name before md5 and both with a value.
  // Backslashes in the name stay as they are, and nothing is escaped.
  static std::string Line(const std::string& name, const std::string& md5) {
    return "  <file name=\"" + name + "\" md5=\"" + md5 + "\"/>\n";
  }
  // Lets the device connect through the scripted services directory.
  void Connect() {
    const std::string list = wayline_test::Record(1, online.Base() + "/");
    ASSERT_TRUE(online.Script("/services_list", "[" + OnlineServer::Reply(200, list) + "]"));
    // The reply is scripted before the address is set and connecting is allowed, so the first
    // attempt already finds an answer. A failed ASSERT here leaves just this helper, which is why
    // the caller wraps it in ASSERT_NO_FATAL_FAILURE.
    m->GetEngine()->GetCommonSettings().SetServicesDirectory(online.Base().c_str());
    m->GetCommonSettings()->SetAllowConnection(true);
    ASSERT_TRUE(TickUntil([&] { return m->GetEngine()->GetCommonSettings().IsConnected(); }));
  }
  size_t Requests(const std::string& prefix) {
    size_t n = 0;
    for (const wayline_test::ServerRequest& r : online.Requests()) n += r.path.compare(0, prefix.size(), prefix) == 0;
    return n;
  }
  // Also true when there is no file updater yet, so a wait has to check the expected count along
  // with it.
  bool Idle(CServicesManager::CResourceUpdater* u) {
    for (uint32 i = 0; i < u->GetFileUpdaterCount(); ++i)
      if (u->GetFileUpdater(i)->IsRunning()) return false;
    return true;
  }

  OnlineServer online;
  tq7Api::CServicesManager* m = nullptr;
  std::string res;
};

TEST(ResourceIndexLines, WhichLinesDescribeFiles) {
  struct Case {
    const char* line;
    bool file;
    const char* name;
  } cases[] = {
      {"<file name=\"a.dat\" md5=\"0123\"/>", true, "a.dat"},
      {"  <file name=\"Sub\\icons.dat\" md5=\"ff\" />\r", true, "Sub\\icons.dat"},
      {"<file name=\"a.dat\" md5=\"\"/>", false, ""},
      {"<file name=\"a.dat\" md5/>", false, ""},
      {"<file md5=\"0123\" name=\"a.dat\"/>", false, ""},
      {"<item name=\"a.dat\" md5=\"0123\"/>", false, ""},
      {"<?xml version=\"1.0\"?>", false, ""},
  };
  for (const Case& c : cases) {
    std::string name, digest;
    std::string line = c.line;
    // ParseLine is given the line without its carriage return, as it would be for an index with
    // CRLF line ends; the second case has one.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    EXPECT_EQ(c.file, CServicesManager::CResourceUpdater::ParseLine(line, name, digest)) << c.line;
    if (c.file) {
      EXPECT_EQ(c.name, name);
    }
  }
  // A name is refused when one of its parts between backslashes is empty, "." or "..": a leading,
  // trailing or doubled backslash makes an empty part. Dots inside a longer part, as in "..a", are
  // allowed.
  for (const char* bad : {"..\\..\\x", "a\\..\\b", ".", "a\\\\b", "\\a", "a\\"})
    EXPECT_FALSE(CServicesManager::CResourceUpdater::IsSafeName(bad)) << bad;
  for (const char* good : {"a.dat", "Sub\\icons.dat", "..a", "a..\\b"})
    EXPECT_TRUE(CServicesManager::CResourceUpdater::IsSafeName(good)) << good;
}

TEST_F(ResourceUpdaterTest, ChangedFilesAreFetchedCheckedAndMoved) {
  CServicesManager::CResourceUpdater* u = CServicesManager::GetResourceUpdater(false);
  ASSERT_NE(nullptr, u) << "made by the start";
  EXPECT_EQ(u, CServicesManager::GetResourceUpdater(true)) << "never made twice";
  const std::string prefix = online.Base() + "/static_content/resources/resources.xml?";
  ASSERT_EQ(0u, u->GetIndexAddress().compare(0, prefix.size(), prefix)) << u->GetIndexAddress();
  Journal journal;
  CServicesManager::AddResourceUpdateListener(&journal);
  // The second registration of the same listener must add no second call: the told paths further
  // down hold each moved file once.
  CServicesManager::AddResourceUpdateListener(&journal);

  const std::string same = Local(res + "same.dat", "unchanged");
  Local(res + "old.dat", "old bytes");
  Local(res + "kept.dat", "kept bytes");
  Local(res + "wrong.dat", "wrong's old bytes");
  Local(res + "same.dat.tmp", "left by a download cut short");
  const std::string fresh = Digest("new bytes"), icons = Digest("icons"), outside = Digest("outside");
  std::string index = "<?xml version=\"1.0\"?>\n<resources>\n";
  // Seven entries, four downloads: same.dat is up to date, the name with ".." is refused and
  // old.dat is listed twice, which leaves old.dat, Sub\icons.dat, kept.dat and wrong.dat.
  index += Line("same.dat", same) + Line("old.dat", fresh) + Line("Sub\\icons.dat", icons) +
           Line("..\\..\\x", outside) + Line("kept.dat", Digest("kept's new bytes")) +
           Line("wrong.dat", Digest("what the index promises")) + Line("old.dat", fresh);
  // Neither line parses, one for its md5 without a value and the other for its swapped attributes,
  // so four.dat and moved.dat must not appear among the requests.
  index += "  <file name=\"four.dat\" md5/>\n  <file md5=\"" + fresh + "\" name=\"moved.dat\"/>\n</resources>\n";
  const std::string dir = "/static_content/resources/";
  ASSERT_TRUE(online.Script(dir + "resources.xml", "[" + OnlineServer::Reply(200, index) + "]"));
  ASSERT_TRUE(online.Script(dir + "old.dat", "[" + OnlineServer::Reply(200, "new bytes") + "]"));
  ASSERT_TRUE(online.Script(dir + "Sub/icons.dat", "[" + OnlineServer::Reply(200, "icons") + "]"));
  ASSERT_TRUE(online.Script(dir + "kept.dat", "[" + OnlineServer::Reply(404, "not here") + "]"));
  ASSERT_TRUE(online.Script(dir + "wrong.dat", "[" + OnlineServer::Reply(200, "other bytes") + "]"));

  // The start's check found the device offline and asked for nothing; the
  // next try follows a minute later.
  ASSERT_NO_FATAL_FAILURE(Connect());
  EXPECT_EQ(0u, Requests("/static_content/"));
  FakeClock::Advance(60000);
  ASSERT_TRUE(TickUntil([&] { return Requests("/static_content/resources/resources.xml") == 1; }));
  ASSERT_TRUE(TickUntil([&] { return u->GetFileUpdaterCount() == 4 && Idle(u); }))
      << "old.dat once, Sub\\icons.dat, kept.dat, wrong.dat: " << u->GetFileUpdaterCount();

  EXPECT_EQ("new bytes", Read(res + "old.dat"));
  EXPECT_EQ("icons", Read(res + "Sub/icons.dat"));
  EXPECT_EQ("unchanged", Read(res + "same.dat"));
  EXPECT_FALSE(Exists(res + "same.dat.tmp")) << "the check removes what a cut download left";
  EXPECT_EQ("kept bytes", Read(res + "kept.dat")) << "a 404 page replaces nothing";
  EXPECT_EQ("wrong's old bytes", Read(res + "wrong.dat")) << "bytes of another digest replace nothing";
  for (const char* f : {"old.dat.tmp", "kept.dat.tmp", "wrong.dat.tmp", "Sub/icons.dat.tmp"})
    EXPECT_FALSE(Exists(res + f)) << f;
  // From card/Data/Res/ the name ..\..\x would lead to card/x; the folder between is looked at as
  // well.
  EXPECT_FALSE(Exists(card + "x")) << "nothing outside the resource folder";
  EXPECT_FALSE(Exists(card + "Data/x"));
  EXPECT_EQ(1, log().Count("unsafe resource name ..\\..\\x skipped"));
  // The query is cut off and the paths are sorted, so the comparison does not depend on the order
  // of the downloads; the capital S sorts before the small letters.
  std::vector<std::string> asked;
  for (const wayline_test::ServerRequest& r : online.Requests())
    if (r.path.compare(0, dir.size(), dir) == 0) asked.push_back(r.path.substr(0, r.path.find('?')));
  std::sort(asked.begin(), asked.end());
  EXPECT_EQ((std::vector<std::string>{dir + "Sub/icons.dat", dir + "kept.dat", dir + "old.dat", dir + "resources.xml",
                                      dir + "wrong.dat"}),
            asked);
  // Just the two files moved into place are reported; the 404 and the wrong digest tell the
  // listener nothing.
  std::vector<std::string> told = journal.paths;
  std::sort(told.begin(), told.end());
  EXPECT_EQ((std::vector<std::string>{res + "Sub/icons.dat", res + "old.dat"}), told) << "each listener once";

  // The daily check: the files still out of date get further updaters.
  online.Script(dir + "kept.dat", "[" + OnlineServer::Reply(200, "kept's new bytes") + "]");
  FakeClock::Advance(86400000);
  ASSERT_TRUE(TickUntil([&] { return Requests("/static_content/resources/resources.xml") == 2; }));
  // Finished updaters stay counted: the four of the first check plus new ones for kept.dat and
  // wrong.dat make six, while old.dat and Sub\icons.dat now match their digests.
  ASSERT_TRUE(TickUntil([&] { return u->GetFileUpdaterCount() == 6 && Idle(u); })) << u->GetFileUpdaterCount();
  EXPECT_EQ("kept's new bytes", Read(res + "kept.dat"));
  EXPECT_EQ(3u, journal.paths.size());
  // The journal is a local, so it is taken off the list before it goes out of scope.
  CServicesManager::RemoveResourceUpdateListener(&journal);
}

}  // namespace
}  // namespace apiimpl_test

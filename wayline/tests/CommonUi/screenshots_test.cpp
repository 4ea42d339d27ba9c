// Queued map screenshots on the engine started through the common UI: the
// request file holds the requests without a listener (read back by python's
// configparser), a new helper after a restart takes them in, and a damaged
// file asks for nothing it cannot render.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <unistd.h>
#include <string>
#include <vector>

#include "Engine/TQ7CommonUi/TQ7MapScreenshotsHelper.h"
#include "support/common_ui_host.h"
#include "support/thumbnail_recorder.h"

namespace {

using ThumbnailListener = wayline_test::ThumbnailRecorder;

using RecordingThumbnails = wayline_test::ThumbnailRecorder;

// Runs python on the request file; its printed line.
std::string Python(const std::string& file, const std::string& code) {
  // The process id keeps parallel test runs from overwriting each other's script.
  const std::string script = testing::TempDir() + "request_file_check_" + std::to_string(getpid()) + ".py";
  // Option names are lowered by configparser unless optionxform is replaced, and the checks are to
  // see the keys as written. The stream is a temporary that closes at the end of this statement,
  // so the script is complete on disk before python starts.
  std::ofstream(script) << "import configparser, sys\n"
                        << "c = configparser.ConfigParser(default_section='DEFAULT')\n"
                        << "c.optionxform = str\n"
                        << "c.read(sys.argv[1])\n"
                        << code << "\n";
  const std::string cmd = "python3 '" + script + "' '" + file + "'";
  // Only standard output is read. If python cannot be started or the code raises an error, the
  // result lacks the expected line and the caller's comparison fails.
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return "";
  std::string out;
  char buf[256];
  while (fgets(buf, sizeof buf, p)) out += buf;
  pclose(p);
  std::remove(script.c_str());
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

// Runs the helper against the map service of a started engine. Each test makes its own helpers,
// and what passes from one helper to the next goes through the request file.
class ScreenshotsTest : public wayline_test::CommonUiHost {
 protected:
  void SetUp() override {
    CommonUiHost::SetUp();
    ASSERT_EQ(0, StartCommonUi());
    ASSERT_NE(nullptr, init->GetMapService());
  }
  // Has to match the helper's own path to the letter, which the first test checks; otherwise the
  // prepared files would never be read.
  std::string RequestFile() { return DataRoot() + "Data/Recent/ScreeshotReq.dat"; }
  // A helper takes requests only once it has both a map service and a surface. The address of a
  // plain int serves as the surface.
  void MakeReady(CTQ7MapScreenshotsHelper& h) { h.SetMapService(init->GetMapService(), &surface); }

  int surface = 0;  // the surface the helper waits for (known: not null)
};

TEST_F(ScreenshotsTest, TheFileHoldsTheRequestsWithoutListenerAndComesBackAfterARestart) {
  ThumbnailListener listener;
  {
    // Lives in an inner block so that it is gone before the restarted helper is made, leaving the
    // file as the only link between them.
    CTQ7MapScreenshotsHelper helper;
    // Not ready: no map service or no surface.
    EXPECT_EQ(-15, helper.AddRequest(42.5, 1.52, "/tmp/a.png", 64, 64, false, nullptr));
    // The map service alone is not enough: a null surface is refused with the same code.
    helper.SetMapService(init->GetMapService(), nullptr);
    EXPECT_EQ(-15, helper.AddRequest(42.5, 1.52, "/tmp/a.png", 64, 64, false, nullptr));
    // Refused requests must not stay behind in the queue.
    EXPECT_TRUE(helper.GetRequests().empty());
    MakeReady(helper);
    ASSERT_EQ(0, helper.AddRequest(42.5063, 1.5218, "/sdcard/thumbs/andorra.png", 320, 240, true, nullptr));
    // Placed between two requests without a listener, so that the file shows whether its sections
    // are numbered without a gap: the third request has to become REQ_1.
    ASSERT_EQ(0, helper.AddRequest(42.55, 1.6, "/sdcard/thumbs/listened.png", 100, 100, false, &listener));
    ASSERT_EQ(0, helper.AddRequest(42.46, 1.49, "/sdcard/thumbs/south.png", 200, 150, false, nullptr));
    EXPECT_EQ(3u, helper.GetRequests().size());
    EXPECT_FALSE(helper.GetTimer().IsActive()) << "not running: the timer is left alone";
    EXPECT_EQ(RequestFile(), std::string(tq7PAString(helper.GetRequestFilePath()).GetString()));

    // configparser: the count, the sections and their keys.
    EXPECT_EQ("2 ['REQ_0', 'REQ_1']",
              Python(RequestFile(), "print(c['DEFAULT']['REQ_COUNT'], [s for s in c.sections()])"));
    // The coordinates are compared as numbers, so the way they are written in the file is left
    // open.
    EXPECT_EQ("/sdcard/thumbs/andorra.png 320 240 42.5063 1.5218",
              Python(RequestFile(), "s = c['REQ_0']\n"
                                    "print(s['FILE_PATH'], s['WIDTH'], s['HEIGHT'], float(s['LATITUDE']), "
                                    "float(s['LONGITUDE']))"));
    EXPECT_EQ("/sdcard/thumbs/south.png 200 150", Python(RequestFile(), "s = c['REQ_1']\n"
                                                                         "print(s['FILE_PATH'], s['WIDTH'], "
                                                                         "s['HEIGHT'])"));
    // Fewer requests: the file has no sections of the gone ones left.
    helper.GetRequests().erase(helper.GetRequests().begin());
    ASSERT_EQ(0, helper.SaveRequests());
    EXPECT_EQ("1 ['REQ_0'] /sdcard/thumbs/south.png",
              Python(RequestFile(), "print(c['DEFAULT']['REQ_COUNT'], c.sections(), c['REQ_0']['FILE_PATH'])"));
    // Put back at the front, so the reloaded order can be told from the order in which the
    // requests were last added.
    helper.GetRequests().insert(helper.GetRequests().begin(), CTQ7MapScreenshotsHelper::ScreenshotReq());
    helper.GetRequests()[0].latitude = 42.5063;
    helper.GetRequests()[0].longitude = 1.5218;
    helper.GetRequests()[0].path = "/sdcard/thumbs/andorra.png";
    helper.GetRequests()[0].width = 320;
    helper.GetRequests()[0].height = 240;
    helper.GetRequests()[0].showPosition = true;
    ASSERT_EQ(0, helper.SaveRequests());
  }
  // The restart: a new helper reads them back, without listener, in order.
  CTQ7MapScreenshotsHelper restarted;
  // Readiness comes first here as well, before the stored requests are loaded.
  MakeReady(restarted);
  ASSERT_EQ(0, restarted.LoadRequests());
  // Three were queued at the save, but a listener is a pointer into the old process state and
  // cannot come back from a file, so that request is missing.
  ASSERT_EQ(2u, restarted.GetRequests().size());
  const auto& a = restarted.GetRequests()[0];
  EXPECT_EQ("/sdcard/thumbs/andorra.png", a.path);
  EXPECT_DOUBLE_EQ(42.5063, a.latitude);
  EXPECT_DOUBLE_EQ(1.5218, a.longitude);
  EXPECT_EQ(320, a.width);
  EXPECT_EQ(240, a.height);
  EXPECT_TRUE(a.showPosition);
  EXPECT_EQ(nullptr, a.listener);
  // A reloaded request starts from the beginning again, whatever became of it before the restart.
  EXPECT_EQ(0, a.state);
  EXPECT_EQ("/sdcard/thumbs/south.png", restarted.GetRequests()[1].path);
  EXPECT_FALSE(restarted.GetRequests()[1].showPosition);
  // Loading starts the timer itself, so the stored requests are worked off without a new one
  // having to arrive.
  EXPECT_TRUE(restarted.GetTimer().IsActive());
  EXPECT_EQ(2000u, restarted.GetTimer().GetInterval());
}

TEST_F(ScreenshotsTest, ARunningHelperIsTickedSoonAfterARequest) {
  CTQ7MapScreenshotsHelper helper;
  MakeReady(helper);
  // Running with nothing queued: no timer until a request comes.
  helper.ProcessRequests();
  EXPECT_TRUE(helper.IsRunning());
  EXPECT_FALSE(helper.GetTimer().IsActive());
  RecordingThumbnails told;
  const std::string path = testing::TempDir() + "soon_" + std::to_string(getpid()) + ".png";
  ASSERT_EQ(0, helper.AddRequest(42.5, 1.5, path.c_str(), 50, 50, false, &told));
  ASSERT_TRUE(helper.GetTimer().IsActive());
  // The shortest delay instead of the 2000 used after loading.
  EXPECT_EQ(1u, helper.GetTimer().GetInterval());
  // Drives the engine until the listener has heard of the request. The checks after it would be
  // pointless if that never happened, hence the ASSERT.
  ASSERT_TRUE(TickFor([&] { return !told.paths.empty(); }));
  // Comparing the whole list also shows that the listener was told exactly once.
  EXPECT_EQ(std::vector<std::string>{path}, told.paths) << "the request was worked off and its listener told";
  EXPECT_TRUE(helper.GetRequests().empty());
  EXPECT_FALSE(helper.GetTimer().IsActive()) << "one shot";
  std::remove(path.c_str());
}

TEST_F(ScreenshotsTest, DamagedOrEmptyFilesAskForNothingHuge) {
  const std::string file = RequestFile();
  // No helper has saved anything yet in this test, so the folder may still be absent when the file
  // is written.
  std::system(("mkdir -p '" + DataRoot() + "Data/Recent'").c_str());
  // The count limits what is read: at 0, or without one, a valid section is ignored. An entry with
  // an unusable size is passed over and reading goes on, as /ok.png comes after three of them; its
  // width of 4096 is still accepted. A missing section ends the reading, so REQ_2 behind the gap
  // is not taken and a count of two billion costs nothing.
  const struct {
    const char* what;
    std::string text;
    std::string loaded;  // the paths taken in
  } cases[] = {
      {"count 0", "[DEFAULT]\nREQ_COUNT=0\n[REQ_0]\nFILE_PATH=/a.png\nWIDTH=10\nHEIGHT=10\n", ""},
      {"no count", "[REQ_0]\nFILE_PATH=/a.png\nWIDTH=10\nHEIGHT=10\n", ""},
      {"huge, zero and negative sizes skipped",
       "[DEFAULT]\nREQ_COUNT=5\n"
       "[REQ_0]\nFILE_PATH=/huge.png\nWIDTH=100000\nHEIGHT=100000\n"
       "[REQ_1]\nFILE_PATH=/flat.png\nWIDTH=0\nHEIGHT=5\n"
       "[REQ_2]\nFILE_PATH=/neg.png\nWIDTH=-4\nHEIGHT=20\n"
       "[REQ_3]\nFILE_PATH=/ok.png\nWIDTH=4096\nHEIGHT=1\n"
       "[REQ_4]\nWIDTH=30\nHEIGHT=30\n",
       "/ok.png "},
      {"a count far past the sections ends at the first missing one",
       "[DEFAULT]\nREQ_COUNT=2000000000\n[REQ_0]\nFILE_PATH=/one.png\nWIDTH=8\nHEIGHT=8\n"
       "[REQ_2]\nFILE_PATH=/after-gap.png\nWIDTH=8\nHEIGHT=8\n",
       "/one.png "},
  };
  for (const auto& c : cases) {
    wayline_test::WriteFileText(file, c.text);
    // A new helper for every case, so that no request from the one before is counted.
    CTQ7MapScreenshotsHelper helper;
    MakeReady(helper);
    // Bad contents are not an error: the load reports success and takes in what it can use.
    ASSERT_EQ(0, helper.LoadRequests()) << c.what;
    std::string loaded;
    // A space follows each path, which is why the expected strings end in one.
    for (const auto& r : helper.GetRequests()) loaded += r.path + " ";
    EXPECT_EQ(c.loaded, loaded) << c.what;
    // The timer is started even when nothing was taken in.
    EXPECT_TRUE(helper.GetTimer().IsActive()) << c.what;
    EXPECT_EQ(2000u, helper.GetTimer().GetInterval()) << c.what;
  }
}

}  // namespace

// The icon database's image-file loader: pictures that fit are stored as
// their files, larger ones scaled into 256 x 256 and encoded again. Inputs
// are made with ImageMagick; the stored bytes are checked with its identify.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Engine/Navigation/IconImageLoader.h"
#include "imaging_fixture.h"

namespace {

const char kConvert[] = "/usr/bin/convert-im6.q16";
const char kIdentify[] = "/usr/bin/identify-im6.q16";

// Output arrives in pieces of at most 255 characters, so a longer line is joined from several
// fgets calls. If the pipe cannot be opened the result is empty, and the caller's comparison then
// fails.
std::string Output(const std::string& command) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return out;
  char buffer[256];
  while (fgets(buffer, sizeof buffer, p)) out += buffer;
  pclose(p);
  return out;
}

std::vector<char> ReadAll(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::vector<char>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

class IconImageLoaderTest : public imaging_test::ImagingTest {
 protected:
  void SetUp() override {
    imaging_test::ImagingTest::SetUp();
    // mkdtemp overwrites the six X characters in place, so the template has to be a writable array
    // and not a string literal.
    char tmpl[] = "/tmp/wayline_iconsXXXXXX";
    ASSERT_NE(nullptr, mkdtemp(tmpl));
    dir = tmpl;
  }
  void TearDown() override {
    std::system(("rm -rf " + dir).c_str());
    imaging_test::ImagingTest::TearDown();
  }
  // A picture of w x h made by ImageMagick; format "PNG24", "PNG32", "JPG" or "BMP3".
  std::string Make(int w, int h, const std::string& format, const std::string& ext) {
    // Size and format are both in the name, so the 512 x 512 PNG24 and PNG32 inputs do not
    // overwrite each other.
    const std::string path = dir + "/in_" + std::to_string(w) + "x" + std::to_string(h) + format + "." + ext;
    // noise keeps the picture from compressing away
    const std::string cmd = std::string(kConvert) + " -size " + std::to_string(w) + "x" + std::to_string(h) +
                            " xc:gray +noise Random " + (format == "PNG32" ? "-alpha set -channel A +noise Random +channel " : "") +
                            format + ":" + path;
    // An ASSERT would not compile here, because it needs a function returning void.
    EXPECT_EQ(0, std::system(cmd.c_str())) << cmd;
    return path;
  }
  // Width, height and format of stored bytes, as identify reads them.
  std::string Identify(CIconImageLoader& loader) {
    const std::string path = dir + "/stored";
    // Every case writes the same path; truncation keeps the tail of a longer earlier picture out
    // of a shorter one.
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(loader.GetData().GetData()), std::streamsize(loader.GetLength()));
    // Closing flushes the stream; identify runs as another process and would otherwise see an
    // incomplete file.
    f.close();
    // Error output joins the result, so a complaint by identify shows up in the failed comparison.
    std::string out = Output(std::string(kIdentify) + " -format '%w %h %m' " + path + " 2>&1");
    return out;
  }
  std::string dir;
};

// The longer side becomes 256 and the other is scaled and cut down: 257 x 100 gives 100 * 256 /
// 257 = 99.6, so 99. A side does not drop below 1: 600 x 1 would give 0.43 and is expected as 1.
TEST_F(IconImageLoaderTest, FittedSizes) {
  struct Case {
    int w, h, tw, th;
  } cases[] = {{257, 100, 256, 99}, {100, 600, 42, 256}, {300, 300, 256, 256}, {200, 400, 128, 256},
               {256, 256, 256, 256}, {600, 1, 256, 1},   {5000, 2, 256, 1},   {1, 9000, 1, 256}};
  for (const Case& c : cases) {
    int32 w = 0, h = 0;
    CIconImageLoader::FitSize(c.w, c.h, w, h);
    EXPECT_EQ(c.tw, w) << c.w << "x" << c.h;
    EXPECT_EQ(c.th, h) << c.w << "x" << c.h;
  }
}

TEST_F(IconImageLoaderTest, StoredPictures) {
  struct Case {
    int w, h;
    const char* format;
    const char* ext;
    uint32 keep;
    const char* want;  // identify's view of the stored bytes
    uint32 kind;
    // True where the stored bytes must equal the input file. With keep set to 1 this holds even
    // for a 512 x 512 picture.
    bool fileBytes;
  } cases[] = {
      {256, 256, "PNG24", "png", 0, "256 256 PNG", 2, true},
      {256, 256, "JPG", "jpg", 0, "256 256 JPEG", 1, true},
      {200, 100, "BMP3", "bmp", 0, "200 100 BMP3", 0, true},
      {257, 100, "PNG24", "png", 0, "256 99 JPEG", 1, false},
      {100, 600, "JPG", "jpg", 0, "42 256 JPEG", 1, false},
      {512, 512, "PNG32", "png", 0, "256 256 PNG", 2, false},
      {512, 512, "PNG24", "png", 1, "512 512 PNG", 2, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " " + c.format);
    const std::string path = Make(c.w, c.h, c.format, c.ext);
    // Declared before the loader that gets its address, so it is destroyed after it.
    tq7POffscreen target;
    CIconImageLoader loader(&target);
    const std::u16string wide(path.begin(), path.end());
    ASSERT_EQ(1, loader.Load(wide.c_str(), c.keep));
    EXPECT_EQ(c.kind, loader.GetKind());
    EXPECT_EQ(c.want, Identify(loader));
    // A reader of the stored data starts at the stream position, so loading has to leave it at 0.
    EXPECT_EQ(0u, loader.GetData().GetPosition());
    if (c.fileBytes) {
      const std::vector<char> file = ReadAll(path);
      // The sizes must agree before memcmp, which reads file.size() bytes from both sides.
      ASSERT_EQ(file.size(), loader.GetLength());
      EXPECT_EQ(0, std::memcmp(file.data(), loader.GetData().GetData(), file.size()));
    }
    loader.Release();
  }
}

TEST_F(IconImageLoaderTest, UnreadableFiles) {
  tq7POffscreen target;
  CIconImageLoader loader(&target);
  const std::string text = dir + "/notes.txt";
  // The temporary stream closes at the end of this statement, so the text is on disk before the
  // load.
  std::ofstream(text) << "not a picture";
  const std::u16string wide(text.begin(), text.end());
  EXPECT_EQ(0, loader.Load(wide.c_str(), 0));
  EXPECT_EQ(0, loader.Load(u"/nonexistent/icon.png", 0));
  loader.Release();
}

}  // namespace

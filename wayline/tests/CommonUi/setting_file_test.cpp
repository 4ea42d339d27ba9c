// The common UI's settings by id in "Settings.ini", through the settings
// service of the started product: the file's bytes after writes of each
// type, the defaults of missing keys, the ids refused, and a restart of the
// service reading the same values.
#include <SettingsService.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "ApiImpl/product_root.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiSettingFile.h"

namespace {

using tq7Api::ISettingsService;

using wayline_test::FileBytes;

class SettingFileTest : public apiimpl_test::StartedProduct {
 protected:
  void SetUp() override {
    StartedProduct::SetUp();
    if (HasFatalFailure()) return;
    path = root + "/settings/Settings.ini";
    mkdir((root + "/settings").c_str(), 0755);
    file = Open();
    ASSERT_NE(nullptr, file);
  }
  void TearDown() override {
    if (file) m->Release(file);
    StartedProduct::TearDown();
  }
  ISettingsService* Open() {
    tq7ApiImpl::TStringImpl name(path.c_str());
    ISettingsService* s = nullptr;
    EXPECT_EQ(0, m->Produce(s, &name));
    return s;
  }
  std::string path;
  ISettingsService* file = nullptr;
};

TEST_F(SettingFileTest, ValuesAreWrittenUnderTheirKeysInTheDefaultSection) {
  using namespace tq7CommonUi;
  // Another section current beforehand does not matter.
  file->SetSection(tq7ApiImpl::TStringImpl("other"));
  EXPECT_TRUE(WriteInt(*file, 46, 7));
  EXPECT_TRUE(WriteBool(*file, 1, true));
  EXPECT_TRUE(WriteBool(*file, 3, false));
  EXPECT_TRUE(WriteDouble(*file, 75, 1.5));
  EXPECT_TRUE(WriteString(*file, 81, "Dusk\r\nNightColors=0"));
  EXPECT_TRUE(WriteList(*file, 96, {"Andorra la Vella", "Encamp"}));
  SaveFile(*file);
  EXPECT_EQ(
      "[DEFAULT]\r\nCOLORSCHEME=Dusk  NightColors=0\r\nMUTE=true\r\nNAVLAYOUTSCALEFACTOR=1.500000\r\n"
      "RECENTSEARCH=Andorra la Vella<TQ7>Encamp<TQ7>\r\nSHOWSCALE=false\r\nVOLUME=7\r\n",
      FileBytes(path));

  // A new service over the same file reads them; missing keys give the defaults.
  m->Release(file);
  file = Open();
  ASSERT_NE(nullptr, file);
  int32 i = 0;
  bool b = false;
  double d = 0;
  std::string s;
  std::vector<std::string> list;
  EXPECT_TRUE(ReadInt(*file, 46, i));
  EXPECT_EQ(7, i);
  EXPECT_TRUE(ReadInt(*file, 47, i));
  EXPECT_EQ(3, i);  // BacklightOn's default
  EXPECT_TRUE(ReadBool(*file, 1, b));
  EXPECT_TRUE(b);
  EXPECT_TRUE(ReadDouble(*file, 75, d));
  EXPECT_DOUBLE_EQ(1.5, d);
  EXPECT_TRUE(ReadDouble(*file, 72, d));
  EXPECT_DOUBLE_EQ(1.2, d);  // CameraHeight's default
  EXPECT_TRUE(ReadString(*file, 82, s));
  EXPECT_EQ("Automatic_TTS", s);
  EXPECT_TRUE(ReadList(*file, 96, list));
  EXPECT_EQ((std::vector<std::string>{"Andorra la Vella", "Encamp"}), list);
  EXPECT_TRUE(ReadList(*file, 97, list));
  EXPECT_TRUE(list.empty());
}

TEST_F(SettingFileTest, IdsOutsideTheirGroupsAreRefusedAndWriteNothing) {
  using namespace tq7CommonUi;
  bool b = false;
  int32 i = 0;
  double d = 0;
  std::string s;
  std::vector<std::string> list;
  EXPECT_FALSE(ReadBool(*file, 0, b));
  EXPECT_FALSE(ReadBool(*file, 44, b));
  EXPECT_FALSE(ReadBool(*file, 46, b));
  EXPECT_FALSE(WriteBool(*file, 0, true));
  EXPECT_FALSE(WriteInt(*file, 57, 1));
  EXPECT_FALSE(WriteInt(*file, 3, 1));
  EXPECT_FALSE(ReadDouble(*file, 68, d));
  EXPECT_FALSE(WriteString(*file, 91, "x"));
  EXPECT_FALSE(ReadString(*file, 46, s));
  EXPECT_FALSE(WriteList(*file, 99, {"a"}));
  EXPECT_FALSE(ReadList(*file, 99, list));
  EXPECT_FALSE(ReadInt(*file, 57, i));  // kept by the store, not in the file
  SaveFile(*file);
  EXPECT_EQ("", FileBytes(path));
}

}  // namespace

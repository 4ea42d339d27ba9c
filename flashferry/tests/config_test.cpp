// Options, the configuration file and the loading of images and agent pieces.
#include "chip.h"
#include "firmware.h"
#include "images.h"
#include "serial.h"
#include "test_support.h"

#include <gtest/gtest.h>

namespace flashferry {
namespace {

class Config : public ::testing::Test {
 protected:
  std::string write_cfg(const std::string& text, const std::string& name = "modem.cfg") {
    const std::string path = scratch.path(name);
    sim::write_file(path, std::vector<uint8_t>(text.begin(), text.end()));
    return path;
  }
  int parse(const std::string& text) {
    cfg = FirmwareConfig{};
    ems = ExternalMemorySetting{};
    return ParseConfigFile(write_cfg(text), &cfg, &ems);
  }

  test::Scratch scratch;
  FirmwareConfig cfg;
  ExternalMemorySetting ems;
};

const std::string kRegions =
    "boot_region:\n"
    "  rom:\n"
    "    - file: BL0.bin\n"
    "    - file: BL1.bin   # second loader\r\n"
    "control_block_region:\n"
    "    - file: CBR.bin\n"
    "main_region:\n"
    "    - file: ROM.bin\n";

TEST_F(Config, RegionsAndTheirFiles) {
  ASSERT_EQ(parse(kRegions + "external_memory:\n  parameters_version: v2\n"), 0);
  const std::string base = scratch.dir() + "/";
  EXPECT_EQ(cfg.boot_region, (std::vector<std::string>{base + "BL0.bin", base + "BL1.bin   "}));
  EXPECT_EQ(cfg.cbr_region, std::vector<std::string>{base + "CBR.bin"});
  EXPECT_EQ(cfg.main_region, std::vector<std::string>{base + "ROM.bin"});
  EXPECT_EQ(ems.valid, 1u);
  EXPECT_EQ(ems.cfgVer, 3u);
  EXPECT_EQ(ems.ram.ver, 6u);
  EXPECT_EQ(ems.flashInfo.ver, 1u);
  EXPECT_EQ(release_cfg_images_name(&cfg), 0);
  EXPECT_TRUE(cfg.boot_region.empty());
}

TEST_F(Config, FailuresOfTheFile) {
  struct Case {
    const char* name;
    std::string text;
    int code;
  };
  std::string many_files = "boot_region:\n";
  for (int i = 0; i < 17; ++i) many_files += "    - file: f" + std::to_string(i) + "\n";
  many_files += "control_block_region:\nmain_region:\nexternal_memory:\n  parameters_version: v1\n";
  std::string many_entries = kRegions + "  parameters_version: v1\n";
  for (int i = 0; i < 9; ++i) many_entries += "    - flash_info:\n";
  const Case cases[] = {
      {"no control block region",
       "boot_region:\nmain_region:\nexternal_memory:\n  parameters_version: v1\n", 4073},
      {"no boot region", "control_block_region:\nmain_region:\n  parameters_version: v1\n", 4073},
      {"no external memory section", kRegions, 4073},
      {"unknown version", kRegions + "  parameters_version: v9\n", 4073},
      {"header only in a comment", "# boot_region:\n" + kRegions.substr(13) +
                                       "  parameters_version: v1\n", 4073},
      {"17 files in one region", many_files, 4073},
      {"9 flash entries", many_entries, 4073},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(parse(c.text), c.code);
  }
  EXPECT_EQ(ParseConfigFile(scratch.path("missing.cfg"), &cfg, &ems), 4058);
  EXPECT_EQ(ParseConfigFile("", &cfg, &ems), 1002);
  EXPECT_EQ(ParseConfigFile("/" + std::string(300, 'a'), &cfg, &ems), 4058);
  EXPECT_TRUE(scratch.log_has("ERROR : GetBaseDirectory(), Wired path string length"));
}

TEST_F(Config, RegionRunningToTheEndOfTheFile) {
  ASSERT_EQ(parse("external_memory:\n  parameters_version: v1\nboot_region:\ncontrol_block_region:\n"
                  "main_region:\n    - file: LAST.bin\n"),
            0);
  EXPECT_EQ(cfg.main_region.size(), 1u);
}

TEST_F(Config, ParameterVersions) {
  struct Case {
    const char* text;
    uint32_t cfg_ver, ram_ver;
  };
  const Case cases[] = {{"v1", 2, 5}, {"v2", 3, 6}, {"v3.1", 5, 6}, {"v3", 4, 7}, {"v3.2", 4, 7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ASSERT_EQ(parse(kRegions + "  parameters_version: " + c.text + "\n"), 0);
    EXPECT_EQ(ems.cfgVer, c.cfg_ver);
    EXPECT_EQ(ems.ram.ver, c.ram_ver);
  }
}

TEST_F(Config, EmiRegistersFollowTheVersionLayout) {
  const std::string entry =
      "    - flash_info:\n"
      "        flash_type: NAND SF\n"
      "        id_length: 3\n"
      "        flash_id: [0xEF,0x40, 0x18 ,0x99]\n"
      "        memory_type: DDR2_166\n"
      "        EMI_CONI: 0x0000A0A0  # comment 0xFFFF\n"
      "        EMI_ODLA: 0x000000AA\n"
      "        EMI_ODLH: 0x000000BB\n"
      "        EMI_IOCL: 0x12345678\n";
  // Layout 5: ODLA at word 8, no ODLH, IOCL at word 21.
  ASSERT_EQ(parse(kRegions + "  parameters_version: v1\n  PMIC: QP4100\n" + entry), 0);
  EXPECT_EQ(ems.pmic, 1u);
  EXPECT_EQ(ems.flashInfo.flashType, 3u);  // SF is tested first
  EXPECT_EQ(ems.flashInfo.number, 1u);
  EXPECT_EQ(ems.ram.number, 1u);
  EXPECT_EQ(ems.flashInfo.entries[0].idNumber, 3u);
  EXPECT_EQ(ems.flashInfo.entries[0].id[0], 0xEF);
  EXPECT_EQ(ems.flashInfo.entries[0].id[1], 0x40);
  EXPECT_EQ(ems.flashInfo.entries[0].id[2], 0x18);
  EXPECT_EQ(ems.flashInfo.entries[0].id[3], 0x00);
  const DramSetting& d5 = ems.ram.entries[0];
  EXPECT_EQ(d5.words[0], 5u);
  EXPECT_EQ(d5.words[1], 0xA0A0u);
  EXPECT_EQ(d5.words[8], 0xAAu);
  EXPECT_EQ(d5.words[21], 0x12345678u);
  for (size_t i : {2, 3, 11, 20}) EXPECT_EQ(d5.words[i], 0u) << i;

  // Layout 6: no ODLA, ODLH at word 11, IOCL at word 24.
  ASSERT_EQ(parse(kRegions + "  parameters_version: v2\n  PMIC: QP4300\n" + entry), 0);
  EXPECT_EQ(ems.pmic, 3u);
  const DramSetting& d6 = ems.ram.entries[0];
  EXPECT_EQ(d6.words[1], 0xA0A0u);
  EXPECT_EQ(d6.words[8], 0u);
  EXPECT_EQ(d6.words[11], 0xBBu);
  EXPECT_EQ(d6.words[24], 0x12345678u);

  // Version 3.1: EMI lines and the entry's type are ignored.
  ASSERT_EQ(parse(kRegions + "  parameters_version: v3.1\n" + entry), 0);
  EXPECT_EQ(ems.ram.ramType, 5u);
  for (uint32_t w : ems.ram.entries[0].words) EXPECT_EQ(w, 0u);
}

TEST_F(Config, MemoryTypes) {
  struct Case {
    const char* type;
    uint32_t global, entry;
  };
  const Case cases[] = {{"DDR_166", 3, 3}, {"DDR_200", 4, 4},   {"DDR2_166", 5, 5},
                        {"DDR2_200", 6, 6}, {"PSRAM", 0x10000, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    ASSERT_EQ(parse(kRegions + "  parameters_version: v2\n    - flash_info:\n        memory_type: " +
                    c.type + "\n"),
              0);
    EXPECT_EQ(ems.ram.ramType, c.global);
    EXPECT_EQ(ems.ram.entries[0].words[0], c.entry);
  }
  // Keys before the first entry are not taken.
  ASSERT_EQ(parse(kRegions + "  parameters_version: v2\n  memory_type: DDR_166\n"), 0);
  EXPECT_EQ(ems.ram.ramType, 0u);
}

TEST(Arguments, DefaultsAndFailures) {
  test::Scratch scratch;
  auto parse = [](std::vector<std::string> args, std::string* cfg, std::string* da, int* port) {
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    return ParseArguments(static_cast<int>(args.size()), argv.data(), cfg, da, port);
  };
  std::string cfg, da;
  int port = -1;
  ASSERT_EQ(parse({"flashferry"}, &cfg, &da, &port), 0);
  EXPECT_EQ(cfg, "/system/etc/firmware/EXT_MODEM_BB.cfg");
  EXPECT_EQ(da, "/system/etc/firmware/downloader_da_3100/");
  EXPECT_EQ(port, 0);
  ASSERT_EQ(parse({"flashferry", "-c", "12", "-i", "/x/y.cfg", "-a", "/da"}, &cfg, &da, &port), 0);
  EXPECT_EQ(cfg, "/x/y.cfg");
  EXPECT_EQ(da, "/da");
  EXPECT_EQ(port, 12);
  EXPECT_EQ(parse({"flashferry", "-z"}, &cfg, &da, &port), 1);
  EXPECT_TRUE(scratch.log_has("Invalid argument flag. flag = (z)"));
  EXPECT_EQ(parse({"flashferry", "-i", "/" + std::string(256, 'c')}, &cfg, &da, &port), 2);
  EXPECT_EQ(parse({"flashferry", "-a", std::string(256, 'd')}, &cfg, &da, &port), 0);

  char path[64];
  com_device_path(0, path, sizeof(path));
  EXPECT_STREQ(path, "/dev/ttyACM0");
}

TEST(BaseDirectory, UpToTheLastSeparator) {
  EXPECT_EQ(GetBaseDirectory("/a/b/c.cfg"), "/a/b/");
  EXPECT_EQ(GetBaseDirectory("dir\\c.cfg"), "dir\\");
  EXPECT_EQ(GetBaseDirectory("c.cfg"), "");
}

class Images : public ::testing::Test {
 protected:
  std::string image(const std::string& name, const std::vector<uint8_t>& data) {
    const std::string p = scratch.path(name);
    sim::write_file(p, data);
    return p;
  }
  test::Scratch scratch;
};

TEST_F(Images, LoadingRegionImages) {
  sim::ImageSpec layout;
  layout.file_type = 1280;
  layout.load_address = 0x12345678;
  layout.size = 1000;
  const std::string good = image("good.bin", sim::make_image(layout));
  std::vector<uint8_t> bad = sim::make_image(layout);
  bad[2] = 'X';
  const std::string no_magic = image("bad.bin", bad);
  const std::string shorter = image("short.bin", std::vector<uint8_t>(bad.begin(), bad.begin() + 55));

  ImageSet set;
  ASSERT_EQ(load_SW_images(&set, {good}), 0);
  ASSERT_EQ(set.size(), 1u);
  EXPECT_TRUE(set[0].present);
  EXPECT_EQ(set[0].length, 1000u);
  EXPECT_EQ(set[0].file_type, 1280u);
  EXPECT_EQ(set[0].load_address, 0x12345678u);
  EXPECT_EQ(set[0].file_type_name, "BOOT_CERT");
  EXPECT_TRUE(scratch.log_has(
      "load_image_info(): File Type = [BOOT_CERT], load address = 0x12345678 , format = RAW"));
  release_image_set(&set);
  EXPECT_TRUE(set.empty());

  EXPECT_EQ(load_SW_images(&set, {}), 0);
  EXPECT_EQ(load_SW_images(&set, {good, no_magic}), 1);
  EXPECT_EQ(load_SW_images(&set, {shorter}), 1);
  EXPECT_EQ(load_SW_images(&set, {scratch.path("none.bin")}), 5008);
  EXPECT_EQ(load_SW_images(&set, {""}), 1002);
  EXPECT_EQ(load_SW_images(&set, std::vector<std::string>(17, good)), 1);
  EXPECT_EQ(load_SW_images(&set, std::vector<std::string>(16, good)), 0);
}

TEST_F(Images, AgentPieces) {
  RomImage r;
  EXPECT_EQ(load_DA(&r, "", 0x70008000), 1002);
  EXPECT_FALSE(r.present);
  EXPECT_EQ(r.load_address, 0x70008000u);
  EXPECT_EQ(load_DA(&r, scratch.path("none"), 1), 5008);
  EXPECT_FALSE(r.present);
  const std::vector<uint8_t> data = sim::pattern_bytes(777, 5);
  ASSERT_EQ(load_DA(&r, image("EPP", data), 0x70008000), 0);
  EXPECT_TRUE(r.present);
  EXPECT_EQ(r.data, data);
  EXPECT_EQ(r.length, 777u);
  EXPECT_EQ(r.load_address, 0x70008000u);
  release_image(&r);
  EXPECT_FALSE(r.present);
}

TEST(FileTypes, Names) {
  EXPECT_STREQ(gfh_file_type_name(0), "GFH_FILE_NONE");
  EXPECT_STREQ(gfh_file_type_name(256), "PRIMARY_KAPRA");
  EXPECT_STREQ(gfh_file_type_name(1281), "BOOT_CERT_DUMMY_BIN");
  EXPECT_STREQ(gfh_file_type_name(12), "UNKNOW");
}

TEST(BlockWalk, StopsAtBlocksThatCannotBeWalked) {
  sim::ImageSpec layout;
  layout.bl_info = true;
  layout.cbr_info = true;
  RomImage img;
  img.data = sim::make_image(layout);
  EXPECT_EQ(find_image_block(img, 1, 12), std::optional<size_t>(56));
  EXPECT_EQ(find_image_block(img, 0x20E, 16), std::optional<size_t>(72));
  EXPECT_EQ(find_image_block(img, 0x20E, 16, 2), std::nullopt);  // beyond the block limit

  RomImage zero = img;
  zero.data[4] = zero.data[5] = 0;  // size 0 would never advance
  EXPECT_EQ(find_image_block(zero, 1, 12), std::nullopt);
  RomImage past = img;
  past.data[4] = 0xFF;
  past.data[5] = 0xFF;  // runs past the end
  EXPECT_EQ(find_image_block(past, 1, 12), std::nullopt);
  RomImage cut = img;
  cut.data.resize(60);  // the info block does not fit
  EXPECT_EQ(find_image_block(cut, 1, 12), std::nullopt);
}

}  // namespace
}  // namespace flashferry

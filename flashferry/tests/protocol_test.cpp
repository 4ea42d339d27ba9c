// The download protocol against the simulated modem on a virtual clock: each
// test case runs in its own process (progress and result are process-wide).
#include "agent.h"
#include "bootrom.h"
#include "chip.h"
#include "firmware.h"
#include "links.h"
#include "modem_sim.h"
#include "report.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

namespace flashferry {
namespace {

using sim::FirmwareSetSpec;
using sim::SimConfig;
using test::be16;
using test::be32;
using test::progress_values;
using test::sum16;

class Download : public ::testing::Test {
 protected:
  // Runs the whole program in-process against a simulator with `cfg`.
  int run(const FirmwareSetSpec& layout, const SimConfig& cfg, std::vector<std::string> extra = {}) {
    set = sim::write_firmware_set(scratch.path("fw"), layout);
    std::vector<std::string> args = {"flashferry", "-i", set.cfg_path, "-a", set.da_dir};
    args.insert(args.end(), extra.begin(), extra.end());
    return run_args(args, cfg);
  }

  int run_args(std::vector<std::string> args, const SimConfig& cfg) {
    modem = std::make_unique<sim::ModemSim>(cfg);
    wire.start(*modem);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const int r = flashferry_main(static_cast<int>(args.size()), argv.data());
    wire.stop();
    rec = modem->record();
    return r;
  }

  std::vector<uint8_t> file(const std::string& name) const {
    return sim::read_file(set.dir + "/" + name);
  }

  test::Scratch scratch;
  sim::FirmwareSet set;
  sim::VirtualWire wire;
  std::unique_ptr<sim::ModemSim> modem;
  sim::SimRecord rec;
};

SimConfig fresh_modem() {
  SimConfig cfg;
  cfg.cbr_exists = false;  // a region is created from the firmware's values
  return cfg;
}

TEST_F(Download, WholeRunWritesEveryPieceAndEndsAt100) {
  const FirmwareSetSpec layout = sim::standard_set();
  ASSERT_EQ(run(layout, fresh_modem(), {"-c", "3"}), 0);

  EXPECT_EQ(wire.opened_paths, std::vector<std::string>{"/dev/ttyACM3"});
  EXPECT_EQ(scratch.progress_history(),
            progress_values({1, 2, 3, 5, 10, 15, 20, 22, 25, 28, 30, 32, 35, 38, 40, 44, 48, 50,
                             60, 70, 80, 91, 93, 95, 98, 100}));

  // Both agent stages, byte for byte, and the start of the first one.
  ASSERT_EQ(rec.da_stages.size(), 2u);
  EXPECT_EQ(rec.da_stages[0], sim::read_file(set.da_dir + "/INT_SYSRAM"));
  EXPECT_EQ(rec.da_stages[1], sim::read_file(set.da_dir + "/EXT_RAM"));
  EXPECT_EQ(rec.da_load_addresses, (std::vector<uint32_t>{0x70007000, 0x10020000}));
  EXPECT_EQ(rec.jump_address, 0x70007000u);

  // Watchdog off, power key latched, remap for a serial flash (XIP) twice.
  ASSERT_FALSE(rec.writes16.empty());
  EXPECT_EQ(rec.writes16.front(), std::make_pair(chip::kWatchdogModeReg, chip::kWatchdogOff));
  EXPECT_EQ(rec.writes16.back(), std::make_pair(chip::kRtcCommitReg, uint16_t{1}));
  const std::vector<std::pair<uint32_t, uint32_t>> remaps = {{chip::kRemapReg, 0x102},
                                                             {chip::kRemapReg, 0x102}};
  EXPECT_EQ(rec.writes32, remaps);

  // Synchronisation bytes and the flash table up to the detected record.
  EXPECT_EQ(rec.sync_config,
            (std::vector<uint8_t>{0xA5, 0x05, 0xFE, 0x00, 0x08, 0x00, 0x70, 0x07, 0xFF, 0xFF, 0x02}));
  ASSERT_EQ(rec.nor_records.size(), 1u);
  const std::vector<uint8_t> nor = sim::read_file(set.da_dir + "/NOR_FLASH_TABLE");
  EXPECT_EQ(rec.nor_records[0], std::vector<uint8_t>(nor.begin(), nor.begin() + 36));

  // Boot loaders: whole files in blocks of 4096/4096/1808 and 300.
  ASSERT_EQ(rec.boot_loaders.size(), 2u);
  EXPECT_EQ(rec.boot_loaders[0], file("BOOTLOADER_0.bin"));
  EXPECT_EQ(rec.boot_loaders[1], file("BOOTLOADER_1.bin"));
  EXPECT_EQ(rec.bl_block_sizes, (std::vector<uint32_t>{4096, 4096, 1808, 300}));
  EXPECT_EQ(rec.bl_packet_size, 4096u);

  // Profiles: 39 bytes each.
  ASSERT_EQ(rec.bl_profiles.size(), 2u * 39u);
  const std::vector<uint8_t> p0(rec.bl_profiles.begin(), rec.bl_profiles.begin() + 39);
  const std::vector<uint8_t> p1(rec.bl_profiles.begin() + 39, rec.bl_profiles.end());
  EXPECT_EQ(p0[0], chip::ACK);
  EXPECT_EQ(p0[1], chip::kFlashDevSerialNor);
  EXPECT_EQ(be16(p0, 2), 1);                   // BL_TYPE
  EXPECT_EQ(be32(p0, 4), 0u);                  // begin
  EXPECT_EQ(be32(p0, 8), 0x00010000u);         // boundary: load + maximum size
  EXPECT_EQ(be32(p0, 12), 0xA1u);              // boot-loader-info attribute
  EXPECT_EQ(be32(p0, 16), 0x00010000u);        // maximum size
  EXPECT_EQ(be32(p0, 21), 0x200u);             // content offset
  EXPECT_EQ(be32(p0, 29), 10000u);             // size
  EXPECT_EQ(be32(p0, 35), 0x11u);              // file-info attribute
  EXPECT_EQ(be32(p1, 8), 0x00010000u + 300u);  // no maximum size: load + length
  EXPECT_EQ(be32(p1, 16), 0xFFFFFFFFu);

  // Control block region created from the PRIMARY_KAPRA block.
  EXPECT_EQ(rec.cbr_create,
            (std::vector<uint32_t>{0x40000, 0, 0x8000, 0x8000, 16, 0, 2}));

  // Memory blocks: begin masked to 27 bits.
  ASSERT_EQ(rec.mem_blocks.size(), 2u);
  EXPECT_EQ(rec.mem_blocks[0].begin, 0x00020000u);
  EXPECT_EQ(rec.mem_blocks[0].end, 0x00020000u + 9000u - 1u);
  EXPECT_EQ(rec.mem_blocks[0].type, 256u);
  EXPECT_EQ(rec.mem_blocks[1].begin, 0x00F00000u);
  EXPECT_EQ(rec.mem_blocks[1].type, 1280u);

  // Images reassembled from the packets; only the non-certificate one verified.
  ASSERT_EQ(rec.images.size(), 2u);
  EXPECT_EQ(rec.images[0], file("ROM_0.bin"));
  EXPECT_EQ(rec.images[1], file("BOOT_CERT.bin"));
  EXPECT_EQ(rec.write_packet_length, 4096u);
  EXPECT_EQ(rec.checksums, std::vector<uint16_t>{sum16(file("ROM_0.bin"))});
  EXPECT_EQ(rec.retransmissions, 0u);
  EXPECT_TRUE(scratch.log_has("E/Quaylift: write data OK"));
}

TEST_F(Download, AgentStageGoesOutInBootRomBlocks) {
  // 1025 bytes: one full block and one of a single byte, whose checksum word
  // has that byte low and 0 high.
  FirmwareSetSpec layout = sim::standard_set();
  layout.da1_size = 1025;
  ASSERT_EQ(run(layout, fresh_modem()), 0);
  ASSERT_EQ(rec.da_stages.size(), 2u);
  EXPECT_EQ(rec.da_stages[0], sim::read_file(set.da_dir + "/INT_SYSRAM"));
  const std::vector<size_t> blocks = {1024, 1};
  EXPECT_NE(std::search(wire.write_sizes.begin(), wire.write_sizes.end(), blocks.begin(),
                        blocks.end()),
            wire.write_sizes.end());
}

TEST_F(Download, ProgressFollowsTheShareOfImageBytes) {
  FirmwareSetSpec layout = sim::standard_set();
  layout.boot.clear();
  layout.main[0].size = 8192;
  layout.main[1].size = 8192;
  ASSERT_EQ(run(layout, fresh_modem()), 0);
  EXPECT_EQ(scratch.progress_history(),
            progress_values({1, 2, 3, 5, 10, 15, 20, 22, 25, 28, 30, 32, 35, 50, 60, 70, 76, 82,
                             88, 95, 98, 100}));
  // Without boot loaders the feature is queried instead.
  EXPECT_NE(std::find(rec.commands.begin(), rec.commands.end(), chip::DA_BOOTLOADER_FEATURE),
            rec.commands.end());
}

TEST_F(Download, ExistingRegionMustMatchTheFirmware) {
  SimConfig cfg;
  cfg.cbr_info[1] = 0x40000;
  cfg.cbr_info[3] = 0x8000;
  cfg.cbr_info[7] = 2;
  EXPECT_EQ(run(sim::standard_set(), cfg), 0);
  EXPECT_TRUE(rec.cbr_create.empty());

  cfg.cbr_info[7] = 3;
  EXPECT_EQ(run(sim::standard_set(), cfg), 3166);
  cfg.cbr_info[7] = 2;
  cfg.cbr_info[3] = 0x9000;
  EXPECT_EQ(run(sim::standard_set(), cfg), 3158);
}

TEST_F(Download, MissingRegionWithZeroParameterIsNotCreated) {
  FirmwareSetSpec layout = sim::standard_set();
  layout.main[0].cbr_first = 0;
  ASSERT_EQ(run(layout, fresh_modem()), 0);
  EXPECT_TRUE(rec.cbr_create.empty());
}

TEST_F(Download, ImagesWithoutPrimaryKapraUseZeroRegionValues) {
  FirmwareSetSpec layout = sim::standard_set();
  layout.main.erase(layout.main.begin());
  SimConfig cfg;  // an existing region reporting zeros
  ASSERT_EQ(run(layout, cfg), 0);
  ASSERT_EQ(rec.images.size(), 1u);
  EXPECT_TRUE(rec.checksums.empty());  // the certificate alone is not verified
}

TEST_F(Download, UnchangedBlocksPauseAndFormatTimesAreWaitedFor) {
  SimConfig cfg = fresh_modem();
  cfg.unchanged_blocks = 100;
  cfg.format_times = {3, 2};
  ASSERT_EQ(run(sim::standard_set(), cfg), 0);
  EXPECT_TRUE(scratch.log_has("Sleep(229ms)=UNCHANED_DATA_BLOCKS(100)"));
  EXPECT_TRUE(scratch.log_has("Wait bin[1] format time 1/2"));
  // 20 s of port-open tries are not used; the pauses are 100 + 300 + 229 ms.
  EXPECT_EQ(wire.slept_ms, 100u + 300u + 229u);
}

TEST_F(Download, NoiseBeforeSyncAndFlashTableStopsAtTheDetectedRecord) {
  SimConfig cfg = fresh_modem();
  cfg.sync_noise = {0x00, 0xFF, 0x03, 0x02};  // start-up noise before SYNC_CHAR
  cfg.nor_detect_record = 2;
  cfg.nand_question = true;
  cfg.nand_detect_record = -1;
  ASSERT_EQ(run(sim::standard_set(), cfg), 0);
  EXPECT_EQ(rec.nor_records.size(), 3u);
  EXPECT_EQ(rec.nand_records.size(), 2u);
}

// ---- handshake

TEST_F(Download, HandshakeStartsOverAfterAWrongAnswer) {
  SimConfig cfg = fresh_modem();
  cfg.handshake_wrong_second = 2;
  ASSERT_EQ(run(sim::standard_set(), cfg), 0);
  const std::vector<uint8_t> expect = {
      chip::kStartSequence[0], chip::kStartSequence[1], chip::kStartSequence[0],
      chip::kStartSequence[1], chip::kStartSequence[0], chip::kStartSequence[1],
      chip::kStartSequence[2], chip::kStartSequence[3]};
  ASSERT_GE(rec.rx.size(), expect.size());
  EXPECT_EQ(std::vector<uint8_t>(rec.rx.begin(), rec.rx.begin() + 8), expect);
}

TEST_F(Download, HandshakeFailures) {
  struct Case {
    const char* name;
    SimConfig cfg;
    int code;
    uint64_t min_ms, max_ms;
  };
  SimConfig silent;
  silent.silent_at = "handshake";
  SimConfig wrong;
  wrong.handshake_wrong_second = -1;
  wrong.reply_latency_ms = 5;
  const Case cases[] = {{"silence", silent, 2005, 5000, 6000},
                        {"wrong for 10 s", wrong, 2006, 10000, 10100}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const uint64_t before = wire.now_ms();
    EXPECT_EQ(run(sim::standard_set(), c.cfg), c.code);
    const uint64_t spent = wire.now_ms() - before - 100;  // minus the pause before opening
    EXPECT_GE(spent, c.min_ms);
    EXPECT_LE(spent, c.max_ms);
    EXPECT_EQ(scratch.progress_history().back(), "010_" + std::to_string(c.code));
  }
}

// ---- boot ROM and agent faults

TEST_F(Download, FaultsEndTheRunWithTheirCode) {
  struct Case {
    const char* name;
    std::function<void(SimConfig&)> knob;
    int code;
    const char* last_progress;
  };
  const Case cases[] = {
      {"wrong echo of the agent-stage command", [](SimConfig& c) { c.wrong_echo_cmd = 0xD7; },
       544, "022"},
      {"wrong echo of the watchdog write",
       [](SimConfig& c) { c.wrong_echo_cmd = chip::kCmdWrite16; }, 410, "015"},
      {"agent stage checksum mismatch", [](SimConfig& c) { c.da_checksum_wrong = true; }, 551,
       "022"},
      {"RTC stays busy", [](SimConfig& c) { c.rtc_always_busy = true; }, 492, "015"},
      {"wrong BB byte", [](SimConfig& c) { c.bb_byte = 0x8C; }, 1016, "030"},
      {"no agent", [](SimConfig& c) { c.silent_at = "sync"; }, 4004, "030"},
      {"format CBR refused", [](SimConfig& c) { c.refuse["format_cbr"] = 3020; }, 3020, "032"},
      {"refusal without a code", [](SimConfig& c) { c.refuse["format_cbr"] = 0; }, 382, "032"},
      {"boot-loader command refused", [](SimConfig& c) { c.refuse["bl_cmd"] = 3001; }, 3001,
       "035"},
      {"boot-loader packet stopped", [](SimConfig& c) { c.bl_packet_answer = chip::STOP_CHAR; },
       840, "040"},
      {"boot-loader packet unanswered", [](SimConfig& c) { c.silent_at = "bl_packet"; }, 1,
       "040"},
      {"boot-loader post-process without a code", [](SimConfig& c) { c.refuse["bl_finish"] = 0; },
       842, "048"},
      {"memory block refused", [](SimConfig& c) { c.refuse["mem_block"] = 3100; }, 3100, "050"},
      {"write command refused", [](SimConfig& c) { c.refuse["write_cmd"] = 3200; }, 3200, "060"},
      {"process info failed", [](SimConfig& c) { c.refuse["process_info"] = 3300; }, 3300,
       "095"},
      {"image checksum mismatch", [](SimConfig& c) { c.image_checksum_wrong = true; }, 4009,
       "098"},
      {"agent error 512", [](SimConfig& c) { c.refuse["write_555"] = 512; }, 512, "060"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SimConfig cfg = fresh_modem();
    c.knob(cfg);
    EXPECT_EQ(run(sim::standard_set(), cfg), c.code);
    char want[16];
    std::snprintf(want, sizeof(want), "%s_%04d", c.last_progress, c.code);
    EXPECT_EQ(scratch.progress_history().back(), want);
    EXPECT_NE(exit_status_for(c.code), 0);
    EXPECT_GE(wire.closes, 1);
  }
}

TEST_F(Download, PortIsRetriedFor20Seconds) {
  wire.open_failures = 5;
  ASSERT_EQ(run(sim::standard_set(), fresh_modem()), 0);
  EXPECT_EQ(wire.opened_paths.size(), 6u);

  wire.open_failures = 1000;
  EXPECT_EQ(run(sim::standard_set(), fresh_modem()), 1011);
  EXPECT_EQ(wire.opened_paths.size(), 6u + 202u);
  EXPECT_EQ(scratch.progress_history().back(), "005_1011");
}

TEST_F(Download, ShortWritesAreCompleted) {
  wire.write_chunk = 7;
  ASSERT_EQ(run(sim::standard_set(), fresh_modem()), 0);
  EXPECT_EQ(rec.images[0], file("ROM_0.bin"));
}

TEST_F(Download, NeverWritablePortGivesNothingWritten) {
  wire.never_writable = true;
  EXPECT_EQ(run(sim::standard_set(), fresh_modem()), 2005);
  EXPECT_TRUE(scratch.log_has("ERROR : com_send_data() num_bytes_written == 0"));
}

// ---- packet retransmission

TEST_F(Download, FourRejectionsGiveThreeRetransmissionsThenNack) {
  SimConfig cfg = fresh_modem();
  for (uint32_t a = 0; a < 4; ++a) cfg.packet_faults.push_back({a, 3062, 0, chip::ACK});
  EXPECT_EQ(run(sim::standard_set(), cfg), 562);
  EXPECT_EQ(rec.packet_attempts, 4u);
  EXPECT_EQ(rec.retransmissions, 3u);
  EXPECT_TRUE(rec.stop_nack);
  EXPECT_TRUE(scratch.log_has("Retry(3): send NACK(0xA5) to wakeup DA to stop!"));
}

TEST_F(Download, RetransmissionCases) {
  struct Case {
    const char* name;
    std::vector<sim::PacketFault> faults;
    int code;
    uint32_t retransmissions;
  };
  const Case cases[] = {
      {"3065 with fill bytes then ACK", {{1, 3065, 3, chip::ACK}}, 0, 1},
      {"3061 then 3064 on the same packet", {{0, 3061, 0, chip::ACK}, {1, 3064, 0, chip::ACK}}, 0,
       2},
      {"wrong prompt after 3063", {{0, 3063, 0, 0x33}}, 564, 0},
      {"other agent error aborts", {{2, 3070, 0, chip::ACK}}, 3070, 0},
      {"error code 0 is no success", {{0, 0, 0, chip::ACK}}, 561, 0},
      {"fill without end", {{0, 3065, 20000, chip::ACK}}, 563, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SimConfig cfg = fresh_modem();
    cfg.packet_faults = c.faults;
    EXPECT_EQ(run(sim::standard_set(), cfg), c.code);
    EXPECT_EQ(rec.retransmissions, c.retransmissions);
    if (c.code == 0) {
      EXPECT_EQ(rec.images[0], file("ROM_0.bin"));
      EXPECT_EQ(rec.images[1], file("BOOT_CERT.bin"));
    } else {
      EXPECT_NE(scratch.progress_history().back().substr(0, 3), "100");
    }
  }
}

// ---- external-memory set-up program

FirmwareSetSpec with_memory(const std::string& section) {
  FirmwareSetSpec layout = sim::standard_set();
  layout.external_memory = section;
  return layout;
}

TEST_F(Download, SetupProgramParameterBlockPerVersion) {
  struct Case {
    const char* version;
    uint32_t cfg_ver, ram_type;
    size_t copied;
  };
  const Case cases[] = {{"v1", 2, 6, 88}, {"v2", 3, 6, 100}, {"v3", 4, 6, 60}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    const std::string section = std::string("  parameters_version: ") + c.version +
                                "\n  PMIC: QP4300\n"
                                "    - flash_info:\n"
                                "        flash_type: NOR\n"
                                "        id_length: 2\n"
                                "        flash_id: [0xEF, 0x40]\n"
                                "        memory_type: DDR2_200\n"
                                "        EMI_CONI: 0x11111111\n"
                                "        EMI_IOCL: 0x22222222\n";
    SimConfig cfg = fresh_modem();
    cfg.hw_code = chip::kHwCodeNeedsEpp;
    ASSERT_EQ(run(with_memory(section), cfg), 0);
    EXPECT_EQ(rec.epp, sim::read_file(set.da_dir + "/EPP"));
    EXPECT_EQ(rec.epp_flash_type, 2u);
    const std::vector<uint8_t>& p = rec.epp_param;
    ASSERT_EQ(p.size(), 256u);
    EXPECT_EQ(test::le32v(p, 0), c.cfg_ver);
    EXPECT_EQ(test::le32v(p, 4), c.ram_type);
    EXPECT_EQ(test::le32v(p, 8), 3u);
    const bool emi = c.cfg_ver == 2 || c.cfg_ver == 3;
    EXPECT_EQ(test::le32v(p, 12), emi ? c.ram_type : 0u);  // the entry's memory type
    EXPECT_EQ(test::le32v(p, 16), emi ? 0x11111111u : 0u);
    // EMI_IOCL is the last word of both layouts.
    EXPECT_EQ(test::le32v(p, 12 + c.copied - 4), emi ? 0x22222222u : 0u);
    for (size_t i = 12 + c.copied; i < 256; ++i) ASSERT_EQ(p[i], 0) << i;
    // Non-XIP remap for a parallel NOR flash.
    EXPECT_EQ(rec.writes32.front().second, 0x103u);
  }
}

TEST_F(Download, SetupProgramChoosesTheMatchingFlash) {
  const std::string section =
      "  parameters_version: v2\n"
      "    - flash_info:\n"
      "        flash_type: SF\n"
      "        id_length: 2\n"
      "        flash_id: [0x01, 0x02]\n"
      "        memory_type: DDR_200\n"
      "        EMI_CONJ: 0xAAAA0001\n"
      "    - flash_info:\n"
      "        id_length: 3\n"
      "        flash_id: [0xEF, 0x40, 0x18]\n"
      "        memory_type: DDR_166\n"
      "        EMI_CONJ: 0xBBBB0002\n";
  SimConfig cfg = fresh_modem();
  cfg.hw_code = chip::kHwCodeNeedsEpp;
  ASSERT_EQ(run(with_memory(section), cfg), 0);
  EXPECT_EQ(test::le32v(rec.epp_param, 12), 3u);
  EXPECT_EQ(test::le32v(rec.epp_param, 20), 0xBBBB0002u);
  EXPECT_TRUE(scratch.log_has("Find match flash IDs, setting index = 1"));
}

TEST_F(Download, SetupProgramFailuresAllEndAs2036) {
  const std::string entry =
      "    - flash_info:\n"
      "        id_length: 2\n"
      "        flash_id: [0x01, 0x02]\n"
      "        memory_type: DDR_200\n";
  const std::string header = "  parameters_version: v2\n";
  struct Case {
    const char* name;
    std::string section;
    bool checksum_wrong;
    int inner;
  };
  const Case cases[] = {
      {"too many ids", header + "    - flash_info:\n        id_length: 9\n        memory_type: DDR_200\n",
       false, 537},
      {"single entry, no match", header + entry, false, 538},
      {"combo, no match", header + entry + entry, false, 539},
      {"checksum mismatch", header + entry, true, 530},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SimConfig cfg = fresh_modem();
    cfg.hw_code = chip::kHwCodeNeedsEpp;
    cfg.epp_checksum_wrong = c.checksum_wrong;
    EXPECT_EQ(run(with_memory(c.section), cfg), 2036);
    EXPECT_TRUE(scratch.log_has("ERROR : Send EPP fail, status code = " + std::to_string(c.inner)));
    EXPECT_EQ(scratch.progress_history().back(), "020_2036");
  }
}

TEST_F(Download, ChipThatNeedsTheSetupProgramWithoutItFails) {
  FirmwareSetSpec layout = sim::standard_set();
  layout.with_epp = false;
  SimConfig cfg = fresh_modem();
  cfg.hw_code = chip::kHwCodeNeedsEpp;
  EXPECT_EQ(run(layout, cfg), 2036);
  EXPECT_TRUE(scratch.log_has("WARNING: load_DA() EPP fail!"));
  EXPECT_TRUE(scratch.log_has("ERROR : Send EPP fail, EPP image is not loading yet"));
  EXPECT_EQ(scratch.progress_history().back(), "020_2036");

  // Another chip never asks for it.
  cfg.hw_code = 0x3100;
  EXPECT_EQ(run(layout, cfg), 0);
  EXPECT_TRUE(rec.epp.empty());
}

TEST(DramChoice, EntryCountsMustAgree) {
  ExternalMemorySetting ems;
  ems.ram.ver = 6;
  ems.ram.ramType = 3;
  ems.ram.number = 1;
  ems.flashInfo.number = 2;
  const uint16_t id[8] = {};
  uint32_t index = 9;
  EXPECT_EQ(choose_dram_setting(ems, id, &index), 540);
  ems.ram.ramType = 0x10000;  // PSRAM: always the first entry
  EXPECT_EQ(choose_dram_setting(ems, id, &index), 0);
  EXPECT_EQ(index, 0u);
  uint8_t block[256];
  ems.ram.ver = 0;
  EXPECT_EQ(build_epp_param(ems, 0, block), 541);
}

// ---- main before the port

TEST_F(Download, FirmwareSetFaults) {
  struct Case {
    const char* name;
    std::function<void(FirmwareSetSpec&)> change_spec;
    std::function<void(const sim::FirmwareSet&)> change_files;
    int code;
    const char* last;
    bool port_opened;
  };
  auto none_spec = [](FirmwareSetSpec&) {};
  auto none_files = [](const sim::FirmwareSet&) {};
  const Case cases[] = {
      {"image without MMM", none_spec,
       [](const sim::FirmwareSet& fw) {
         std::vector<uint8_t> d = sim::read_file(fw.dir + "/BOOT_CERT.bin");
         d[0] = 'X';
         sim::write_file(fw.dir + "/BOOT_CERT.bin", d);
       },
       1, "003_0001", false},
      {"image shorter than its header", none_spec,
       [](const sim::FirmwareSet& fw) {
         sim::write_file(fw.dir + "/ROM_0.bin", {'M', 'M', 'M', 1, 56, 0, 0, 0});
       },
       1, "003_0001", false},
      {"missing image", none_spec,
       [](const sim::FirmwareSet& fw) { std::remove((fw.dir + "/ROM_0.bin").c_str()); }, 5008,
       "003_5008", false},
      {"missing first agent stage", none_spec,
       [](const sim::FirmwareSet& fw) { std::remove((fw.da_dir + "/INT_SYSRAM").c_str()); }, 5008,
       "002_5008", false},
      {"no control block region", [](FirmwareSetSpec& s) { s.with_cbr_header = false; },
       none_files, 4073, "001_4073", false},
      {"five boot loaders",
       [](FirmwareSetSpec& s) {
         while (s.boot.size() < 5) {
           s.boot.push_back(s.boot[0]);
           s.boot.back().name = "BL_" + std::to_string(s.boot.size()) + ".bin";
         }
       },
       none_files, 800, "035_0800", true},
      {"boot loader without its info block", [](FirmwareSetSpec& s) { s.boot[1].bl_info = false; },
       none_files, 801, "035_0801", true},
      {"boot-loader block walk that cannot advance", none_spec,
       [](const sim::FirmwareSet& fw) {
         std::vector<uint8_t> d = sim::read_file(fw.dir + "/BOOTLOADER_0.bin");
         d[4] = 0;  // file-info block of size 0
         d[5] = 0;
         sim::write_file(fw.dir + "/BOOTLOADER_0.bin", d);
       },
       801, "035_0801", true},
      {"PRIMARY_KAPRA without its region block",
       [](FirmwareSetSpec& s) { s.main[0].cbr_info = false; }, none_files, 410, "050_0410", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FirmwareSetSpec layout = sim::standard_set();
    c.change_spec(layout);
    set = sim::write_firmware_set(scratch.path(std::string("fw-") + std::to_string(&c - cases)),
                                  layout);
    c.change_files(set);
    const size_t opened_before = wire.opened_paths.size();
    EXPECT_EQ(run_args({"flashferry", "-i", set.cfg_path, "-a", set.da_dir}, fresh_modem()),
              c.code);
    EXPECT_EQ(wire.opened_paths.size() > opened_before, c.port_opened);
    EXPECT_EQ(scratch.progress_history().back(), c.last);
  }
}

TEST_F(Download, BadCommandLinePublishes1002) {
  EXPECT_EQ(run_args({"flashferry", "-x"}, fresh_modem()), 1002);
  EXPECT_EQ(scratch.progress_history(), std::vector<std::string>{"000_1002"});
  EXPECT_TRUE(wire.opened_paths.empty());
}

TEST_F(Download, MissingConfigurationGives4058) {
  EXPECT_EQ(run_args({"flashferry", "-i", scratch.path("none.cfg")}, fresh_modem()), 4058);
  EXPECT_EQ(scratch.progress_history(), (std::vector<std::string>{"001_0000", "001_4058"}));
}

TEST(ExitStatus, FailureNeverExitsZero) {
  EXPECT_EQ(exit_status_for(0), 0);
  EXPECT_EQ(exit_status_for(1), 1);
  EXPECT_EQ(exit_status_for(2036), 2036 & 0xFF);
  EXPECT_EQ(exit_status_for(512), 255);
  EXPECT_EQ(exit_status_for(3072), 255);
  EXPECT_EQ(exit_status_for(0x10000), 255);
}

TEST(Progress, PublishesOnlyChangesButEveryResult) {
  test::Scratch scratch;
  EXPECT_EQ(SetDownloadProgress(0), 0);
  SetDownloadProgress(5);
  SetDownloadProgress(5);
  SetDownloadResult(7);
  SetDownloadResult(7);
  EXPECT_EQ(scratch.progress_history(),
            (std::vector<std::string>{"005_0000", "005_0007", "005_0007"}));
  EXPECT_TRUE(scratch.log_has("E/Quaylift: [System property] 005_0007, ret 0"));
}

TEST(Log, TextIsNeverAFormat) {
  test::Scratch scratch;
  log_printf("%s", "100% %s %n done");
  EXPECT_TRUE(scratch.log_has("E/Quaylift: 100% %s %n done"));
  std::string longer(700, 'x');
  log_printf("%s", longer.c_str());
  EXPECT_TRUE(scratch.log_has("E/Quaylift: " + std::string(511, 'x') + "\n"));
}

}  // namespace
}  // namespace flashferry

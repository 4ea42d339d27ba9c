#include "bootrom.h"

#include "chip.h"
#include "report.h"
#include "serial.h"

#include <cstring>

namespace flashferry {
namespace {

constexpr uint32_t kBootRomBlock = 1024;
constexpr uint64_t kHandshakeLimitMs = 9999;
constexpr uint64_t kRtcPollLimitMs = 9999;

bool echo_byte(int h, uint8_t v) {
  uint8_t r = 0;
  return com_send_byte(h, v) == 0 && com_recv_byte(h, &r) == 0 && r == v;
}

bool echo_dword(int h, uint32_t v) {
  uint32_t r = 0;
  return com_send_dword(h, v) == 0 && com_recv_dword(h, &r) == 0 && r == v;
}

bool recv_status(int h) {
  uint16_t status = 0;
  return com_recv_word(h, &status) == 0;
}

// Sends data in boot-ROM blocks; false when a block fails.
bool send_blocks(int h, const uint8_t* data, size_t len) {
  for (size_t off = 0; off < len; off += kBootRomBlock) {
    const uint32_t n = static_cast<uint32_t>(std::min<size_t>(kBootRomBlock, len - off));
    if (com_send_data(h, data + off, n) != 0) return false;
  }
  return true;
}

// Sends a program in boot-ROM blocks and compares the boot ROM's checksum of
// it with ours: 0, or the code of the step that failed (the sending, the
// reading of the checksum, or the comparison).
int send_checked_program(int h, const RomImage& program, int send_code, int read_code,
                         int mismatch_code) {
  if (!send_blocks(h, program.data.data(), program.length)) return send_code;
  const uint16_t pc_sum = da_xor_checksum(program.data.data(), program.length);
  uint16_t brom_sum = 0;
  if (com_recv_word(h, &brom_sum) != 0) return read_code;
  if (brom_sum != pc_sum) {
    log_printf("[ERROR] : DA checksum mis-match, pc_checksun(0x%04x) != brom_checksum(0x%04x)\n",
               pc_sum, brom_sum);
    return mismatch_code;
  }
  return 0;
}

void put_le32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
  p[2] = static_cast<uint8_t>(v >> 16);
  p[3] = static_cast<uint8_t>(v >> 24);
}

int rtc_wait(int h, int code) {
  const uint64_t start = tick_ms();
  for (;;) {
    uint16_t v = 0;
    if (bootrom_read16(h, chip::kRtcBbpu, &v) != 0) return code;
    if ((v & chip::kRtcBusy) == 0) return 0;
    if (tick_ms() - start > kRtcPollLimitMs) {
      if (code == 512) log_printf("[ERROR]RTC polling timeout  [512]!!\n");
      else log_printf("[ERROR]RTC polling timeout [%d]!!\n", code);
      return code;
    }
  }
}

int rtc_write(int h, uint32_t reg, uint16_t v, int code) {
  return bootrom_write16(h, reg, v) == 0 ? 0 : code;
}

int rtc_commit(int h, int code) { return rtc_write(h, chip::kRtcCommitReg, 1, code); }

}  // namespace

uint16_t da_xor_checksum(const uint8_t* data, size_t len) {
  uint16_t sum = 0;
  for (size_t i = 0; i < len; i += 2) {
    const uint16_t lo = data[i];
    const uint16_t hi = i + 1 < len ? data[i + 1] : 0;
    sum ^= static_cast<uint16_t>(lo | (hi << 8));
  }
  return sum;
}

int bootrom_send_cmd(int h, uint8_t cmd) {
  if (com_send_byte(h, cmd) != 0) return 401;
  uint8_t r = 0;
  if (com_recv_byte(h, &r) != 0) return 402;
  return r == cmd ? 0 : 403;
}

int bootrom_send_dword_echo(int h, uint32_t value) {
  if (com_send_dword(h, value) != 0) return 407;
  uint32_t r = 0;
  if (com_recv_dword(h, &r) != 0) return 408;
  return r == value ? 0 : 409;
}

int bootrom_read16(int h, uint32_t address, uint16_t* value) {
  if (!echo_byte(h, chip::kCmdRead16)) return 438;
  if (!echo_dword(h, address)) return 439;
  if (!echo_dword(h, 1)) return 440;
  if (com_recv_word(h, value) != 0) return 441;
  return 0;
}

int bootrom_write16(int h, uint32_t address, uint16_t value) {
  if (!echo_byte(h, chip::kCmdWrite16)) return 410;
  if (!echo_dword(h, address)) return 411;
  if (!echo_dword(h, 1)) return 412;
  if (!recv_status(h)) return 413;
  uint16_t echo = 0;
  if (com_send_word(h, value) != 0 || com_recv_word(h, &echo) != 0 || echo != value) return 414;
  if (!recv_status(h)) return 415;
  return 0;
}

int bootrom_read32(int h, uint32_t address, uint32_t* values, uint32_t count) {
  if (!echo_byte(h, chip::kCmdRead32)) return 446;
  if (!echo_dword(h, address)) return 447;
  if (!echo_dword(h, count)) return 448;
  if (!recv_status(h)) return 449;
  for (uint32_t i = 0; i < count; ++i) {
    if (com_recv_dword(h, &values[i]) != 0) return 450;
  }
  if (!recv_status(h)) return 451;
  return 0;
}

int bootrom_write32(int h, uint32_t address, const uint32_t* values, uint32_t count) {
  if (!echo_byte(h, chip::kCmdWrite32)) return 424;
  if (!echo_dword(h, address)) return 425;
  if (!echo_dword(h, count)) return 426;
  if (!recv_status(h)) return 427;
  for (uint32_t i = 0; i < count; ++i) {
    if (!echo_dword(h, values[i])) return 428;
  }
  if (!recv_status(h)) return 429;
  return 0;
}

int bootrom_connect(int h) {
  const uint64_t start = tick_ms();
  int i = 0;
  while (i < 4) {
    const uint8_t out = chip::kStartSequence[i];
    log_printf("send 0x%x \n", out);
    if (com_send_byte(h, out) != 0) {
      log_printf("ERROR : bootrom_connect() start command send failed.\n");
      return 2005;
    }
    uint8_t in = 0;
    if (com_recv_byte(h, &in) != 0) {
      log_printf("ERROR : bootrom_connect() recv byte fail.\n");
      return 2005;
    }
    log_printf("recv 0x%x \n", in);
    if (in == static_cast<uint8_t>(~out)) ++i;
    else i = 0;
    if (tick_ms() - start > kHandshakeLimitMs) {
      log_printf("ERROR : bootrom_connect() start command timeout.\n");
      return 2006;
    }
  }
  return 0;
}

int bootrom_disable_watchdog(int h) {
  const int r = bootrom_write16(h, chip::kWatchdogModeReg, chip::kWatchdogOff);
  if (r == 0) return 0;
  uint32_t dummy = 0;
  return com_recv_dword(h, &dummy) == 0 ? 0 : r;
}

int bootrom_get_bb_code(int h, uint16_t* code) { return bootrom_read16(h, chip::kHwCodeReg, code); }

int bootrom_latch_powerkey(int h) {
  int r;
  if ((r = rtc_wait(h, 492)) != 0) return r;
  uint16_t key1 = 0, key2 = 0;
  if (bootrom_read16(h, chip::kRtcPowerKey1Reg, &key1) != 0) return 493;
  if (bootrom_read16(h, chip::kRtcPowerKey2Reg, &key2) != 0) return 494;
  if (key1 != chip::kPowerKey1 || key2 != chip::kPowerKey2) {
    if ((r = rtc_write(h, chip::kRtcReg10, 0, 495)) != 0) return r;
    if ((r = rtc_write(h, chip::kRtcReg08, 0, 496)) != 0) return r;
    if ((r = rtc_write(h, chip::kRtcReg0C, 0, 497)) != 0) return r;
    if ((r = rtc_commit(h, 498)) != 0) return r;
    if ((r = rtc_wait(h, 499)) != 0) return r;
    if ((r = rtc_write(h, chip::kRtcPowerKey1Reg, chip::kPowerKey1, 500)) != 0) return r;
    if ((r = rtc_write(h, chip::kRtcPowerKey2Reg, chip::kPowerKey2, 501)) != 0) return r;
    if ((r = rtc_commit(h, 502)) != 0) return r;
    if ((r = rtc_wait(h, 503)) != 0) return r;
  }
  if ((r = rtc_write(h, chip::kRtcProtectReg, chip::kUnlock1, 504)) != 0) return r;
  if ((r = rtc_commit(h, 505)) != 0) return r;
  if ((r = rtc_wait(h, 506)) != 0) return r;
  if ((r = rtc_write(h, chip::kRtcProtectReg, chip::kUnlock2, 507)) != 0) return r;
  if ((r = rtc_commit(h, 508)) != 0) return r;
  if ((r = rtc_wait(h, 509)) != 0) return r;
  if ((r = rtc_write(h, chip::kRtcBbpu, chip::kPowerHold, 510)) != 0) return r;
  if ((r = rtc_commit(h, 511)) != 0) return r;
  return rtc_wait(h, 512);
}

int bootrom_set_remap(int h, bool execute_in_place) {
  uint32_t v = 0;
  if (bootrom_read32(h, chip::kRemapReg, &v, 1) != 0) return 1;
  v = execute_in_place ? ((v & ~3u) | 2u) : (v | 3u);
  if (bootrom_write32(h, chip::kRemapReg, &v, 1) != 0) return 2;
  return 0;
}

int bootrom_send_da(int h, const RomImage& stage) {
  if (!stage.present) return 543;
  if (bootrom_send_cmd(h, chip::kCmdSendDa) != 0) return 544;
  if (bootrom_send_dword_echo(h, stage.load_address) != 0) return 545;
  if (bootrom_send_dword_echo(h, stage.length) != 0) return 546;
  if (bootrom_send_dword_echo(h, chip::kDaSigLength) != 0) return 547;
  if (!recv_status(h)) return 548;
  if (const int r = send_checked_program(h, stage, 549, 550, 551); r != 0) return r;
  if (!recv_status(h)) return 552;
  return 0;
}

int bootrom_jump_to_da(int h, const RomImage& first_stage) {
  if (bootrom_send_cmd(h, chip::kCmdJumpDa) != 0) return 566;
  if (bootrom_send_dword_echo(h, first_stage.load_address) != 0) return 567;
  if (!recv_status(h)) return 568;
  return 0;
}

int choose_dram_setting(const ExternalMemorySetting& ems, const uint16_t flash_id[8],
                        uint32_t* index) {
  *index = 0;
  if (ems.ram.ramType == 0 || ems.ram.ramType > 4095 || ems.flashInfo.number == 0) return 0;
  if (ems.ram.number != ems.flashInfo.number) {
    log_printf("[ERROR]The FlashInfo entry number is not match DRamSetting !!\n");
    return 540;
  }
  const uint32_t n = std::min<uint32_t>(ems.flashInfo.number, kMaxMemoryEntries);
  for (uint32_t e = 0; e < n; ++e) {
    const FlashIdEntry& entry = ems.flashInfo.entries[e];
    if (entry.idNumber > 8) {
      log_printf("[ERROR]Too much flash IDs in KAPRA bin !!\n");
      return 537;
    }
    bool match = true;
    for (uint32_t j = 0; j < entry.idNumber && match; ++j) match = flash_id[j] == entry.id[j];
    if (match) {
      log_printf("Find match flash IDs, setting index = %u\n", e);
      *index = e;
      return 0;
    }
  }
  if (n == 1) {
    log_printf(
        "[Single Memory] The flash IDs on Target is not match the flash IDs in KAPRA bin, there is "
        "no suitable EMI setting can init DRAM\n");
    return 538;
  }
  log_printf(
      "[Combo Memory] The flash IDs on Target is not match the flash IDs in KAPRA bin, there is no "
      "suitable EMI setting can init DRAM\n");
  return 539;
}

int build_epp_param(const ExternalMemorySetting& ems, uint32_t index, uint8_t out[256]) {
  std::memset(out, 0, 256);
  const uint32_t ver = ems.ram.ver;
  if (ver == 0) {
    log_printf("[ERROR]Unknow EMI setting version\n");
    return 541;
  }
  if (ver != 5 && ver != 6) log_printf("Old EMI setting version = %u\n", ver);
  put_le32(out + 0, ems.cfgVer);
  put_le32(out + 4, ems.ram.ramType);
  put_le32(out + 8, ems.pmic);
  const DramSetting& entry = ems.ram.entries[index < kMaxMemoryEntries ? index : 0];
  const size_t words = dram_setting_size(ver) / 4;
  for (size_t i = 0; i < words; ++i) put_le32(out + 12 + 4 * i, entry.words[i]);

  log_printf("epp_param.cfg_version = %u \n", ems.cfgVer);
  log_printf("epp_param.m_ExtRamType = %u \n", ems.ram.ramType);
  log_printf("epp_param.m_PMIC_Controller = %u \n", ems.pmic);
  log_printf(" Version[%u] type[%u]\n", ver, entry.words[0]);
  if (ver == 5 || ver == 6) {
    const char* const* fields = ver == 5 ? kDramV05Fields : kDramV06Fields;
    for (size_t i = 1; i < words; ++i) log_printf(" %s[%08x]*\n", fields[i], entry.words[i]);
  }
  return 0;
}

int bootrom_send_epp(int h, const RomImage& epp, const ExternalMemorySetting& ems) {
  if (bootrom_send_cmd(h, chip::kCmdSendEpp) != 0) return 522;
  if (bootrom_send_dword_echo(h, epp.load_address) != 0) return 523;
  if (bootrom_send_dword_echo(h, epp.length) != 0) return 524;
  if (bootrom_send_dword_echo(h, chip::kEppParamAddr) != 0) return 525;
  if (bootrom_send_dword_echo(h, chip::kEppParamRoom) != 0) return 526;
  if (!recv_status(h)) return 527;
  if (const int r = send_checked_program(h, epp, 528, 529, 530); r != 0) return r;
  sleep_ms(1000);
  uint16_t dummy1 = 0;
  if (com_recv_word(h, &dummy1) != 0) return 531;
  uint32_t dummy2 = 0;
  const int r2 = com_recv_dword(h, &dummy2);
  if (r2 != 0) {
    log_printf("ret = %d, dummy2 = %u \n", r2, dummy2);
    return 532;
  }
  if (com_send_dword(h, ems.flashInfo.flashType) != 0) return 533;
  uint16_t flash_id[8] = {};
  for (uint16_t& w : flash_id) {
    if (com_recv_word(h, &w) != 0) return 536;
  }
  uint32_t index = 0;
  int r = choose_dram_setting(ems, flash_id, &index);
  if (r != 0) return r;
  uint8_t param[256];
  if ((r = build_epp_param(ems, index, param)) != 0) return r;
  if (com_send_data(h, param, sizeof(param)) != 0) return 538;
  uint8_t b = 0;
  if (com_recv_byte(h, &b) != 0) return 539;
  if (com_recv_byte(h, &b) != 0) return 540;
  uint32_t d = 0;
  if (com_recv_dword(h, &d) != 0) return 541;
  uint16_t w = 0;
  if (com_recv_word(h, &w) != 0) return 542;
  if (com_recv_dword(h, &d) != 0) return 543;
  return 0;
}

int bootrom_stage(int h, const RomImage& first_stage, const RomImage& second_stage,
                  const RomImage& epp, const ExternalMemorySetting& ems) {
  SetDownloadProgress(10);
  log_printf("Connecting to BootROM... com_handle(%d)\n", h);
  int r = bootrom_connect(h);
  if (r != 0) return r;
  SetDownloadProgress(15);
  log_printf("Disabling watchdog..\n");
  if ((r = bootrom_disable_watchdog(h)) != 0) return r;
  log_printf("Get BB Code\n");
  uint16_t hw_code = 0;
  if ((r = bootrom_get_bb_code(h, &hw_code)) != 0) return r;
  log_printf("Latching powerkey...\n");
  if ((r = bootrom_latch_powerkey(h)) != 0) return r;
  log_printf("Set Remap...\n");
  const bool xip = ems.flashInfo.flashType == 3;
  log_printf(xip ? "XIP\n" : "Non-XIP\n");
  if ((r = bootrom_set_remap(h, xip)) != 0) return r;
  SetDownloadProgress(20);
  if (hw_code == chip::kHwCodeNeedsEpp) {
    log_printf("Send EPP...\n");
    if (!epp.present) {
      log_printf("ERROR : Send EPP fail, EPP image is not loading yet\n");
      return 2036;
    }
    if ((r = bootrom_send_epp(h, epp, ems)) != 0) {
      log_printf("ERROR : Send EPP fail, status code = %d\n", r);
      return 2036;
    }
  }
  if ((r = bootrom_set_remap(h, xip)) != 0) return r;
  SetDownloadProgress(22);
  log_printf("Sending DA1...\n");
  if ((r = bootrom_send_da(h, first_stage)) != 0) return r;
  if (second_stage.present) {
    SetDownloadProgress(25);
    log_printf("Sending DA2...\n");
    if ((r = bootrom_send_da(h, second_stage)) != 0) return r;
  }
  SetDownloadProgress(28);
  log_printf("Transferring control to DA...\n");
  if ((r = bootrom_jump_to_da(h, first_stage)) != 0) return r;
  log_printf("BootROM stage .... Done\n");
  return 0;
}

}  // namespace flashferry

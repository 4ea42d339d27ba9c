#include "agent.h"

#include "chip.h"
#include "report.h"
#include "serial.h"

#include <algorithm>

namespace flashferry {
namespace {

using chip::ACK;
using chip::CONT_CHAR;
using chip::NACK;

int recv_one(int h, uint8_t* b, bool chk_len) {
  return chk_len ? com_recv_data_chk_len(h, b, 1) : com_recv_byte(h, b);
}

// The 32-bit code that follows a negative answer. A code of 0 would read as
// success, so the step's own code stands in for it.
int agent_error(int h, int own_code) {
  uint32_t err = 0;
  if (com_recv_dword(h, &err) != 0) return own_code;
  if (err == 0) {
    log_printf("ERROR : agent answered without an error code, ret = %d\n", own_code);
    return own_code;
  }
  return static_cast<int>(err);
}

// One answer byte: ACK gives 0, anything else the agent's error.
int acknowledged(int h, int read_code, int own_code, bool chk_len = false) {
  uint8_t b = 0;
  if (recv_one(h, &b, chk_len) != 0) return read_code;
  if (b == ACK) return 0;
  return agent_error(h, own_code);
}

// The agent's report after flash detection: steps of `reps` reads of `unit`
// bytes each ('2' is one read of two bytes).
struct ReportStep {
  int first_code, last_code;
  char unit;
  int reps;
};
constexpr ReportStep kReport[] = {
    {614, 614, 'd', 1}, {615, 615, '2', 1}, {616, 616, 'w', 1}, {617, 618, 'd', 1},
    {619, 622, 'w', 1}, {623, 624, 'd', 1}, {625, 625, 'w', 1}, {626, 626, 'd', 1},
    {627, 630, 'w', 1}, {631, 633, 'd', 1}, {634, 634, 'b', 1}, {635, 635, 'w', 1},
    {636, 636, 'd', 1}, {637, 647, 'w', 1}, {648, 648, '2', 1}, {649, 649, 'd', 1},
    {650, 650, 'b', 1}, {651, 651, 'b', 6}, {652, 652, 'b', 1}, {653, 663, 'd', 1},
    {664, 664, '2', 1}, {665, 665, 'd', 1}, {666, 666, 'b', 12}, {667, 667, 'b', 1},
};

int read_report(int h) {
  for (const ReportStep& s : kReport) {
    for (int code = s.first_code; code <= s.last_code; ++code) {
      for (int i = 0; i < s.reps; ++i) {
        uint8_t buf[4];
        int r;
        switch (s.unit) {
          case 'd': r = com_recv_data(h, buf, 4); break;
          case 'w':
          case '2': r = com_recv_data(h, buf, 2); break;
          default: r = com_recv_data(h, buf, 1); break;
        }
        if (r != 0) return code;
      }
    }
  }
  return 0;
}

}  // namespace

// ------------------------------------------------------------ connection

int da_send_flash_table(int h, const RomImage& table, uint32_t record_size) {
  const uint32_t records = table.length / record_size;
  if (com_send_dword(h, records) != 0) return 300;
  uint8_t b = 0;
  if (com_recv_data_chk_len(h, &b, 1) != 0) return 301;
  if (b != ACK) return 302;
  for (uint32_t i = 0; i < records; ++i) {
    if (com_send_data(h, table.data.data() + static_cast<size_t>(i) * record_size, record_size) != 0)
      return 303;
    if (com_recv_data_chk_len(h, &b, 1) != 0) return 304;
    if (b == ACK) break;
  }
  return 0;
}

int da_sync(int h, const RomImage& nor_flash_table, const RomImage& nand_flash_table) {
  sleep_ms(300);
  const uint64_t start = tick_ms();
  for (;;) {
    log_printf("Get SYNC_CHAR ");
    uint8_t b = 0;
    const int r = com_recv_byte_without_retry(h, &b);
    if (r == COM_FAILED) return 4004;
    if (r == 0) {
      log_printf("%02X ", b);
      if (b == chip::SYNC_CHAR) break;
    }
    if (tick_ms() - start > kSyncWaitLimitMs) {
      log_printf("ERROR : da_sync() no SYNC_CHAR within %llu ms.\n",
                 static_cast<unsigned long long>(kSyncWaitLimitMs));
      return 4004;
    }
  }
  uint8_t two[2];
  if (com_recv_data(h, two, 2) != 0) return 4004;
  if (two[0] != 0x03 || two[1] != 0x02) return 4003;
  uint8_t bb = 0;
  if (com_recv_byte(h, &bb) != 0) return 601;
  log_printf("DA return BB = %d \n", bb);
  if (bb != chip::kBbTypeA && bb != chip::kBbTypeB) return 1016;

  const uint8_t config[] = {0xA5, 0x05, 0xFE, 0x00, 0x08, 0x00};
  for (size_t i = 0; i < sizeof(config); ++i) {
    if (com_send_byte(h, config[i]) != 0) return 602 + static_cast<int>(i);
  }
  if (com_send_dword(h, 0x7007FFFF) != 0) return 608;
  if (com_send_byte(h, 0x02) != 0) return 609;

  log_printf("DA starts to detect NOR/SF flash \n");
  int r = da_send_flash_table(h, nor_flash_table, chip::kNorTableRecord);
  if (r != 0) return r;
  uint8_t b = 0;
  if (com_recv_byte(h, &b) != 0) return 610;
  if (b == ACK) {
    log_printf("DA starts to detect NAND flash \n");
    if (com_send_dword(h, 0) != 0) return 611;
    if (da_send_flash_table(h, nand_flash_table, chip::kNandTableRecord) != 0) return 612;
    uint32_t d = 0;
    if (com_recv_dword(h, &d) != 0) return 613;
  }
  log_printf("Get DA report from target. \n");
  if ((r = read_report(h)) != 0) return r;
  log_printf("Get DA report done. \n");
  if (com_recv_data_chk_len(h, &b, 1) != 0 || b != ACK) return 668;
  uint32_t d = 0;
  if (com_recv_dword(h, &d) != 0) return 669;
  if (com_recv_dword(h, &d) != 0) return 670;
  if (com_recv_byte(h, &b) != 0) return 671;
  log_printf("Sync with DA is done. \n");
  return 0;
}

int da_format_cbr(int h) {
  if (com_send_byte(h, chip::DA_FORMAT_CBR) != 0) return 380;
  return acknowledged(h, 381, 382);
}

int da_get_bootloader_feature(int h, uint32_t feature) {
  if (com_send_byte(h, chip::DA_BOOTLOADER_FEATURE) != 0) return 950;
  if (com_send_dword(h, feature) != 0) return 951;
  uint32_t status = 0;
  if (com_recv_dword(h, &status) != 0) return 952;
  if (status == 0) {
    uint32_t d = 0;
    if (com_recv_dword(h, &d) != 0) return 953;
    if (com_recv_dword(h, &d) != 0) return 954;
    return 0;
  }
  log_printf("Feature info(%u) not found, target flash is empty \n", feature);
  return 0;
}

// ------------------------------------------------------------ boot loaders

namespace {

struct BootLoaderProfile {
  FileInfo info;
  uint32_t bl_attribute = 0;
};

int send_profile(int h, int index, const BootLoaderProfile& p) {
  const uint8_t dev = chip::kFlashDevSerialNor;
  log_printf("da_write_boot_loader : send BL[%d] - BL_EXIST_MAGIC(0x%02X).\n", index, ACK);
  if (com_send_byte(h, ACK) != 0) return 816;
  log_printf("DA_cmd::CMD_DownloadBootLoader(): send BL[%d] - BL_DEV(0x%02X).\n", index, dev);
  if (com_send_byte(h, dev) != 0) return 817;
  log_printf("DA_cmd::CMD_DownloadBootLoader(): send BL[%d] - BL_TYPE(0x%04X).\n", index,
             p.info.file_type);
  if (com_send_word(h, static_cast<uint16_t>(p.info.file_type)) != 0) return 818;
  log_printf("DA_cmd::CMD_DownloadBootLoader(): send BL[%d] - BL_BEGIN_DEV_ADDR(0x%08X).\n", index,
             p.info.load_address);
  if (com_send_dword(h, p.info.load_address) != 0) return 819;
  const bool no_max = p.info.max_size == 0xFFFFFFFFu;
  const uint32_t boundary = p.info.load_address + (no_max ? p.info.file_length : p.info.max_size);
  log_printf("DA_cmd::CMD_DownloadBootLoader(): send BL[%d] - BL_BOUNDARY_DEV_ADDR(0x%08X).\n",
             index, boundary);
  if (com_send_dword(h, boundary) != 0) return no_max ? 820 : 821;

  struct Field {
    const char* name;
    int width;
    uint32_t value;
    int code;
  };
  const Field fields[] = {
      {"BL_ATTRIBUTE", 4, p.bl_attribute, 822},
      {"BL_MAX_SIZE", 4, p.info.max_size, 823},
      {"AC_C enable", 1, 0, 824},
      {"AC Final Offset", 4, p.info.content_offset, 825},
      {"AC Length", 4, 0, 826},
      {"BL_SIZE", 4, p.info.file_length, 827},
      {"BL_RESERVED_BLOCK", 1, 0, 828},
      {"BL_ALIGN_TYPE", 1, 0, 829},
      {"BL_FILEINFO_ATTR", 4, p.info.attribute, 830},
  };
  for (const Field& f : fields) {
    log_printf("DA_cmd::CMD_DownloadBootLoader(): send BL[%d] - %s(0x%08X).\n", index, f.name,
               f.value);
    const int r = f.width == 1 ? com_send_byte(h, static_cast<uint8_t>(f.value))
                               : com_send_dword(h, f.value);
    if (r != 0) return f.code;
  }
  log_printf("DA_cmd::CMD_DownloadBootLoader(): wait for ACK.");
  int r = acknowledged(h, 831, 832);
  if (r != 0) return r;
  log_printf("DA_cmd::CMD_DownloadBootLoader(): ACK(0x%02X) OK!", ACK);
  return 0;
}

// Sends one boot loader in packets, each confirmed by CONT_CHAR.
int send_boot_loader_data(int h, const RomImage& image) {
  constexpr uint64_t kAnswerLimitMs = 10000;
  for (size_t off = 0; off < image.length; off += kPacketLength) {
    const uint32_t n = static_cast<uint32_t>(std::min<size_t>(kPacketLength, image.length - off));
    const uint8_t* block = image.data.data() + off;
    if (com_send_byte(h, ACK) != 0) return 837;
    if (com_send_data(h, block, n) != 0) return 838;
    if (com_send_word(h, byte_sum16(block, n)) != 0) return 839;
    const uint64_t sent_at = tick_ms();
    for (;;) {
      uint8_t b = 0;
      if (com_recv_byte_without_retry(h, &b) == 0) {
        if (b == CONT_CHAR) break;
        if (b == chip::STOP_CHAR || b == NACK) return 840;
      }
      if (tick_ms() - sent_at > kAnswerLimitMs) {
        log_printf("[ERROR] Wait DA response timeout in write BLs!!\n");
        return 1;
      }
    }
  }
  return 0;
}

}  // namespace

int da_write_boot_loader(int h, const ImageSet& boot_images) {
  if (boot_images.size() > 4) return 800;
  std::vector<BootLoaderProfile> profiles(boot_images.size());
  for (size_t i = 0; i < boot_images.size(); ++i) {
    profiles[i].info = read_file_info(boot_images[i]);
    const auto at = find_image_block(boot_images[i], chip::kBlockTypeBootLoaderInfo, 12);
    if (!at) {
      log_printf("ERROR : da_write_boot_loader() : no boot-loader info block in image %zu\n", i);
      return 801;
    }
    profiles[i].bl_attribute = le32(boot_images[i].data.data() + *at + 8);
  }
  const uint8_t dev = chip::kFlashDevSerialNor;
  const uint32_t count = static_cast<uint32_t>(boot_images.size());

  log_printf("da_write_boot_loader:: send Format HB command\n");
  if (com_send_byte(h, chip::DA_FORMAT_HB) != 0) return 802;
  log_printf("da_write_boot_loader:: send Flash Dev\n");
  log_printf("Set flash type: SF\n");
  if (com_send_byte(h, dev) != 0) return 803;
  log_printf("da_write_boot_loader 0x%x\n", dev);
  uint8_t b = 0;
  if (com_recv_byte(h, &b) != 0) return 804;
  log_printf("da_write_boot_loader com_recv_byte response 0x%0x\n", b);
  if (b != ACK) {
    uint32_t err = 0;
    if (com_recv_dword(h, &err) != 0) return 805;
    log_printf("da_write_boot_loader com_recv_byte response 0x%04x\n", err);
    log_printf("[WARNING]Format HB error!!! err(%u)\n", err);
  }

  log_printf("da_write_boot_loader::DA_DOWNLOAD_BLOADER_CMD(0x%02X).\n",
             chip::DA_DOWNLOAD_BLOADER_CMD);
  if (com_send_byte(h, chip::DA_DOWNLOAD_BLOADER_CMD) != 0) return 806;
  log_printf("da_write_boot_loader::  check code region access right..");
  if (com_recv_byte(h, &b) != 0) return 807;
  log_printf("da_write_boot_loader DA_DOWNLOAD_BLOADER_CMD response 0x%0x\n", b);
  if (b != ACK) return agent_error(h, 808);
  int r = 0;

  log_printf("da_write_boot_loader:: send PACKET SIZE(0x%08X)\n", kPacketLength);
  if (com_send_dword(h, kPacketLength) != 0) return 809;

  log_printf("da_write_boot_loader send Flash Device Type(0x%02X)\n", dev);
  if (com_send_byte(h, dev) != 0) return 810;
  if (com_recv_byte(h, &b) != 0) return 811;
  log_printf("da_write_boot_loader  check Flash Device Type... response 0x%x\n", b);
  if (b != ACK) {
    r = agent_error(h, 812);
    log_printf("da_write_boot_loader send 0x%x com_recv_dword 0x%4x\n", dev, r);
    return r;
  }

  log_printf("da_write_boot_loader:: check Header Block..\n");
  if (com_recv_data_chk_len(h, &b, 1) != 0) return 813;
  log_printf("da_write_boot_loader check Header Block response 0x%x\n", b);
  if (b == ACK) log_printf("da_write_boot_loader:: 1st download ...\n");
  else if (b == CONT_CHAR) log_printf("da_write_boot_loader:: updating ... \n");
  else return agent_error(h, 814);

  log_printf("da_write_boot_loader: send BL Numers(0x%08X).\n", count);
  if (com_send_dword(h, count) != 0) return 815;
  log_printf("da_write_boot_loader ask DA to format HB (0x%02X)\n", ACK);
  if (com_send_byte(h, ACK) != 0) return 810;
  log_printf("da_write_boot_loader ask DA to check HB exist or not (0x%02X)\n", NACK);
  if (com_send_byte(h, NACK) != 0) return 810;
  if (com_recv_byte(h, &b) != 0) return 811;
  log_printf("da_write_boot_loader  DA check HB... response 0x%x\n", b);
  if (b != ACK) {
    r = agent_error(h, 812);
    log_printf("da_write_boot_loader DA check HB... response error (com_recv_dword 0x%4x)\n", r);
    return r;
  }

  SetDownloadProgress(38);
  for (size_t i = 0; i < profiles.size(); ++i) {
    if ((r = send_profile(h, static_cast<int>(i), profiles[i])) != 0) return r;
  }
  log_printf("DA_cmd::CMD_DownloadBootLoader(): Set BL Profiles - wait for ACK.");
  if ((r = acknowledged(h, 833, 834)) != 0) return r;
  log_printf("DA_cmd::CMD_DownloadBootLoader(): Set BL Profiles - ACK(0x%02X) OK!\n", ACK);
  log_printf("DA_cmd::CMD_DownloadBootLoader(): BL Self Update Check - wait for ACK.\n");
  if ((r = acknowledged(h, 835, 836)) != 0) return r;
  log_printf("DA_cmd::CMD_DownloadBootLoader(): BL Self Update Check - ACK(0x%02X) OK!\n", ACK);
  SetDownloadProgress(40);

  for (size_t k = 0; k < boot_images.size(); ++k) {
    if ((r = send_boot_loader_data(h, boot_images[k])) != 0) return r;
    SetDownloadProgress(40 + static_cast<int>(k + 1) * (8 / static_cast<int>(count)));
  }

  log_printf(
      "DA_cmd::CMD_DownloadBootLoader(): wait for post-process of download bootloader.\n");
  if (com_recv_data_chk_len(h, &b, 1) != 0) return 841;
  log_printf("da_write_boot_loader download finish response is 0x%0x\n", b);
  if (b == ACK) {
    uint32_t status = 0;
    if (com_recv_dword(h, &status) != 0) return 843;
    log_printf("da_write_boot_loader download finish response status is 0x%04x\n", status);
    return 0;
  }
  r = agent_error(h, 842);
  log_printf("DA_cmd::CMD_DownloadBootLoader(): error code: (%d). ", r);
  return r;
}

// ------------------------------------------------------------ flash writes

int find_cbr_block(const ImageSet& images, CbrBlock* block) {
  *block = CbrBlock{};
  for (const RomImage& img : images) {
    if (img.file_type != chip::kFileTypePrimaryKapra) continue;
    const auto at = find_image_block(img, chip::kBlockTypeCbrInfo, 16);
    if (!at) return 410;
    const uint8_t* b = img.data.data() + *at;
    block->version = b[3];
    block->first = le32(b + 8);
    block->second = le32(b + 12);
  }
  return 0;
}

int da_read_cbr_info(int h, uint32_t info[8]) {
  if (com_send_byte(h, chip::DA_READ_CBR_INFO) != 0) return 940;
  int r = acknowledged(h, 941, 4007);
  if (r != 0) return r;
  for (int i = 0; i < 6; ++i) {
    if (com_recv_dword(h, &info[i]) != 0) return 942 + i;
  }
  uint8_t b = 0;
  if (com_recv_byte(h, &b) != 0) return 948;
  info[6] = b;
  if (com_recv_dword(h, &info[7]) != 0) return 949;
  return 0;
}

int da_create_cbr(int h, uint32_t first, uint32_t zero, uint32_t second_a, uint32_t second_b,
                  uint32_t sixteen, uint8_t zero_byte, uint32_t version) {
  if (com_send_byte(h, chip::DA_CREATE_CBR) != 0) return 1;
  if (com_send_dword(h, first) != 0) return 4;
  if (com_send_dword(h, zero) != 0) return 5;
  if (com_send_dword(h, second_a) != 0) return 6;
  if (com_send_dword(h, second_b) != 0) return 7;
  if (com_send_dword(h, sixteen) != 0) return 8;
  if (com_send_byte(h, zero_byte) != 0) return 10;
  if (com_send_dword(h, version) != 0) return 11;
  return acknowledged(h, 12, 13);
}

int get_CBRinfo(int h, const CbrBlock& block) {
  uint32_t info[8] = {};
  const int r = da_read_cbr_info(h, info);
  if (r == 0) {
    if (info[7] != block.version) return 3166;
    if (info[1] != block.first || info[3] != block.second) return 3158;
    return 0;
  }
  if (r == static_cast<int>(chip::kErrNoCbr)) {
    if (block.first == 0) return 0;
    return da_create_cbr(h, block.first, 0, block.second, block.second, 16, 0, block.version);
  }
  return r;
}

int SV5_CMD_SetMemBlock(int h, const ImageSet& images, uint8_t* unchanged_blocks) {
  if (com_send_byte(h, chip::DA_SET_MEM_BLOCK) != 0) return 470;
  if (com_send_byte(h, NACK) != 0) return 471;
  if (com_send_byte(h, static_cast<uint8_t>(images.size())) != 0) return 472;
  for (const RomImage& img : images) {
    const uint32_t begin = img.load_address & chip::kLoadAddressMask;
    const uint32_t end = begin + img.length - 1;
    log_printf("send MEM_BEGIN_ADDR(0x%08X)\n", begin);
    if (com_send_dword(h, begin) != 0) return 473;
    log_printf("send MEM_END_ADDR(0x%08X)\n", end);
    if (com_send_dword(h, end) != 0) return 474;
    log_printf("send IMAGE_TYPE(0x%08X)\n", img.file_type);
    if (com_send_dword(h, img.file_type) != 0) return 475;
    const int r = acknowledged(h, 476, 477);
    if (r != 0) return r;
  }
  uint8_t b = 0;
  if (com_recv_byte(h, &b) != 0) return 478;
  *unchanged_blocks = b;
  log_printf("UNCHANED_DATA_BLOCKS=(0x%02X)\n", b);
  if (com_recv_byte(h, &b) != 0) return 479;
  if (b == ACK) {
    for (size_t i = 0; i < images.size(); ++i) {
      uint32_t format_time = 0;
      if (com_recv_dword(h, &format_time) != 0) return 480;
      log_printf("bin index = %zu format time = %u\n", i, format_time);
      for (uint32_t t = 0; t < format_time; ++t) {
        log_printf("Wait bin[%zu] format time %u/%u\n", i, t, format_time);
        if (com_recv_byte(h, &b) != 0) return 481;
      }
    }
  }
  if (com_recv_data_chk_len(h, &b, 1) != 0) return 482;
  return 0;
}

int da_erase_kapra_info(int h) {
  log_printf("Send DA_ERASE_KAPRA_INFO(0x%02X).\n", chip::DA_ERASE_KAPRA_INFO);
  if (com_send_byte(h, chip::DA_ERASE_KAPRA_INFO) != 0) return 4062;
  uint32_t info_addr = 0, rom_addr = 0, blk_addr = 0, pc_addr = 0;
  if (com_recv_dword(h, &info_addr) != 0) return 490;
  log_printf("get the target_KapraInfo_addr: 0x%x\n", info_addr);
  if (com_recv_dword(h, &rom_addr) != 0) return 491;
  log_printf("get the target_rom_addr: 0x%x\n", rom_addr);
  if (com_recv_dword(h, &blk_addr) != 0) return 492;
  log_printf("get the target_blk_addr: 0x%x\n", blk_addr);
  if (rom_addr == 0) {
    log_printf("Target address is zero. Do nothing!\n");
    return 0;
  }
  if (com_recv_dword(h, &pc_addr) != 0) return 493;
  log_printf("get the pc_rom_addr: 0x%x\n", pc_addr);
  uint8_t b = 0;
  if (com_recv_byte(h, &b) != 0) return 494;
  if (b != ACK) return 0;
  if (com_recv_byte(h, &b) != 0) return 495;
  if (b != ACK) return 496;
  log_printf("ERASE DONE!\n");
  return 0;
}

namespace {

// After error 3065 the agent fills the line with 0xE1 until its receiver is
// clean; the first other byte is its answer. Bounded in time.
int drain_fill_bytes(int h, uint8_t* answer) {
  const uint64_t start = tick_ms();
  for (;;) {
    uint8_t b = 0;
    const int r = com_recv_data_chk_len(h, &b, 1);
    if (r != 0) log_printf("fail, Err(%d)\n", r);
    else if (b != chip::kRxDrainByte) {
      *answer = b;
      return 0;
    }
    if (tick_ms() - start > kDrainLimitMs) {
      log_printf("ERROR : no answer after the 0xE1 fill within %llu ms\n",
                 static_cast<unsigned long long>(kDrainLimitMs));
      return 563;
    }
  }
}

}  // namespace

int da_write_data(int h, const ImageSet& images, uint32_t packet_length, uint8_t unchanged_blocks) {
  log_printf("Send DA_WRITE_CMD(0x%02X).\n", chip::DA_WRITE_CMD);
  if (com_send_byte(h, chip::DA_WRITE_CMD) != 0) return 550;
  int r = acknowledged(h, 551, 552, true);
  if (r != 0) return r;
  if (com_send_byte(h, 1) != 0) return 553;
  log_printf("Packet Length: %u\n", packet_length);
  if (com_send_dword(h, packet_length) != 0) return 554;
  log_printf("wait for DA to save unchanged data\n");
  if (unchanged_blocks) {
    const unsigned long pause = static_cast<unsigned long>(unchanged_blocks) * 229376ul / 100000ul;
    log_printf("Sleep(%lums)=UNCHANED_DATA_BLOCKS(%d)x32KWx70ns.\n", pause, unchanged_blocks);
    sleep_ms(static_cast<uint32_t>(pause));
  }
  if ((r = acknowledged(h, 555, 556, true)) != 0) return r;
  if ((r = acknowledged(h, 557, 558, true)) != 0) return r;

  SetDownloadProgress(70);
  uint64_t total = 0;
  for (const RomImage& img : images) total += img.length;
  uint64_t sent = 0;

  for (size_t i = 0; i < images.size(); ++i) {
    const RomImage& img = images[i];
    uint64_t image_sent = 0;
    for (size_t off = 0; off < img.length; off += packet_length) {
      const uint32_t n = static_cast<uint32_t>(std::min<size_t>(packet_length, img.length - off));
      const uint8_t* packet = img.data.data() + off;
      const uint16_t sum = byte_sum16(packet, n);
      unsigned retry = 0;
      for (;;) {
        if (com_send_byte(h, ACK) != 0) {
          log_printf("Fail to Send ACK !!\n");
          return 559;
        }
        if (com_send_data(h, packet, n) != 0) {
          log_printf("Fail to Send Packet Frame !!\n");
        } else {
          const uint8_t cs[2] = {static_cast<uint8_t>(sum >> 8), static_cast<uint8_t>(sum)};
          if (com_send_data(h, cs, 2) != 0) log_printf("Fail to Send Packet checksum !!\n");
        }
        uint8_t b = 0;
        if (com_recv_data_chk_len(h, &b, 1) != 0) {
          log_printf("Fail to Read CONT_CHAR !!\n");
          return 560;
        }
        if (b == CONT_CHAR) {
          sent += n;
          image_sent += n;
          SetDownloadProgress(70 + static_cast<int>(25.0 * static_cast<double>(sent) /
                                                    static_cast<double>(total)));
          break;
        }
        uint32_t err = 0;
        if (com_recv_dword(h, &err) != 0) {
          log_printf("Fail to Read Error code from DA !!\n");
          return 561;
        }
        bool have_answer = false;
        uint8_t answer = 0;
        if (err == chip::kErrRetransmitDrain) {
          if ((r = drain_fill_bytes(h, &answer)) != 0) return r;
          have_answer = true;
        } else if (err < chip::kErrRetransmitFirst || err > chip::kErrRetransmitLast) {
          log_printf("(%d): abort transmission!", static_cast<int>(err));
          return err == 0 ? 561 : static_cast<int>(err);
        }
        if (retry == 3) {
          log_printf("Retry(%u): send NACK(0x%02X) to wakeup DA to stop!\n", retry, NACK);
          if (com_send_byte(h, NACK) != 0)
            log_printf("Retry(%u): %lu bytes sent.\n", retry, static_cast<unsigned long>(sent));
          return 562;
        }
        ++retry;
        log_printf("Retry(%u): (%d): start to re-transmit.\n", retry, static_cast<int>(err));
        log_printf("Retry(%u): wait for DA clean it's RX buffer\n", retry);
        if (!have_answer) {
          const int rr = com_recv_data_chk_len(h, &answer, 1);
          if (rr != 0) {
            log_printf("fail, Err(%d)\n", rr);
            return 563;
          }
        }
        if (answer != ACK) {
          log_printf("Retry(%u): wrong ack(0x%02X) return!", retry, answer);
          return 564;
        }
        if (com_send_byte(h, CONT_CHAR) != 0) {
          log_printf("Fail to Send CONT_CHAR !!\n");
          return 565;
        }
        log_printf("send CONT_CHAR to wakeup DA to start recieving again.\n");
        log_printf("Retry(%u): re-transmission this frame, offset(%lu).", retry,
                   static_cast<unsigned long>(off));
      }
    }
    log_printf("Image[%zu]: %lu bytes sent\n", i, static_cast<unsigned long>(image_sent));
  }

  uint8_t b = 0;
  log_printf("wait for DA to write all data to flash\n");
  if (com_recv_data_chk_len(h, &b, 1) != 0) return 566;
  log_printf("wait for DA to perform unchanged data recovery.\n");
  if ((r = acknowledged(h, 567, 568, true)) != 0) return r;
  log_printf("wait for DA to perform ProcessInfo.\n");
  if (com_recv_data_chk_len(h, &b, 1) != 0) return 569;
  if (b != ACK) {
    r = agent_error(h, 570);
    log_printf("DA ProcessInfo fail, da_ret = %d.\n", r);
    return r;
  }

  SetDownloadProgress(98);
  log_printf("verify image checksum. for normal chip\n");
  for (size_t i = 0; i < images.size(); ++i) {
    const RomImage& img = images[i];
    if (img.file_type == chip::kFileTypeBootCert) continue;
    const uint16_t sum = byte_sum16(img.data.data(), img.length);
    log_printf("Verifying %s\n", img.file_type_name.c_str());
    log_printf("Sending ckecksum (0x%04X)\n", sum);
    if (com_send_word(h, sum) != 0) return 571;
    if (com_recv_data_chk_len(h, &b, 1) != 0) {
      log_printf("Get checksum from DA failed !!\n");
      return 572;
    }
    if (b == ACK) {
      log_printf("Checksum matched (image index = %zu)\n", i);
      continue;
    }
    log_printf("Checksum mismatched! res = 0x%02x\n", b);
    uint16_t on_flash = 0;
    if (com_recv_word(h, &on_flash) != 0) return 573;
    log_printf("[ERROR]checksumOnFlash = 0x%04X\n", on_flash);
    return 4009;
  }
  log_printf("write data OK\n");
  return 0;
}

int da_write_nor_images(int h, const ImageSet& main_images, uint32_t packet_length) {
  CbrBlock block;
  int r = find_cbr_block(main_images, &block);
  if (r != 0) {
    log_printf("ERROR : control block region info not found in PRIMARY_KAPRA image\n");
    return r;
  }
  log_printf("get_CBRinfo...\n");
  if ((r = get_CBRinfo(h, block)) != 0) return r;
  log_printf("SV5_CMD_SetMemBlock...\n");
  uint8_t unchanged = 0;
  if ((r = SV5_CMD_SetMemBlock(h, main_images, &unchanged)) != 0) return r;
  log_printf("SV5_CMD_ERASE_KAPRA_INFO...\n");
  if ((r = da_erase_kapra_info(h)) != 0) return r;
  SetDownloadProgress(60);
  return da_write_data(h, main_images, packet_length, unchanged);
}

int da_stage(int h, const RomImage& nor_flash_table, const RomImage& nand_flash_table,
             const ImageSet& boot_images, const ImageSet& main_images) {
  SetDownloadProgress(30);
  log_printf("Connecting to DA...\n");
  int r = da_sync(h, nor_flash_table, nand_flash_table);
  if (r != 0) return r;
  SetDownloadProgress(32);
  log_printf("Formatting CBR...\n");
  if ((r = da_format_cbr(h)) != 0) return r;
  SetDownloadProgress(35);
  if (!boot_images.empty()) {
    log_printf("Write Boot loader...\n");
    r = da_write_boot_loader(h, boot_images);
  } else {
    log_printf("Get boot loader feature...\n");
    r = da_get_bootloader_feature(h, 0);
  }
  if (r != 0) return r;
  SetDownloadProgress(50);
  if (!main_images.empty()) {
    log_printf("Write NOR images...\n");
    r = da_write_nor_images(h, main_images, kPacketLength);
  }
  return r;
}

}  // namespace flashferry

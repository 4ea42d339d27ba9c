#include "agent.h"
#include "bootrom.h"
#include "report.h"
#include "serial.h"

namespace flashferry {
namespace {

constexpr int kOpenTries = 202;
constexpr uint32_t kOpenPauseMs = 100;
constexpr uint32_t kBaudrate = 115200;

}  // namespace

int DownloadFirmware(const RomImage& first_stage, const RomImage& second_stage,
                     const RomImage& nor_flash_table, const RomImage& nand_flash_table,
                     const RomImage& epp, const ImageSet& boot_images, const ImageSet& main_images,
                     const ExternalMemorySetting& ems, int port_number) {
  int h = -1;
  bool opened = false;
  for (int i = 0; i < kOpenTries; ++i) {
    sleep_ms(kOpenPauseMs);
    if (com_open(&h, kBaudrate, port_number) == 0) {
      opened = true;
      break;
    }
    com_close(&h);
  }
  if (!opened) {
    log_printf("ERROR : Failed to open the communication port, Timeout (20 sec)\n");
    return 1011;
  }
  log_printf("handel (%d)\n", h);

  int r = bootrom_stage(h, first_stage, second_stage, epp, ems);
  if (r != 0) {
    log_printf("Download failed in BootROM stage: error=%u\n", static_cast<unsigned>(r));
    com_close(&h);
    return r;
  }
  r = da_stage(h, nor_flash_table, nand_flash_table, boot_images, main_images);
  if (r != 0) log_printf("Download failed in DA stage: error=%u\n", static_cast<unsigned>(r));
  if (com_close(&h) != 0) log_printf("Failed to close the communication port\n");
  return r;
}

int exit_status_for(int result) {
  if (result == 0) return 0;
  const int status = result & 0xFF;
  return status != 0 ? status : 255;
}

int flashferry_main(int argc, char** argv) {
  log_printf("enter main() : argc = [%d]\n", argc);
  SetDownloadProgress(0);
  std::string cfg_path, da_path;
  int port = 0;
  int r = ParseArguments(argc, argv, &cfg_path, &da_path, &port);
  if (r != 0) {
    log_printf("ERROR: Parse input arguments fail! ParseArguments() ret = %d\n", r);
    SetDownloadResult(1002);
    return 1002;
  }

  SetDownloadProgress(1);
  FirmwareConfig cfg;
  ExternalMemorySetting ems;
  RomImage first_stage, second_stage, epp, nor_table, nand_table;
  ImageSet boot_images, main_images;

  struct Piece {
    const char* name;
    RomImage* record;
    uint32_t load_address;
    bool needed;
  };
  const Piece pieces[] = {
      {"INT_SYSRAM", &first_stage, 0x70007000, true},
      {"EXT_RAM", &second_stage, 0x10020000, true},
      {"EPP", &epp, 0x70008000, false},
      {"NOR_FLASH_TABLE", &nor_table, 0, true},
      {"NAND_FLASH_TABLE", &nand_table, 0, true},
  };

  r = ParseConfigFile(cfg_path, &cfg, &ems);
  if (r != 0) {
    log_printf("Native Downloader end, ParseConfigFile() failed ,ret = %d.\n", r);
  } else {
    SetDownloadProgress(2);
    for (const Piece& p : pieces) {
      const int pr = load_DA(p.record, da_path + "/" + p.name, p.load_address);
      if (pr == 0) continue;
      if (!p.needed) {
        log_printf("WARNING: load_DA() %s fail! ret = %d, It's fine for QX3100 platofrm.\n",
                   p.name, pr);
        continue;
      }
      log_printf("ERROR: load_DA() %s fail! ret = %d\n", p.name, pr);
      log_printf("Native Downloader end, load_DA() failed ,ret = %d.\n", pr);
      r = pr;
      break;
    }
  }
  if (r == 0) {
    SetDownloadProgress(3);
    r = load_SW_images(&boot_images, cfg.boot_region);
    if (r != 0) {
      log_printf("ERROR: load_SW_images() boot regin images fail! ret = %d\n", r);
    } else {
      r = load_SW_images(&main_images, cfg.main_region);
      if (r != 0) log_printf("ERROR: load_SW_images() main regin images fail! ret = %d\n", r);
    }
    if (r != 0) log_printf("Native Downloader end, load_SW_images() failed ,ret = %d.\n", r);
  }
  if (r == 0) {
    SetDownloadProgress(5);
    r = DownloadFirmware(first_stage, second_stage, nor_table, nand_table, epp, boot_images,
                         main_images, ems, port);
  }

  for (const Piece& p : pieces) release_image(p.record);
  release_cfg_images_name(&cfg);
  release_image_set(&boot_images);
  release_image_set(&main_images);

  if (r == 0) SetDownloadProgress(100);
  else SetDownloadResult(r);
  log_printf("Native Downloader end, ret = %d \n", r);
  return r;
}

}  // namespace flashferry

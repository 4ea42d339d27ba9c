// Download-agent stage: synchronisation, flash tables, control block region,
// boot loaders and the main-image writes.
#pragma once
#include "images.h"

#include <cstdint>

namespace flashferry {

inline constexpr uint32_t kPacketLength = 4096;
// The agent announces itself within this time after it was started.
inline constexpr uint64_t kSyncWaitLimitMs = 30000;
// Bound of the wait for the end of the agent's 0xE1 fill after error 3065.
inline constexpr uint64_t kDrainLimitMs = 10000;

int da_sync(int h, const RomImage& nor_flash_table, const RomImage& nand_flash_table);
int da_send_flash_table(int h, const RomImage& table, uint32_t record_size);
int da_format_cbr(int h);
int da_write_boot_loader(int h, const ImageSet& boot_images);
int da_get_bootloader_feature(int h, uint32_t feature);

// Control-block-region values of the firmware.
struct CbrBlock {
  uint32_t version = 0;
  uint32_t first = 0;
  uint32_t second = 0;
};

// The region block of the last PRIMARY_KAPRA image; 410 when such an image
// has none among its first 10 blocks.
int find_cbr_block(const ImageSet& images, CbrBlock* block);

int da_write_nor_images(int h, const ImageSet& main_images, uint32_t packet_length);
int get_CBRinfo(int h, const CbrBlock& block);
int da_read_cbr_info(int h, uint32_t info[8]);
int da_create_cbr(int h, uint32_t first, uint32_t zero, uint32_t second_a, uint32_t second_b,
                  uint32_t sixteen, uint8_t zero_byte, uint32_t version);
int SV5_CMD_SetMemBlock(int h, const ImageSet& images, uint8_t* unchanged_blocks);
int da_erase_kapra_info(int h);
int da_write_data(int h, const ImageSet& images, uint32_t packet_length, uint8_t unchanged_blocks);

// The agent half of a download on an open port; 0 or the failing code.
int da_stage(int h, const RomImage& nor_flash_table, const RomImage& nand_flash_table,
             const ImageSet& boot_images, const ImageSet& main_images);

// A whole download: opens the port, runs both stages, closes the port.
int DownloadFirmware(const RomImage& first_stage, const RomImage& second_stage,
                     const RomImage& nor_flash_table, const RomImage& nand_flash_table,
                     const RomImage& epp, const ImageSet& boot_images, const ImageSet& main_images,
                     const ExternalMemorySetting& ems, int port_number);

// The program: options, configuration, loading, download, clean-up and the
// published result. Returns the full result code.
int flashferry_main(int argc, char** argv);
// Exit status of a result: never 0 for a failed run.
int exit_status_for(int result);

}  // namespace flashferry

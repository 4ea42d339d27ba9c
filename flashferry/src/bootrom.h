// Boot-ROM stage: handshake, watchdog, power key, remap, external-memory
// set-up program and the two download-agent stages.
#pragma once
#include "images.h"

#include <cstdint>

namespace flashferry {

int bootrom_send_cmd(int h, uint8_t cmd);
int bootrom_send_dword_echo(int h, uint32_t value);
int bootrom_read16(int h, uint32_t address, uint16_t* value);
int bootrom_write16(int h, uint32_t address, uint16_t value);
int bootrom_read32(int h, uint32_t address, uint32_t* values, uint32_t count);
int bootrom_write32(int h, uint32_t address, const uint32_t* values, uint32_t count);

int bootrom_connect(int h);
int bootrom_disable_watchdog(int h);
int bootrom_get_bb_code(int h, uint16_t* code);
int bootrom_latch_powerkey(int h);
int bootrom_set_remap(int h, bool execute_in_place);
int bootrom_send_epp(int h, const RomImage& epp, const ExternalMemorySetting& ems);
int bootrom_send_da(int h, const RomImage& stage);
int bootrom_jump_to_da(int h, const RomImage& first_stage);

// Exclusive or of the data's 16-bit little-endian words (an odd length counts
// as if one zero byte followed).
uint16_t da_xor_checksum(const uint8_t* data, size_t len);

// Chooses the DRAM setting for the flash id read from the modem: 0 with the
// entry index, or 537, 538, 539 or 540.
int choose_dram_setting(const ExternalMemorySetting& ems, const uint16_t flash_id[8],
                        uint32_t* index);
// Fills the 256-byte parameter block of the set-up program; 0 or 541.
int build_epp_param(const ExternalMemorySetting& ems, uint32_t index, uint8_t out[256]);

// The boot-ROM half of a download on an open port; 0 or the failing code
// (the port stays open either way).
int bootrom_stage(int h, const RomImage& first_stage, const RomImage& second_stage,
                  const RomImage& epp, const ExternalMemorySetting& ems);

}  // namespace flashferry

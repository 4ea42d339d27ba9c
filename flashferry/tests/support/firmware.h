// Generated firmware sets: region images with their header blocks, the
// download-agent pieces and the configuration file naming them.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace flashferry::sim {

struct ImageSpec {
  std::string name;
  uint16_t file_type = 256;
  uint32_t load_address = 0;
  uint32_t size = 4096;             // whole file, header blocks included
  uint32_t max_size = 0xFFFFFFFF;
  uint32_t content_offset = 0x200;
  uint32_t attribute = 0;
  bool bl_info = false;             // a boot-loader-info block (type 1)
  uint32_t bl_attribute = 0;
  bool cbr_info = false;            // a control-block-region block (type 0x20E)
  uint8_t cbr_version = 1;
  uint32_t cbr_first = 0;
  uint32_t cbr_second = 0;
  uint32_t seed = 1;
};

std::vector<uint8_t> make_image(const ImageSpec& layout);

struct FirmwareSetSpec {
  std::vector<ImageSpec> boot;
  std::vector<ImageSpec> main;
  std::vector<std::string> cbr_files = {"CBR.bin"};
  bool with_cbr_header = true;
  // Lines of the external-memory section (after its header line).
  std::string external_memory =
      "  parameters_version: v2\n"
      "  PMIC: QP4200\n"
      "  emi:\n"
      "    - flash_info:\n"
      "        flash_type: SF\n"
      "        id_length: 3\n"
      "        flash_id: [0xEF, 0x40, 0x18]\n"
      "        memory_type: DDR_166\n"
      "        EMI_CONI: 0x00123456   # timing\n";
  uint32_t da1_size = 3000;
  uint32_t da2_size = 5001;
  uint32_t epp_size = 1500;
  bool with_epp = true;
  uint32_t nor_records = 4;
  uint32_t nand_records = 2;
};

struct FirmwareSet {
  std::string dir;
  std::string cfg_path;
  std::string da_dir;
};

// Writes the set into dir (created when missing).
FirmwareSet write_firmware_set(const std::string& dir, const FirmwareSetSpec& layout);
void write_file(const std::string& path, const std::vector<uint8_t>& data);
std::vector<uint8_t> read_file(const std::string& path);
std::vector<uint8_t> pattern_bytes(size_t n, uint32_t seed);

// The usual set: two boot loaders (10,000 and 300 bytes), a PRIMARY_KAPRA
// image and a BOOT_CERT image.
FirmwareSetSpec standard_set();

}  // namespace flashferry::sim

// Options, the configuration file, the download-agent pieces and the region
// images held in memory.
#pragma once
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace flashferry {

inline constexpr size_t kMaxPathLength = 256;
inline constexpr size_t kMaxRegionImages = 16;
inline constexpr size_t kMaxMemoryEntries = 8;

inline constexpr const char* kDefaultCfgPath = "/system/etc/firmware/EXT_MODEM_BB.cfg";
inline constexpr const char* kDefaultDaPath = "/system/etc/firmware/downloader_da_3100/";

struct RomImage {
  std::vector<uint8_t> data;  // the whole file
  bool present = false;       // false: not loaded
  uint32_t length = 0;
  uint32_t load_address = 0;
  uint32_t file_type = 0;
  std::string file_type_name;
  uint32_t reserved = 0;
};

using ImageSet = std::vector<RomImage>;

struct FirmwareConfig {
  std::vector<std::string> boot_region;
  std::vector<std::string> cbr_region;
  std::vector<std::string> main_region;
};

// Register layouts of one DRAM setting; word 0 is the memory type. These go
// to the modem unchanged, so their order is part of the wire format.
inline constexpr size_t kDramV05Words = 22;
inline constexpr size_t kDramV06Words = 25;
inline constexpr size_t kDramOtherWords = 15;
extern const char* const kDramV05Fields[kDramV05Words];
extern const char* const kDramV06Fields[kDramV06Words];

struct DramSetting {
  uint32_t words[kDramV06Words] = {};
};

struct ExternalRAMSetting {
  uint32_t ver = 0;
  uint32_t number = 0;
  uint32_t ramType = 0;
  DramSetting entries[kMaxMemoryEntries];
};

struct FlashIdEntry {
  uint32_t idNumber = 0;
  uint8_t id[12] = {};
};

struct FlashInfo {
  uint32_t ver = 0;
  uint32_t number = 0;
  uint32_t flashType = 0;  // 1 NAND, 2 NOR, 3 SF
  FlashIdEntry entries[kMaxMemoryEntries];
};

struct ExternalMemorySetting {
  uint32_t valid = 0;
  uint32_t bbType = 0;
  uint32_t cfgVer = 0;
  uint32_t pmic = 0;
  ExternalRAMSetting ram;
  FlashInfo flashInfo;
};

// Bytes of one DRAM setting for a RAM-setting version (88, 100 or 60).
size_t dram_setting_size(uint32_t ver);

const char* gfh_file_type_name(uint32_t type);

int ParseArguments(int argc, char** argv, std::string* cfg_path, std::string* da_path, int* port);
std::string GetBaseDirectory(const std::string& path);
int ParseConfigFile(const std::string& cfg_path, FirmwareConfig* cfg, ExternalMemorySetting* ems);
int GetRegionImagesNameFromCFG(FILE* f, const std::string& base_dir, const char* header,
                               const char* routine, std::vector<std::string>* list);
int GetExternalMemorySettingFromCFG(FILE* f, ExternalMemorySetting* ems);
int release_cfg_images_name(FirmwareConfig* cfg);

int load_DA(RomImage* record, const std::string& path, uint32_t load_address);
int load_image_and_set_address(RomImage* record, const std::string& path, uint32_t load_address);
int load_SW_images(ImageSet* set, const std::vector<std::string>& names);
void release_image(RomImage* record);
void release_image_set(ImageSet* set);

// Little-endian fields of an image's blocks.
uint16_t le16(const uint8_t* p);
uint32_t le32(const uint8_t* p);

// Offset of the first block of `type` among the first `max_blocks` blocks,
// walked from offset 0 by the blocks' size fields. A block must hold at least
// `need` bytes inside the file; a walk that cannot advance or leaves the file
// ends without a result.
std::optional<size_t> find_image_block(const RomImage& image, uint16_t type, size_t need,
                                       size_t max_blocks = 10);

// Image header fields.
struct FileInfo {
  uint32_t file_type = 0;
  uint32_t load_address = 0;
  uint32_t file_length = 0;
  uint32_t max_size = 0;
  uint32_t content_offset = 0;
  uint32_t attribute = 0;
};
FileInfo read_file_info(const RomImage& image);

// 16-bit sum of the bytes (carries dropped).
uint16_t byte_sum16(const uint8_t* data, size_t len);

}  // namespace flashferry

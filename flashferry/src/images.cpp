#include "images.h"

#include "chip.h"
#include "report.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace flashferry {

const char* const kDramV05Fields[kDramV05Words] = {
    "ramType",  "EMI_CONI", "EMI_CONJ", "EMI_CONK", "EMI_CONL", "EMI_CONN", "EMI_DRVA", "EMI_DRVB",
    "EMI_ODLA", "EMI_ODLB", "EMI_ODLC", "EMI_ODLD", "EMI_ODLE", "EMI_ODLF", "EMI_ODLG", "EMI_DUTA",
    "EMI_DUTB", "EMI_DUTC", "EMI_DUCA", "EMI_DUCB", "EMI_DUCE", "EMI_IOCL"};

const char* const kDramV06Fields[kDramV06Words] = {
    "ramType",  "EMI_CONI", "EMI_CONJ", "EMI_CONK", "EMI_CONL", "EMI_CONN", "EMI_DRVA",
    "EMI_DRVB", "EMI_ODLE", "EMI_ODLF", "EMI_ODLG", "EMI_ODLH", "EMI_ODLI", "EMI_ODLJ",
    "EMI_ODLK", "EMI_ODLL", "EMI_ODLM", "EMI_ODLN", "EMI_DUTA", "EMI_DUTB", "EMI_DUTC",
    "EMI_DUCA", "EMI_DUCB", "EMI_DUCE", "EMI_IOCL"};

size_t dram_setting_size(uint32_t ver) {
  if (ver == 5) return kDramV05Words * 4;
  if (ver == 6) return kDramV06Words * 4;
  return kDramOtherWords * 4;
}

const char* gfh_file_type_name(uint32_t type) {
  switch (type) {
    case 0: return "GFH_FILE_NONE";
    case 1: return "ARM_BL";
    case 2: return "ARM_EXT_BL";
    case 3: return "DUALMAC_DSP_BL";
    case 4: return "SCTRL_CERT";
    case 5: return "TOOL_AUTH";
    case 6: return "FILE_QVZ_RESERVED1";
    case 7: return "EPP";
    case 8: return "FILE_QVZ_RESERVED2";
    case 9: return "FILE_QVZ_RESERVED3";
    case 10: return "ROOT_CERT";
    case 11: return "AP_BL";
    case 256: return "PRIMARY_KAPRA";
    case 257: return "SECONDARY_KAPRA";
    case 258: return "ON_DEMAND_PAGING";
    case 259: return "THIRD_ROM";
    case 260: return "DSP_ROM";
    case 261: return "CACHED_DSP_ROM";
    case 262: return "FIRST_FACTORY_KAPRA";
    case 263: return "SECONDARY_FACTORY_KAPRA";
    case 264: return "VIVA";
    case 265: return "LTE_DSP_ROM";
    case 266: return "TINY_SYS_ROM1";
    case 267: return "TINY_SYS_ROM2";
    case 384: return "CUSTOM_PACK";
    case 385: return "LANGUAGE_PACK";
    case 386: return "JUMP_TABLE";
    case 512: return "FOTA_UE";
    case 768: return "SECURE_RO_S";
    case 769: return "SECURE_RO_ME";
    case 1024: return "CARD_DOWNLOAD_PACKAGE";
    case 1025: return "CONFIDENTIAL_BINARY";
    case 1152: return "FILE_SYSTEM";
    case 1280: return "BOOT_CERT";
    case 1281: return "BOOT_CERT_DUMMY_BIN";
    default: return "UNKNOW";
  }
}

uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

uint16_t byte_sum16(const uint8_t* data, size_t len) {
  uint32_t sum = 0;
  for (size_t i = 0; i < len; ++i) sum += data[i];
  return static_cast<uint16_t>(sum);
}

// ---------------------------------------------------------------- options

int ParseArguments(int argc, char** argv, std::string* cfg_path, std::string* da_path, int* port) {
  cfg_path->clear();
  da_path->clear();
  *port = 0;
  bool too_long = false;
  optind = 0;  // full rescan, also when called more than once
  opterr = 0;
  int c;
  while ((c = getopt(argc, argv, "i:c:a:")) != -1) {
    switch (c) {
      case 'i':
      case 'a': {
        std::string* target = c == 'i' ? cfg_path : da_path;
        *target = optarg;
        if (target->size() > kMaxPathLength) too_long = true;
        break;
      }
      case 'c':
        *port = static_cast<int>(std::strtol(optarg, nullptr, 10));
        break;
      default:
        log_printf("ERROR : ParseArguments() : Invalid argument flag. flag = (%c)\n",
                   optopt ? optopt : c);
        return 1;
    }
  }
  if (too_long) {
    // A longer path would be cut and name another file.
    log_printf("ERROR : ParseArguments() : Path longer than %zu bytes.\n", kMaxPathLength);
    return 2;
  }
  if (cfg_path->empty()) {
    *cfg_path = kDefaultCfgPath;
    log_printf("ParseArguments() : no CFG path. def = [%s]\n", cfg_path->c_str());
  }
  if (da_path->empty()) {
    *da_path = kDefaultDaPath;
    log_printf("ParseArguments() : no da path. def = [%s]\n", da_path->c_str());
  }
  if (cfg_path->empty() || da_path->empty()) {
    log_printf(
        "ERROR : ParseArguments() : Program parameters is defect. Please make sure you have setup "
        "-i, -a, -c options.\n");
    return 2;
  }
  log_printf("ParseArguments() : CFG path   = [%s]\n", cfg_path->c_str());
  log_printf("ParseArguments() : DA  path   = [%s]\n", da_path->c_str());
  log_printf("ParseArguments() : COM number = %d\n", *port);
  return 0;
}

// ---------------------------------------------------------- configuration

namespace {

enum class LineRead { kLine, kEof, kError };

// One line of at most 255 characters, without its comment and line ending.
LineRead read_cfg_line(FILE* f, char* line, size_t size) {
  if (!std::fgets(line, static_cast<int>(size), f)) return std::ferror(f) ? LineRead::kError : LineRead::kEof;
  if (char* hash = std::strchr(line, '#')) *hash = '\0';
  size_t n = std::strlen(line);
  if (n > 0 && (line[n - 1] == '\n' || line[n - 1] == '\r')) {
    line[--n] = '\0';
    if (n > 0 && (line[n - 1] == '\n' || line[n - 1] == '\r')) line[--n] = '\0';
  }
  return LineRead::kLine;
}

uint32_t hex_value(const char* p) { return static_cast<uint32_t>(std::strtoul(p, nullptr, 16)); }

}  // namespace

std::string GetBaseDirectory(const std::string& path) {
  const size_t pos = path.find_last_of("/\\");
  if (pos == std::string::npos) return std::string();
  return path.substr(0, std::min(pos + 1, kMaxPathLength));
}

int GetRegionImagesNameFromCFG(FILE* f, const std::string& base_dir, const char* header,
                               const char* routine, std::vector<std::string>* list) {
  char line[256];
  bool opened = false;
  const size_t header_len = std::strlen(header);
  for (;;) {
    const LineRead r = read_cfg_line(f, line, sizeof(line));
    if (r == LineRead::kError) {
      log_printf("ERROR : %s() read cfg file error\n", routine);
      return 5008;
    }
    if (r == LineRead::kEof) {
      log_printf("%s() EOF\n", routine);
      if (opened) return 0;
      log_printf("ERROR : %s() : Region not found.\n", routine);
      return 4073;
    }
    if (!opened) {
      if (std::strncmp(line, header, header_len) == 0) opened = true;
      continue;
    }
    if (const char* key = std::strstr(line, "- file: ")) {
      const char* name = key + std::strlen("- file: ");
      log_printf("%s() Get rom name : [%s] (len = %d)\n", routine, name,
                 static_cast<int>(std::strlen(name)));
      if (list->size() >= kMaxRegionImages) {
        log_printf("ERROR : %s() : More than %zu images in one region.\n", routine,
                   kMaxRegionImages);
        return 4073;
      }
      list->push_back(*name ? base_dir + name : std::string());
      continue;
    }
    if (std::strstr(line, "_region")) return 0;
  }
}

int GetExternalMemorySettingFromCFG(FILE* f, ExternalMemorySetting* ems) {
  char line[256];
  bool found = false;
  int entry = -1;
  for (;;) {
    const LineRead r = read_cfg_line(f, line, sizeof(line));
    if (r == LineRead::kError) {
      log_printf("GetExternalMemorySettingFromCFG() read cfg file error\n");
      return 5008;
    }
    if (r == LineRead::kEof) break;

    if (const char* key = std::strstr(line, "parameters_version: v")) {
      const char* v = key + std::strlen("parameters_version: v");
      if (std::strncmp(v, "3.1", 3) == 0) {
        ems->cfgVer = 5;
        ems->ram.ver = 6;
      } else if (*v == '1') {
        ems->cfgVer = 2;
        ems->ram.ver = 5;
      } else if (*v == '2') {
        ems->cfgVer = 3;
        ems->ram.ver = 6;
      } else if (*v == '3') {
        ems->cfgVer = 4;
        ems->ram.ver = 7;
      } else {
        log_printf("ERROR : GetExternalMemorySettingFromCFG() Unkown cfg version = %s\n", line);
        return 4073;
      }
      ems->flashInfo.ver = 1;
      found = true;
      continue;
    }
    if (const char* key = std::strstr(line, "PMIC: ")) {
      const char* v = key + std::strlen("PMIC: ");
      if (std::strstr(v, "QP4100")) ems->pmic = 1;
      else if (std::strstr(v, "QP4200")) ems->pmic = 2;
      else if (std::strstr(v, "QP4300")) ems->pmic = 3;
      continue;
    }
    if (!found) continue;
    if (std::strstr(line, "- flash_info:")) {
      if (ems->flashInfo.number >= kMaxMemoryEntries) {
        log_printf("ERROR : GetExternalMemorySettingFromCFG() : More than %zu flash_info entries.\n",
                   kMaxMemoryEntries);
        return 4073;
      }
      ++ems->ram.number;
      ++ems->flashInfo.number;
      entry = static_cast<int>(ems->flashInfo.number) - 1;
      continue;
    }
    if (entry < 0) continue;
    FlashIdEntry& flash = ems->flashInfo.entries[entry];
    DramSetting& dram = ems->ram.entries[entry];

    if (std::strstr(line, "flash_type: ")) {
      if (std::strstr(line, "SF")) ems->flashInfo.flashType = 3;
      else if (std::strstr(line, "NAND")) ems->flashInfo.flashType = 1;
      else if (std::strstr(line, "NOR")) ems->flashInfo.flashType = 2;
      continue;
    }
    if (const char* key = std::strstr(line, "id_length: ")) {
      const char d = key[std::strlen("id_length: ")];
      if (d >= '0' && d <= '9') flash.idNumber = static_cast<uint32_t>(d - '0');
      continue;
    }
    if (const char* key = std::strstr(line, "flash_id: ")) {
      const char* p = key + std::strlen("flash_id: ");
      uint32_t n = 0;
      const uint32_t want = std::min<uint32_t>(flash.idNumber, sizeof(flash.id));
      while (n < want && *p) {
        while (*p && std::strchr(" [],\t", *p)) ++p;
        if (!*p) break;
        char* end = nullptr;
        const unsigned long v = std::strtoul(p, &end, 16);
        if (end == p) break;
        flash.id[n++] = static_cast<uint8_t>(v);
        p = end;
      }
      continue;
    }
    if (const char* key = std::strstr(line, "memory_type: ")) {
      const char* v = key + std::strlen("memory_type: ");
      uint32_t type = 0;
      bool known = true;
      if (std::strstr(v, "DDR_166")) type = 3;
      else if (std::strstr(v, "DDR_200")) type = 4;
      else if (std::strstr(v, "DDR2_166")) type = 5;
      else if (std::strstr(v, "DDR2_200")) type = 6;
      else known = false;
      if (known) {
        ems->ram.ramType = type;
        if (ems->cfgVer == 2 || ems->cfgVer == 3) dram.words[0] = type;
      } else if (std::strstr(v, "PSRAM")) {
        ems->ram.ramType = 0x10000;
        dram.words[0] = 0;
      }
      continue;
    }
    if (ems->cfgVer != 2 && ems->cfgVer != 3) continue;
    const char* const* fields = ems->cfgVer == 2 ? kDramV05Fields : kDramV06Fields;
    const size_t count = ems->cfgVer == 2 ? kDramV05Words : kDramV06Words;
    for (size_t i = 1; i < count; ++i) {
      char key[16];
      std::snprintf(key, sizeof(key), "%s: ", fields[i]);
      if (const char* at = std::strstr(line, key)) {
        dram.words[i] = hex_value(at + std::strlen(key));
        break;
      }
    }
  }
  log_printf("GetExternalMemorySettingFromCFG() EOF\n");
  if (!found) {
    log_printf("ERROR : GetExternalMemorySettingFromCFG() : Region not found.\n");
    return 4073;
  }
  ems->valid = 1;
  return 0;
}

int ParseConfigFile(const std::string& cfg_path, FirmwareConfig* cfg, ExternalMemorySetting* ems) {
  if (cfg_path.empty()) {
    log_printf("Error : CFG path is NULL. Please assign CFG path for parsing.\n");
    return 1002;
  }
  if (cfg_path.size() > kMaxPathLength) {
    log_printf("ERROR : GetBaseDirectory(), Wired path string length (%s)\n", cfg_path.c_str());
    return 4058;
  }
  FILE* f = std::fopen(cfg_path.c_str(), "r");
  if (!f) {
    log_printf(
        "Error : Open CFG file is failed. Please check CFG path is correct or CFG file exist. "
        "errno=%d.\n",
        errno);
    return 4058;
  }
  const std::string base = GetBaseDirectory(cfg_path);
  struct Pass {
    const char* header;
    const char* routine;
    const char* error;
    std::vector<std::string>* list;
  };
  const Pass passes[] = {
      {"boot_region:", "GetBootRegionImagesNameFromCFG",
       "Error : Failed to parse boot region images name, GetBootRegionImagesNameFromCFG() ret = %d\n",
       &cfg->boot_region},
      {"control_block_region:", "GetCBRImagesNameFromCFG",
       "Error : Failed to parse CBR region images name, GetCBRImagesNameFromCFG() ret = %d\n",
       &cfg->cbr_region},
      {"main_region:", "GetMainRegionImagesNameFromCFG",
       "Error : Failed to parse main region images name, GetMainRegionImagesNameFromCFG() ret = %d\n",
       &cfg->main_region},
  };
  int ret = 0;
  for (const Pass& p : passes) {
    std::rewind(f);
    ret = GetRegionImagesNameFromCFG(f, base, p.header, p.routine, p.list);
    if (ret != 0) {
      log_printf(p.error, ret);
      break;
    }
  }
  if (ret == 0) {
    std::rewind(f);
    ret = GetExternalMemorySettingFromCFG(f, ems);
    if (ret != 0) {
      log_printf(
          "Error : Failed to parse ExternalMemorySetting, GetExternalMemorySettingFromCFG() ret = "
          "%d\n",
          ret);
    }
  }
  std::fclose(f);
  if (ret != 0) {
    log_printf("ParseConfigFile():  Failed, ret = %d \n", ret);
    return ret;
  }
  log_printf("ParseConfigFile():  Done \n");
  return 0;
}

int release_cfg_images_name(FirmwareConfig* cfg) {
  for (size_t i = 0; i < cfg->boot_region.size(); ++i) {
    log_printf("release_cfg_images_name():  free boot region entry %d \n", static_cast<int>(i));
    log_printf("release_cfg_images_name():  free entry %d [%s](%d)\n", static_cast<int>(i),
               cfg->boot_region[i].c_str(), static_cast<int>(cfg->boot_region[i].size()));
  }
  for (size_t i = 0; i < cfg->cbr_region.size(); ++i) {
    log_printf("release_cfg_images_name():  free CBR region entry %d \n", static_cast<int>(i));
    log_printf("release_cfg_images_name():  free entry %d \n", static_cast<int>(i));
  }
  for (size_t i = 0; i < cfg->main_region.size(); ++i) {
    log_printf("release_cfg_images_name():  free main region entry %d \n", static_cast<int>(i));
    log_printf("release_cfg_images_name():  free entry %d \n", static_cast<int>(i));
  }
  cfg->boot_region.clear();
  cfg->cbr_region.clear();
  cfg->main_region.clear();
  return 0;
}

// ----------------------------------------------------------------- images

namespace {

bool read_whole_file(const std::string& path, std::vector<uint8_t>* out) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  bool ok = false;
  long size = -1;
  if (std::fseek(f, 0, SEEK_END) == 0) size = std::ftell(f);
  if (size >= 0 && size <= 0x7FFFFFFF && std::fseek(f, 0, SEEK_SET) == 0) {
    out->assign(static_cast<size_t>(size), 0);
    ok = size == 0 || std::fread(out->data(), 1, out->size(), f) == out->size();
  }
  std::fclose(f);
  return ok;
}

// Fills a cleared record with the whole file: present and length on success,
// no data on failure.
bool read_image_file(RomImage* record, const std::string& path) {
  if (!read_whole_file(path, &record->data)) {
    record->data.clear();
    return false;
  }
  record->present = true;
  record->length = static_cast<uint32_t>(record->data.size());
  return true;
}

}  // namespace

void release_image(RomImage* record) {
  record->data.clear();
  record->data.shrink_to_fit();
  record->present = false;
}

void release_image_set(ImageSet* set) {
  for (RomImage& r : *set) release_image(&r);
  set->clear();
}

int load_image_and_set_address(RomImage* record, const std::string& path, uint32_t load_address) {
  *record = RomImage{};
  if (!read_image_file(record, path)) {
    log_printf("load_image_and_set_address() : File not found. path = (%s), errno = %d \n",
               path.c_str(), errno);
    return 5008;
  }
  record->load_address = load_address;
  return 0;
}

int load_DA(RomImage* record, const std::string& path, uint32_t load_address) {
  if (path.empty()) {
    *record = RomImage{};
    record->load_address = load_address;
    return 1002;
  }
  return load_image_and_set_address(record, path, load_address);
}

int load_SW_images(ImageSet* set, const std::vector<std::string>& names) {
  set->clear();
  if (names.empty()) return 0;
  if (names.size() > kMaxRegionImages) {
    log_printf("ERROR : load_SW_images() : Too many images (%zu).\n", names.size());
    return 1;
  }
  set->resize(names.size());
  for (size_t i = 0; i < names.size(); ++i) {
    RomImage& rec = (*set)[i];
    if (names[i].empty()) {
      rec = RomImage{};
      return 1002;
    }
    if (!read_image_file(&rec, names[i])) {
      log_printf("load_image() : File not found. path = (%s). errno = %d. \n", names[i].c_str(),
                 errno);
      return 5008;
    }
    if (rec.length < chip::kFileInfoSize) {
      log_printf("ERROR : load_image_info() : File shorter than its header. path = (%s)\n",
                 names[i].c_str());
      return 1;
    }
    if (std::memcmp(rec.data.data(), "MMM", 3) != 0) {
      log_printf("ERROR : load_image_info() : No file-info header. path = (%s)\n",
                 names[i].c_str());
      return 1;
    }
    const FileInfo info = read_file_info(rec);
    rec.file_type = info.file_type;
    rec.load_address = info.load_address;
    rec.file_type_name = gfh_file_type_name(rec.file_type);
    log_printf("load_image_info(): File Type = [%s], load address = 0x%08x , format = %s\n",
               rec.file_type_name.c_str(), rec.load_address, "RAW");
  }
  return 0;
}

std::optional<size_t> find_image_block(const RomImage& image, uint16_t type, size_t need,
                                       size_t max_blocks) {
  const size_t len = image.data.size();
  size_t offset = 0;
  for (size_t i = 0; i < max_blocks; ++i) {
    if (offset + 8 > len) return std::nullopt;
    const uint8_t* b = image.data.data() + offset;
    const uint16_t size = le16(b + 4);
    if (le16(b + 6) == type && size >= need && offset + need <= len) return offset;
    if (size < 8 || offset + size > len) return std::nullopt;
    offset += size;
  }
  return std::nullopt;
}

FileInfo read_file_info(const RomImage& image) {
  FileInfo fi;
  if (image.data.size() < chip::kFileInfoSize) return fi;
  const uint8_t* d = image.data.data();
  fi.file_type = le16(d + 24);
  fi.load_address = le32(d + 28);
  fi.file_length = le32(d + 32);
  fi.max_size = le32(d + 36);
  fi.content_offset = le32(d + 40);
  fi.attribute = le32(d + 52);
  return fi;
}

}  // namespace flashferry

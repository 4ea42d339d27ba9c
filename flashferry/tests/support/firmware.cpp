#include "firmware.h"

#include <cstdio>
#include <stdexcept>
#include <sys/stat.h>

namespace flashferry::sim {

namespace {

void put16(std::vector<uint8_t>& d, size_t at, uint16_t v) {
  d[at] = static_cast<uint8_t>(v);
  d[at + 1] = static_cast<uint8_t>(v >> 8);
}

void put32(std::vector<uint8_t>& d, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) d[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

void block_header(std::vector<uint8_t>& d, size_t at, uint8_t version, uint16_t size,
                  uint16_t type) {
  d[at] = 'M';
  d[at + 1] = 'M';
  d[at + 2] = 'M';
  d[at + 3] = version;
  put16(d, at + 4, size);
  put16(d, at + 6, type);
}

}  // namespace

std::vector<uint8_t> pattern_bytes(size_t n, uint32_t seed) {
  std::vector<uint8_t> out(n);
  uint32_t x = seed * 2654435761u + 12345u;
  for (size_t i = 0; i < n; ++i) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    out[i] = static_cast<uint8_t>(x);
  }
  return out;
}

std::vector<uint8_t> make_image(const ImageSpec& s) {
  std::vector<uint8_t> d = pattern_bytes(s.size, s.seed);
  size_t need = 56 + (s.bl_info ? 16 : 0) + (s.cbr_info ? 16 : 0) + 8;
  if (d.size() < need) d.resize(need);
  std::fill(d.begin(), d.begin() + static_cast<long>(need - 8), 0);
  block_header(d, 0, 1, 56, 0);
  put16(d, 24, s.file_type);
  put32(d, 28, s.load_address);
  put32(d, 32, static_cast<uint32_t>(d.size()));
  put32(d, 36, s.max_size);
  put32(d, 40, s.content_offset);
  put32(d, 52, s.attribute);
  size_t at = 56;
  if (s.bl_info) {
    block_header(d, at, 1, 16, 1);
    put32(d, at + 8, s.bl_attribute);
    at += 16;
  }
  if (s.cbr_info) {
    block_header(d, at, s.cbr_version, 16, 0x20E);
    put32(d, at + 8, s.cbr_first);
    put32(d, at + 12, s.cbr_second);
    at += 16;
  }
  // A last header-sized block closes the walk.
  block_header(d, at, 1, 8, 0x7F);
  return d;
}

void write_file(const std::string& path, const std::vector<uint8_t>& data) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) throw std::runtime_error("cannot write " + path);
  if (!data.empty()) std::fwrite(data.data(), 1, data.size(), f);
  std::fclose(f);
}

std::vector<uint8_t> read_file(const std::string& path) {
  std::vector<uint8_t> out;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return out;
  uint8_t buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof(buf), f)) > 0) out.insert(out.end(), buf, buf + n);
  std::fclose(f);
  return out;
}

FirmwareSet write_firmware_set(const std::string& dir, const FirmwareSetSpec& layout) {
  FirmwareSet set;
  set.dir = dir;
  set.da_dir = dir + "/da";
  set.cfg_path = dir + "/EXT_MODEM_BB.cfg";
  ::mkdir(dir.c_str(), 0755);
  ::mkdir(set.da_dir.c_str(), 0755);

  write_file(set.da_dir + "/INT_SYSRAM", pattern_bytes(layout.da1_size, 101));
  write_file(set.da_dir + "/EXT_RAM", pattern_bytes(layout.da2_size, 102));
  if (layout.with_epp) write_file(set.da_dir + "/EPP", pattern_bytes(layout.epp_size, 103));
  else std::remove((set.da_dir + "/EPP").c_str());
  write_file(set.da_dir + "/NOR_FLASH_TABLE", pattern_bytes(36 * layout.nor_records, 104));
  write_file(set.da_dir + "/NAND_FLASH_TABLE", pattern_bytes(52 * layout.nand_records, 105));

  std::string cfg = "# modem firmware set\n";
  // A region's section, with each of its images written beside the file.
  auto image_region = [&](const char* header, const std::vector<ImageSpec>& images) {
    cfg += std::string(header) + ":\n  alignment: block\n  rom:\n";
    for (const ImageSpec& s : images) {
      cfg += "    - file: " + s.name + "\n";
      write_file(dir + "/" + s.name, make_image(s));
    }
  };
  image_region("boot_region", layout.boot);
  if (layout.with_cbr_header) {
    cfg += "control_block_region:\n  rom:\n";
    for (const std::string& n : layout.cbr_files) cfg += "    - file: " + n + "\n";
  }
  image_region("main_region", layout.main);
  cfg += "external_memory:\n" + layout.external_memory;
  write_file(set.cfg_path, std::vector<uint8_t>(cfg.begin(), cfg.end()));
  return set;
}

FirmwareSetSpec standard_set() {
  FirmwareSetSpec layout;
  ImageSpec bl0;
  bl0.name = "BOOTLOADER_0.bin";
  bl0.file_type = 1;
  bl0.load_address = 0x00000000;
  bl0.size = 10000;
  bl0.max_size = 0x00010000;
  bl0.attribute = 0x11;
  bl0.bl_info = true;
  bl0.bl_attribute = 0xA1;
  bl0.seed = 11;
  ImageSpec bl1 = bl0;
  bl1.name = "BOOTLOADER_1.bin";
  bl1.file_type = 2;
  bl1.load_address = 0x00010000;
  bl1.size = 300;
  bl1.max_size = 0xFFFFFFFF;
  bl1.bl_attribute = 0xB2;
  bl1.seed = 12;
  ImageSpec rom;
  rom.name = "ROM_0.bin";
  rom.file_type = 256;
  rom.load_address = 0x18020000;  // bits 27 and 28 set: cleared for the agent
  rom.size = 9000;
  rom.cbr_info = true;
  rom.cbr_version = 2;
  rom.cbr_first = 0x00040000;
  rom.cbr_second = 0x00008000;
  rom.seed = 21;
  ImageSpec cert;
  cert.name = "BOOT_CERT.bin";
  cert.file_type = 1280;
  cert.load_address = 0x00F00000;
  cert.size = 700;
  cert.seed = 22;
  layout.boot = {bl0, bl1};
  layout.main = {rom, cert};
  return layout;
}

}  // namespace flashferry::sim

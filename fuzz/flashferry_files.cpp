// The loader's configuration and image files. An even first byte: the rest
// is a configuration file, parsed with its region lists and external-memory
// settings. An odd one: the rest is a region image, loaded and walked as the
// agent walks it (header fields, boot-loader and control-block blocks).
#include <string>

#include "agent.h"
#include "images.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 1 << 16) return 0;
  const std::string path = fuzz::ScratchDir() + ((data[0] & 1) ? "image.bin" : "modem.cfg");
  fuzz::WriteFile(path, data + 1, size - 1);
  using namespace flashferry;
  if ((data[0] & 1) == 0) {
    FirmwareConfig cfg;
    ExternalMemorySetting ems;
    ParseConfigFile(path, &cfg, &ems);
    release_cfg_images_name(&cfg);
    return 0;
  }
  ImageSet images;
  if (load_SW_images(&images, {path}) == 0) {
    for (const RomImage& image : images) {
      read_file_info(image);
      for (uint16_t type : {uint16_t(1), uint16_t(0x20E)}) {
        const auto at = find_image_block(image, type, 16);
        if (at) FUZZ_CHECK(*at + 16 <= image.data.size());
      }
      byte_sum16(image.data.data(), image.data.size());
    }
    CbrBlock block;
    find_cbr_block(images, &block);
  }
  release_image_set(&images);
  return 0;
}

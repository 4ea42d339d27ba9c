/*
 * Loads the looks, the sprite and the face model from the application's assets and passes them to
 * static setters of the renderer and the edit processor. Each look is decoded once and used twice,
 * as a 3-channel table in its LookDefinition and as a column block of the atlas. Missing or
 * unreadable assets are logged and loading carries on, so consumers can receive empty data. The
 * order of kLookTable ties together the definitions and the atlas positions.
 */
#include "editing/mobile/jni/asset_loader.h"

#include <cstdlib>
#include <cstring>
#include <memory>

#include "editing/mobile/edit_processor.h"
#include "editing/mobile/gpu_renderer.h"
#include "editing/mobile/image_buffer_util.h"
#include "editing/mobile/log_message.h"
#include "editing/mobile/png_decoder.h"

namespace orvane_editing_mobile_jni {

using orvane_editing_mobile::EditProcessor;
using orvane_editing_mobile::GPURenderer;
using orvane_editing_mobile::LookDefinition;
using orvane_editing_mobile::LookDefinitions;
using orvane_editing_mobile::PixelBytes;

// The row index fixes a look's place both in the definitions and in the atlas. LoadAssets reads
// the look's id from the leading digits of the file name, so a file name has to start with its
// number. A change in the number of rows must also change the array size and kLookCount.
const LookTableEntry kLookTable[15] = {
    {"0.png", "", 0x212121, 10601, 10600},        {"1.png", "Mars", 0xDB4437, 10603, 10602},
    {"2.png", "Phobos", 0xB93221, 10605, 10604},  {"3.png", "Deimos", 0xFF5252, 10607, 10606},
    {"4.png", "Ceres", 0xEF6C00, 10609, 10608},   {"5.png", "Juno", 0xE65100, 10611, 10610},
    {"6.png", "Saturn", 0x651FFF, 10613, 10612},  {"7.png", "Mimas", 0x3F51B5, 10615, 10614},
    {"8.png", "Rhea", 0x3367D6, 10617, 10616},    {"9.png", "Dione", 0x3D5AFE, 10619, 10618},
    {"10.png", "Ariel", 0x558B2F, 10621, 10620},  {"11.png", "Triton", 0x055524, 10623, 10622},
    {"12.png", "Rodid", 0x00BCD4, 10625, 10624},  {"13.png", "Pluto", 0x607D8B, 10627, 10626},
    {"14.png", "Eris", 0xA1887F, 10629, 10628},
};

bool BuildLookAtlas(const std::vector<DecodedLook>& looks, int* width, int* height, std::vector<uint8_t>* atlas) {
  if (looks.empty() || looks[0].width == 0 || looks[0].height == 0) {
    PICTORN_LOG_ERROR << "The first look has no image; no look atlas is made.";
    return false;
  }
  const size_t w = looks[0].width;
  const size_t h = looks[0].height;
  const size_t n = looks.size();
  // Zero filling up front is what leaves the columns of a skipped look at zero, while the looks
  // after it keep their positions.
  atlas->assign(n * w * h * 4, 0);
  for (size_t i = 0; i < n; ++i) {
    const DecodedLook& look = looks[i];
    if (look.width != w || look.height != h || look.rgba.size() != w * h * 4) {
      PICTORN_LOG_ERROR << "Look " << i << " is " << look.width << "x" << look.height << ", not " << w << "x" << h
                        << "; it is left out of the look atlas.";
      continue;
    }
    for (size_t y = 0; y < h; ++y) {
      // An atlas row spans all n looks. With n = 15 and w = 4, row 1 of look 2 starts at pixel 1 *
      // 60 + 8 = 68, which is byte 272.
      std::memcpy(atlas->data() + (y * n * w + i * w) * 4, look.rgba.data() + y * w * 4, w * 4);
    }
  }
  *width = static_cast<int>(n * w);
  *height = static_cast<int>(h);
  return true;
}

std::string ReadAsset(AAssetManager* manager, const char* name) {
  AAsset* asset = manager ? AAssetManager_open(manager, name, AASSET_MODE_BUFFER) : nullptr;
  if (!asset) {
    PICTORN_LOG_ERROR << "GetAsset: AAssetManager_open failed.";
    return std::string();
  }
  // The buffer belongs to the asset, so its content is copied into the string before AAsset_close.
  const void* data = AAsset_getBuffer(asset);
  const off_t length = AAsset_getLength(asset);
  std::string content;
  if (data && length > 0) content.assign(static_cast<const char*>(data), static_cast<size_t>(length));
  AAsset_close(asset);
  return content;
}

namespace {

DecodedLook Decode(const std::string& png) {
  DecodedLook look;
  // The decoder's result is not inspected here; users of the look test its width and height
  // instead.
  orvane_editing_mobile::DecodePng(png, &look.width, &look.height, &look.rgba);
  return look;
}

// A chunky 3-channel copy of the look's RGBA pixels; null when it cannot be
// made.
std::unique_ptr<PixelBytes> LutImage(DecodedLook* look) {
  if (look->width == 0 || look->height == 0) return nullptr;
  buffer_t view = orvane_editing_mobile::MakeHalideBuffer(
      look->rgba.data(), {static_cast<int>(look->width), static_cast<int>(look->height), 4}, {2, 0, 1});
  // Alpha is dropped only after the strides were built for 4 channels. Passing 3 as the size would
  // give an x stride of 3 and read the wrong samples.
  view.extent[2] = 3;
  auto lut = std::make_unique<PixelBytes>(PixelBytes::kChunky);
  if (!lut->InitFromBuffer(view)) return nullptr;
  return lut;
}

}  // namespace

void LoadAssets(AAssetManager* manager) {
  const DecodedLook egg = Decode(ReadAsset(manager, "easter_egg.png"));
  GPURenderer::SetEasterEggData(static_cast<int>(egg.width), static_cast<int>(egg.height), egg.rgba);

  std::vector<DecodedLook> decoded;
  auto definitions = std::make_unique<LookDefinitions>();
  for (const LookTableEntry& entry : kLookTable) {
    decoded.push_back(Decode(ReadAsset(manager, (std::string("luts/") + entry.file).c_str())));
    LookDefinition definition;
    definition.lut = LutImage(&decoded.back());
    if (!definition.lut) PICTORN_LOG_ERROR << "Cannot initialize the lut image.";
    definition.id = std::atoi(entry.file);
    definition.name = entry.name;
    definition.color = entry.color;
    definition.firstId = entry.first_id;
    definition.secondId = entry.second_id;
    // A look without a table is still added with a null `lut`, so the list keeps one entry per
    // table row.
    definitions->push_back(std::move(definition));
  }
  if (!EditProcessor::SetLookDefinitions(std::move(definitions))) {
    PICTORN_LOG_ERROR << "Cannot set the look LUTs.";
  }
  int atlas_width = 0, atlas_height = 0;
  std::vector<uint8_t> atlas;
  if (BuildLookAtlas(decoded, &atlas_width, &atlas_height, &atlas)) {
    // kLookCount matches the atlas because the loop above adds one decoded look for each row,
    // failed ones included.
    GPURenderer::SetLookTableData(atlas_width, atlas_height, kLookCount, atlas);
  }

  PICTORN_LOG_INFO << "Loading face detection module";
  const std::string model = ReadAsset(manager, "face_detection/PFFspeed_702.emd");
  // A model that could not be read is passed on as an empty vector.
  EditProcessor::SetFaceModuleData(std::make_unique<std::vector<uint8_t>>(model.begin(), model.end()));
}

}  // namespace orvane_editing_mobile_jni

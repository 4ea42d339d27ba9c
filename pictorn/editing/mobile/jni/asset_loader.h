// The data files the engine reads once per process from the application's
// assets: the look tables ("luts/0.png" .. "luts/14.png"), the easter-egg
// sprite and the face-detection model.
#ifndef PICTORN_EDITING_MOBILE_JNI_ASSET_LOADER_H_
#define PICTORN_EDITING_MOBILE_JNI_ASSET_LOADER_H_

#include <android/asset_manager.h>

#include <cstdint>
#include <string>
#include <vector>

namespace orvane_editing_mobile_jni {

// One row of the look table.
struct LookTableEntry {
  const char* file;
  const char* name;
  int32_t color;
  int32_t first_id;
  int32_t second_id;
};
extern const LookTableEntry kLookTable[15];
constexpr int kLookCount = 15;

// A look image decoded to RGBA rows (0 x 0 when it could not be read).
struct DecodedLook {
  unsigned width = 0;
  unsigned height = 0;
  std::vector<uint8_t> rgba;
};

// The atlas of all looks side by side, each in the first look's size. A look
// of another size or of none is left out (its columns stay zero) with a log
// line; without a usable first look there is no atlas (false).
bool BuildLookAtlas(const std::vector<DecodedLook>& looks, int* width, int* height, std::vector<uint8_t>* atlas);

// The whole content of an asset; empty (with a log line) when it cannot be
// opened.
std::string ReadAsset(AAssetManager* manager, const char* name);

// Reads and hands on every asset: the sprite and the look atlas to the GPU
// renderer, the look definitions and the face model to the edit processor.
void LoadAssets(AAssetManager* manager);

}  // namespace orvane_editing_mobile_jni

#endif  // PICTORN_EDITING_MOBILE_JNI_ASSET_LOADER_H_

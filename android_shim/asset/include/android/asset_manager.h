// Android asset manager stand-in for the host: an asset manager is a folder
// (the root path of the host's Java android.content.res.AssetManager), and an
// asset is a file below it, read whole into memory when it is opened.
#pragma once
#include <stddef.h>
#include <sys/types.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct AAssetManager AAssetManager;
typedef struct AAsset AAsset;

enum {
  AASSET_MODE_UNKNOWN = 0,
  AASSET_MODE_RANDOM = 1,
  AASSET_MODE_STREAMING = 2,
  AASSET_MODE_BUFFER = 3,
};

// Opens the file `filename` (a relative path such as "luts/0.png") below the
// manager's root. Null when it cannot be read, and for names that would leave
// the root (absolute paths, ".." components). Every mode reads the whole file.
AAsset* AAssetManager_open(AAssetManager* mgr, const char* filename, int mode);
// The asset's whole content (null for an empty file).
const void* AAsset_getBuffer(AAsset* asset);
off_t AAsset_getLength(AAsset* asset);
off_t AAsset_getRemainingLength(AAsset* asset);
// Copies up to count bytes from the read position; bytes read, 0 at the end,
// negative on error.
int AAsset_read(AAsset* asset, void* buf, size_t count);
void AAsset_close(AAsset* asset);

#ifdef __cplusplus
}
#endif

#include <android/asset_manager.h>
#include <android/asset_manager_jni.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct AAssetManager {
  std::filesystem::path root;
};

struct AAsset {
  std::vector<char> data;
  size_t position = 0;
};

namespace {

std::mutex g_managers_mutex;
std::map<std::string, std::unique_ptr<AAssetManager>>& managers() {
  static auto* m = new std::map<std::string, std::unique_ptr<AAssetManager>>();
  return *m;
}

// A name stays below the root when it is relative and has no "..", "." or
// empty component.
bool isSafeRelativeName(const char* name) {
  if (!name || !*name || name[0] == '/') return false;
  std::string s(name);
  size_t start = 0;
  while (start <= s.size()) {
    size_t end = s.find('/', start);
    if (end == std::string::npos) end = s.size();
    std::string part = s.substr(start, end - start);
    if (part.empty() || part == "." || part == "..") return false;
    start = end + 1;
  }
  return true;
}

}  // namespace

extern "C" AAssetManager* AAssetManager_fromJava(JNIEnv* env, jobject assetManager) {
  if (!env || !assetManager) return nullptr;
  jclass cls = env->GetObjectClass(assetManager);
  if (!cls) return nullptr;
  jfieldID rootId = env->GetFieldID(cls, "root", "Ljava/lang/String;");
  env->DeleteLocalRef(cls);
  if (!rootId) {
    env->ExceptionClear();
    return nullptr;
  }
  auto root = static_cast<jstring>(env->GetObjectField(assetManager, rootId));
  if (!root) return nullptr;
  const char* chars = env->GetStringUTFChars(root, nullptr);
  std::string key = chars ? chars : "";
  if (chars) env->ReleaseStringUTFChars(root, chars);
  env->DeleteLocalRef(root);
  if (key.empty()) return nullptr;

  std::lock_guard<std::mutex> lock(g_managers_mutex);
  auto& slot = managers()[key];
  if (!slot) slot.reset(new AAssetManager{std::filesystem::path(key)});
  return slot.get();
}

extern "C" AAsset* AAssetManager_open(AAssetManager* mgr, const char* filename, int /*mode*/) {
  if (!mgr || !isSafeRelativeName(filename)) return nullptr;
  std::filesystem::path path = mgr->root / filename;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return nullptr;
  std::ifstream in(path, std::ios::binary);
  if (!in) return nullptr;
  auto asset = std::make_unique<AAsset>();
  asset->data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (in.bad()) return nullptr;
  return asset.release();
}

extern "C" const void* AAsset_getBuffer(AAsset* asset) {
  if (!asset || asset->data.empty()) return nullptr;
  return asset->data.data();
}

extern "C" off_t AAsset_getLength(AAsset* asset) {
  return asset ? static_cast<off_t>(asset->data.size()) : 0;
}

extern "C" off_t AAsset_getRemainingLength(AAsset* asset) {
  return asset ? static_cast<off_t>(asset->data.size() - asset->position) : 0;
}

extern "C" int AAsset_read(AAsset* asset, void* buf, size_t count) {
  if (!asset || (!buf && count)) return -1;
  size_t n = std::min(count, asset->data.size() - asset->position);
  if (n > static_cast<size_t>(INT32_MAX)) n = INT32_MAX;
  if (n) std::memcpy(buf, asset->data.data() + asset->position, n);
  asset->position += n;
  return static_cast<int>(n);
}

extern "C" void AAsset_close(AAsset* asset) { delete asset; }

#include <cutils/properties.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <sys/stat.h>

namespace {

std::mutex g_prop_mutex;

std::string propertyDir() {
  const char* dir = std::getenv("ANDROID_PROPERTY_DIR");
  if (dir && *dir) return dir;
  const char* tmp = std::getenv("TMPDIR");
  std::string base = (tmp && *tmp) ? tmp : "/tmp";
  return base + "/android-properties";
}

bool validKey(const char* key) {
  if (!key || !*key) return false;
  if (std::strcmp(key, "history") == 0) return false;
  for (const char* p = key; *p; ++p) {
    if (*p == '/' || (p == key && *p == '.')) return false;
  }
  return true;
}

}  // namespace

extern "C" int property_set(const char* key, const char* value) {
  if (!validKey(key)) return -1;
  if (!value) value = "";
  if (std::strlen(value) >= PROPERTY_VALUE_MAX) return -1;

  std::lock_guard<std::mutex> lock(g_prop_mutex);
  const std::string dir = propertyDir();
  if (::mkdir(dir.c_str(), 0755) != 0 && errno != EEXIST) return -1;

  const std::string path = dir + "/" + key;
  const std::string tmp = path + ".tmp";
  FILE* f = std::fopen(tmp.c_str(), "w");
  if (!f) return -1;
  std::fputs(value, f);
  if (std::fclose(f) != 0 || std::rename(tmp.c_str(), path.c_str()) != 0) return -1;

  FILE* h = std::fopen((dir + "/history").c_str(), "a");
  if (!h) return -1;
  std::fprintf(h, "%s=%s\n", key, value);
  std::fclose(h);
  return 0;
}

extern "C" int property_get(const char* key, char* value, const char* default_value) {
  if (!value) return 0;
  value[0] = '\0';
  std::string v;
  bool found = false;
  if (validKey(key)) {
    std::lock_guard<std::mutex> lock(g_prop_mutex);
    if (FILE* f = std::fopen((propertyDir() + "/" + key).c_str(), "r")) {
      char buf[PROPERTY_VALUE_MAX];
      size_t n = std::fread(buf, 1, sizeof(buf) - 1, f);
      std::fclose(f);
      v.assign(buf, n);
      found = true;
    }
  }
  if (!found && default_value) v = default_value;
  if (v.size() >= PROPERTY_VALUE_MAX) v.resize(PROPERTY_VALUE_MAX - 1);
  std::memcpy(value, v.c_str(), v.size() + 1);
  return static_cast<int>(v.size());
}

/*
 * Turns a module id into a loaded library and its module record: it builds the path, checks that
 * the file is readable, opens it, and accepts the record only if tag and id match.
 */
#include <hardware/hardware.h>

#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int hw_get_module(const char* id, const struct hw_module_t** module) {
  if (!id || !*id || !module) return -EINVAL;
  // A module id names a file in the module directory, never a path.
  if (std::strchr(id, '/') || std::strcmp(id, ".") == 0 || std::strcmp(id, "..") == 0)
    return -EINVAL;
  const char* dir = std::getenv(HW_MODULE_DIR_ENV);
  if (!dir || !*dir) dir = HW_MODULE_DIR_DEFAULT;
  std::string path = std::string(dir) + "/" + id + ".default.so";
  if (access(path.c_str(), R_OK) != 0) return -ENOENT;

  void* handle = dlopen(path.c_str(), RTLD_NOW);
  if (!handle) {
    std::fprintf(stderr, "hw_get_module: %s\n", dlerror());
    return -EINVAL;
  }
  auto* hmi = static_cast<hw_module_t*>(dlsym(handle, HAL_MODULE_INFO_SYM_AS_STR));
  if (!hmi || hmi->tag != HARDWARE_MODULE_TAG || !hmi->id || std::strcmp(hmi->id, id) != 0) {
    // The record lies in the library's memory, so hmi must not be used after this call.
    dlclose(handle);
    return -EINVAL;
  }
  // The library stays open from here on, because the caller goes on using the record inside it.
  hmi->dso = handle;
  *module = hmi;
  return 0;
}

// Seeds of the loader's harness: the configuration file and the region
// images of the simulated modem's standard firmware set.
#include <dirent.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "firmware.h"

namespace {

// The mode byte goes in front of the source's own bytes, so a seed is one byte longer than the
// file it copies.
void Put(const std::string& to, char first, const std::string& from) {
  const std::vector<uint8_t> bytes = flashferry::sim::read_file(from);
  std::ofstream out(to, std::ios::binary);
  out.put(first);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s SEED_FOLDER\n", argv[0]);
    return 2;
  }
  const std::string out = argv[1];
  // The set is written to a scratch subfolder, which is removed once the configuration and images
  // have been copied out.
  const std::string dir = out + "/.set";
  const flashferry::sim::FirmwareSet set = flashferry::sim::write_firmware_set(dir, flashferry::sim::standard_set());
  Put(out + "/config", 0, set.cfg_path);
  int images = 0;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d)) {
      const std::string name = e->d_name;
      // The length test keeps the subtraction from wrapping on short names such as "." and "..".
      if (name.size() > 4 && name.substr(name.size() - 4) == ".bin") {
        Put(out + "/image-" + name, 1, dir + "/" + name);
        ++images;
      }
    }
    closedir(d);
  }
  std::system(("rm -rf '" + dir + "'").c_str());
  // Finding no image counts as failure, since the region seeds would then be absent.
  return images > 0 ? 0 : 1;
}

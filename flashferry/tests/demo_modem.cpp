// Demonstration: generates a firmware set, serves a simulated modem on a
// pseudo-terminal and runs the real flashferry program against it, showing
// the stages and the published progress as they happen.
#include "device_ns.h"
#include "firmware.h"
#include "links.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

namespace {

using namespace flashferry;

// Lines appended to a file since the last call.
class Follower {
 public:
  explicit Follower(std::string path) : path_(std::move(path)) {}
  std::vector<std::string> fresh() {
    std::vector<std::string> out;
    std::ifstream f(path_);
    if (!f) return out;
    f.seekg(static_cast<std::streamoff>(offset_));
    std::string line;
    while (std::getline(f, line)) {
      if (f.eof()) break;  // incomplete last line: read it next time
      offset_ += line.size() + 1;
      out.push_back(line);
    }
    return out;
  }

 private:
  std::string path_;
  size_t offset_ = 0;
};

int usage() {
  std::fprintf(stderr, "usage: flashferry_demo_modem --program PATH --dir WORKDIR [--image-kib N]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string program, dir;
  uint32_t image_kib = 2048;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string k = argv[i];
    if (k == "--program") program = argv[i + 1];
    else if (k == "--dir") dir = argv[i + 1];
    else if (k == "--image-kib") image_kib = static_cast<uint32_t>(std::atoi(argv[i + 1]));
    else return usage();
  }
  if (program.empty() || dir.empty()) return usage();

  const std::string log_path = dir + "/modem-log.txt";
  const std::string prop_dir = dir + "/properties";
  setenv("ANDROID_LOG_FILE", log_path.c_str(), 1);
  setenv("ANDROID_PROPERTY_DIR", prop_dir.c_str(), 1);

  sim::FirmwareSetSpec layout = sim::standard_set();
  layout.main[0].size = image_kib * 1024;
  const sim::FirmwareSet set = sim::write_firmware_set(dir + "/firmware", layout);
  std::printf("firmware set in %s:\n", set.dir.c_str());
  for (const auto& s : layout.boot) std::printf("  boot region: %-18s %8u bytes\n", s.name.c_str(), s.size);
  for (const auto& s : layout.main) std::printf("  main region: %-18s %8u bytes\n", s.name.c_str(), s.size);

  sim::SimConfig cfg;
  cfg.cbr_exists = false;
  sim::PtyModem modem(cfg);
  modem.start();
  std::printf("simulated modem on %s, seen by flashferry as /dev/ttyACM0\n\n", modem.slave_path().c_str());
  std::fflush(stdout);

  std::atomic<bool> done{false};
  sim::NsRun run;
  const auto start = std::chrono::steady_clock::now();
  std::thread runner([&] {
    run = sim::run_with_device(program, {"-i", set.cfg_path, "-a", set.da_dir, "-c", "0"}, {},
                               modem.slave_fd(), 0);
    done = true;
  });

  // The program logs every publication of the property, so its log alone
  // gives stages and progress in their order.
  Follower log(log_path);
  const std::string marker = "[System property] ";
  std::string last_value;
  auto show = [&] {
    for (const std::string& line : log.fresh()) {
      const size_t at = line.find(marker);
      if (at != std::string::npos) {
        last_value = line.substr(at + marker.size(), 8);
        const double t =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf("[%6.2fs] progress %3d%%  result %4d   (persist.sys.extmddlprogress=%s)\n", t,
                    std::atoi(last_value.c_str()), std::atoi(last_value.c_str() + 4),
                    last_value.c_str());
      } else if (line.find("...") != std::string::npos &&
                 line.find("response") == std::string::npos) {
        // Stage announcements carry "..." in the program's own words.
        std::printf("           %s\n", line.c_str());
      }
    }
    std::fflush(stdout);
  };
  while (!done) {
    show();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  runner.join();
  show();
  modem.stop();

  if (!run.started) {
    std::printf("could not start flashferry in a private /dev (%s)\n", run.error.c_str());
    return 1;
  }
  const sim::SimRecord rec = modem.record();
  bool match = rec.images.size() == layout.main.size() && rec.boot_loaders.size() == layout.boot.size();
  for (size_t i = 0; match && i < layout.main.size(); ++i)
    match = rec.images[i] == sim::read_file(set.dir + "/" + layout.main[i].name);
  for (size_t i = 0; match && i < layout.boot.size(); ++i)
    match = rec.boot_loaders[i] == sim::read_file(set.dir + "/" + layout.boot[i].name);

  std::printf("\nflashferry exit status: %d\n", run.exit_status);
  std::printf("persist.sys.extmddlprogress = %s\n", last_value.c_str());
  std::printf("modem received %zu bytes; flash content %s the firmware files\n", rec.rx.size(),
              match ? "matches" : "DOES NOT match");
  const bool ok = run.exit_status == 0 && last_value == "100_0000" && match;
  std::printf("result: %s\n", ok ? "download complete" : "download FAILED");
  return ok ? 0 : 1;
}

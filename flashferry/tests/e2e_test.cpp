// The real program against the simulated modem on a pseudo-terminal. The
// program opens "/dev/ttyACM<n>" in a private mount namespace where that name
// is a link to the pseudo-terminal.
#include "chip.h"
#include "device_ns.h"
#include "firmware.h"
#include "links.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <functional>

namespace flashferry {
namespace {

using sim::SimConfig;

class EndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    sim::PtyModem probe{SimConfig{}};
    const sim::NsRun r = sim::run_with_device("/bin/true", {}, {}, probe.slave_fd(), 0);
    if (!r.started) GTEST_SKIP() << "no private mount namespace here (" << r.error << ")";
  }

  int run(const sim::FirmwareSetSpec& layout, const SimConfig& cfg, int port,
          const std::function<void(const sim::FirmwareSet&)>& change = nullptr) {
    set = sim::write_firmware_set(scratch.path("fw"), layout);
    if (change) change(set);
    sim::PtyModem modem(cfg);
    modem.start();
    const sim::NsRun r = sim::run_with_device(
        FLASHFERRY_PROGRAM, {"-i", set.cfg_path, "-a", set.da_dir, "-c", std::to_string(port)},
        {}, modem.slave_fd(), port);
    modem.stop();
    rec = modem.record();
    EXPECT_TRUE(r.started) << r.error;
    return r.exit_status;
  }

  std::vector<uint8_t> file(const std::string& name) const {
    return sim::read_file(set.dir + "/" + name);
  }

  test::Scratch scratch;
  sim::FirmwareSet set;
  sim::SimRecord rec;
};

SimConfig fresh_modem() {
  SimConfig cfg;
  cfg.cbr_exists = false;
  return cfg;
}

TEST_F(EndToEnd, WholeDownload) {
  ASSERT_EQ(run(sim::standard_set(), fresh_modem(), 2), 0);
  EXPECT_EQ(scratch.progress_history(),
            test::progress_values({1, 2, 3, 5, 10, 15, 20, 22, 25, 28, 30, 32, 35, 38, 40, 44, 48,
                                   50, 60, 70, 80, 91, 93, 95, 98, 100}));
  EXPECT_TRUE(scratch.log_has("[com] Opening the communication device path: /dev/ttyACM2"));
  ASSERT_EQ(rec.boot_loaders.size(), 2u);
  EXPECT_EQ(rec.boot_loaders[0], file("BOOTLOADER_0.bin"));
  EXPECT_EQ(rec.boot_loaders[1], file("BOOTLOADER_1.bin"));
  ASSERT_EQ(rec.images.size(), 2u);
  EXPECT_EQ(rec.images[0], file("ROM_0.bin"));
  EXPECT_EQ(rec.images[1], file("BOOT_CERT.bin"));
  EXPECT_EQ(rec.da_stages[0], sim::read_file(set.da_dir + "/INT_SYSRAM"));
  EXPECT_TRUE(rec.write_done);
}

TEST_F(EndToEnd, FailedRunsNeverExitZero) {
  struct Case {
    const char* name;
    std::function<void(SimConfig&)> knob;
    std::function<void(const sim::FirmwareSet&)> change;
    int exit_status;
    const char* last;
  };
  const Case cases[] = {
      {"wrong BB byte", [](SimConfig& c) { c.bb_byte = 0x11; }, nullptr, 1016 & 0xFF, "030_1016"},
      {"image checksum mismatch", [](SimConfig& c) { c.image_checksum_wrong = true; }, nullptr,
       4009 & 0xFF, "098_4009"},
      {"agent code that is a multiple of 256", [](SimConfig& c) { c.refuse["format_cbr"] = 3072; },
       nullptr, 255, "032_3072"},
      {"image without MMM", [](SimConfig&) {},
       [](const sim::FirmwareSet& fw) {
         sim::write_file(fw.dir + "/ROM_0.bin", std::vector<uint8_t>(100, 'x'));
       },
       1, "003_0001"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SimConfig cfg = fresh_modem();
    c.knob(cfg);
    EXPECT_EQ(run(sim::standard_set(), cfg, 0, c.change), c.exit_status);
    EXPECT_EQ(scratch.progress_history().back(), c.last);
  }
  // The image was refused before the port was touched.
  EXPECT_TRUE(rec.rx.empty());
}

}  // namespace
}  // namespace flashferry

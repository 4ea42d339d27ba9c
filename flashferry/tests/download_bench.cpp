// Whole download of 8 MiB of images over a pseudo-terminal, split into the
// prescribed pauses and the rest, beside a plain copy of the same bytes
// through a pseudo-terminal.
#include "agent.h"
#include "firmware.h"
#include "links.h"
#include "serial.h"
#include "syscall_hooks.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace flashferry;
using sim::set_clock;
using sim::set_port_io;

// A pseudo-terminal pair with the slave in raw mode.
void open_raw_pty(int* master, int* slave) {
  *master = posix_openpt(O_RDWR | O_NOCTTY);
  grantpt(*master);
  unlockpt(*master);
  *slave = ::open(ptsname(*master), O_RDWR | O_NOCTTY);
  termios t{};
  tcgetattr(*slave, &t);
  cfmakeraw(&t);
  tcsetattr(*slave, TCSANOW, &t);
}

// Seconds to move `bytes` from slave to master in blocks of `block` bytes.
double pty_copy_seconds(size_t bytes, size_t block) {
  int master = -1, slave = -1;
  open_raw_pty(&master, &slave);
  const std::vector<uint8_t> data = sim::pattern_bytes(block, 7);
  const auto t0 = std::chrono::steady_clock::now();
  std::thread writer([&] {
    for (size_t sent = 0; sent < bytes;) {
      const size_t n = std::min(block, bytes - sent);
      const ssize_t k = ::write(slave, data.data(), n);
      if (k > 0) sent += static_cast<size_t>(k);
    }
  });
  std::vector<uint8_t> buf(65536);
  for (size_t got = 0; got < bytes;) {
    const ssize_t k = ::read(master, buf.data(), buf.size());
    if (k > 0) got += static_cast<size_t>(k);
  }
  writer.join();
  const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  ::close(slave);
  ::close(master);
  return s;
}

// Seconds for the bare exchange the write protocol needs over a pty: per
// packet one start byte, the block and its 2-byte sum, then a 1-byte answer.
double pty_stop_and_wait_seconds(size_t bytes, size_t block) {
  int master = -1, slave = -1;
  open_raw_pty(&master, &slave);
  const size_t packets = (bytes + block - 1) / block;
  std::thread peer([&] {
    std::vector<uint8_t> buf(block + 3);
    for (size_t i = 0; i < packets; ++i) {
      for (size_t got = 0; got < block + 3;) {
        const ssize_t k = ::read(master, buf.data(), block + 3 - got);
        if (k > 0) got += static_cast<size_t>(k);
      }
      const uint8_t cont = 0x69;
      if (::write(master, &cont, 1) != 1) return;
    }
  });
  const std::vector<uint8_t> data = sim::pattern_bytes(block + 3, 9);
  const auto t0 = std::chrono::steady_clock::now();
  for (size_t i = 0; i < packets; ++i) {
    if (::write(slave, data.data(), 1) != 1 ||
        ::write(slave, data.data() + 1, block) != static_cast<ssize_t>(block) ||
        ::write(slave, data.data() + 1 + block, 2) != 2)
      break;
    uint8_t answer = 0;
    while (::read(slave, &answer, 1) != 1) {
    }
  }
  const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  peer.join();
  ::close(slave);
  ::close(master);
  return s;
}

void BM_Download8MiB(benchmark::State& state) {
  char tmpl[] = "/tmp/flashferry-bench-XXXXXX";
  const std::string dir = mkdtemp(tmpl);
  setenv("ANDROID_LOG_FILE", (dir + "/log.txt").c_str(), 1);
  setenv("ANDROID_PROPERTY_DIR", (dir + "/props").c_str(), 1);
  sim::FirmwareSetSpec layout = sim::standard_set();
  layout.main[0].size = 8 * 1024 * 1024 - layout.main[1].size;
  const sim::FirmwareSet set = sim::write_firmware_set(dir + "/fw", layout);
  std::vector<std::string> args = {"flashferry", "-i", set.cfg_path, "-a", set.da_dir};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  double total = 0, paused = 0, copy = 0, exchange = 0;
  size_t bytes = 0;
  for (auto _ : state) {
    sim::SimConfig cfg;
    cfg.cbr_exists = false;
    sim::PtyModem modem(cfg);
    sim::PtyPort port;
    port.slave_path = modem.slave_path();
    port.device_prefix = "/dev/ttyACM";
    sim::PauseMeter clock;
    set_port_io(&port);
    set_clock(&clock);
    modem.start();
    const auto t0 = std::chrono::steady_clock::now();
    const int r = flashferry_main(static_cast<int>(args.size()), argv.data());
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    modem.stop();
    set_port_io(nullptr);
    set_clock(nullptr);
    if (r != 0) {
      state.SkipWithError("download failed");
      break;
    }
    bytes = modem.record().rx.size();
    total += s;
    paused += clock.paused;
    state.PauseTiming();
    copy += pty_copy_seconds(bytes, kPacketLength);
    exchange += pty_stop_and_wait_seconds(bytes, kPacketLength);
    state.ResumeTiming();
  }
  const double n = static_cast<double>(state.iterations());
  if (n > 0) {
    state.counters["pauses_ms"] = 1000 * paused / n;
    state.counters["rest_ms"] = 1000 * (total - paused) / n;
    state.counters["pty_copy_ms"] = 1000 * copy / n;
    state.counters["pty_exchange_ms"] = 1000 * exchange / n;
    state.counters["rest_over_copy"] = (total - paused) / copy;
    state.counters["rest_over_exchange"] = (total - paused) / exchange;
    state.SetBytesProcessed(static_cast<int64_t>(bytes) * state.iterations());
  }
  const std::string cmd = "rm -rf '" + dir + "'";
  if (std::system(cmd.c_str()) != 0) {
  }
}
BENCHMARK(BM_Download8MiB)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();

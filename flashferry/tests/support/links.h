// Carriers between the simulated modem and the downloader: an in-process wire
// on a virtual clock (time-outs pass instantly), and a real pseudo-terminal.
#pragma once
#include "modem_sim.h"
#include "syscall_hooks.h"

#include <condition_variable>
#include <deque>
#include <string>
#include <thread>

namespace flashferry::sim {

// The downloader's port and clock joined to a simulator thread. Virtual time
// only moves when the downloader waits or pauses: a wait for input ends as
// soon as the simulator has answered, or, when the simulator waits for input
// itself, after the whole time-out at once.
class VirtualWire : public PortIo, public Clock, public SimLink {
 public:
  VirtualWire() = default;
  ~VirtualWire() override;

  // Starts the simulator on its own thread and installs this wire as the
  // port and clock of the downloader's system calls.
  void start(ModemSim& sim);
  // Closes the link, joins the simulator and hands the calls back to the system.
  void stop();

  // Knobs of the host side.
  int open_failures = 0;       // opens that fail before one succeeds
  size_t write_chunk = 0;      // >0: each write takes at most this many bytes
  bool never_writable = false;

  // What the host did.
  std::vector<std::string> opened_paths;
  std::vector<size_t> write_sizes;  // bytes asked of each write call
  int closes = 0;
  termios attributes{};
  uint64_t slept_ms = 0;

  // PortIo: the modem's device names and the one descriptor handed out.
  bool claims(const char* path) const override;
  bool owns(int fd) const override;
  int open(const char* path, int flags) override;
  int close(int fd) override;
  int get_attributes(int fd, termios* t) override;
  int set_attributes(int fd, const termios* t) override;
  int flush_input(int fd) override;
  int wait(int fd, bool for_write, int timeout_ms) override;
  ssize_t read(int fd, void* buf, size_t len) override;
  ssize_t write(int fd, const void* buf, size_t len) override;
  // Clock
  uint64_t now_ms() override;
  void sleep_ms(uint32_t ms) override;
  // SimLink
  bool read(uint8_t* buf, size_t n) override;
  void write(const uint8_t* buf, size_t n) override;
  void delay(uint32_t ms) override;

 private:
  std::mutex m_;
  std::condition_variable cv_;
  std::deque<uint8_t> to_sim_;
  std::deque<std::pair<uint64_t, uint8_t>> to_host_;
  uint64_t now_ = 0;
  uint64_t last_ready_ = 0;
  uint32_t pending_delay_ = 0;
  bool sim_waiting_ = false;
  bool sim_done_ = false;
  bool closed_ = false;
  std::thread thread_;
};

// A clock whose time moves only by the pauses asked of it and by what a port
// adds for its waits.
class VirtualClock : public Clock {
 public:
  uint64_t now_ms() override { return now; }
  void sleep_ms(uint32_t ms) override { now += ms; }
  uint64_t now = 1000;
};

// The system's port calls on the slave side of a pseudo-terminal: opens of the
// claimed names reach that slave, and the descriptor such an open returns is
// the port's (the other end stays with the system). With a clock given, a
// wait really lasts at most real_wait_ms and the clock moves on by the time it
// stands for: the whole time-out when nothing came, a millisecond otherwise.
class PtyPort : public PosixPortIo {
 public:
  // Claims slave_path itself and, when device_prefix is not empty, every name
  // that starts with it.
  bool claims(const char* path) const override;
  bool owns(int fd) const override;
  int open(const char* path, int flags) override;
  int wait(int fd, bool for_write, int timeout_ms) override;

  std::string slave_path;
  std::string device_prefix;
  VirtualClock* clock = nullptr;
  int real_wait_ms = 30;
  int slave_fd = -1;
};

// The master side of a pseudo-terminal, served by a simulator thread. The
// slave stays open here as well, so the line survives the downloader's
// closing and reopening of it.
class PtyModem : public SimLink {
 public:
  explicit PtyModem(SimConfig cfg);
  ~PtyModem() override;
  const std::string& slave_path() const { return slave_path_; }
  int slave_fd() const { return slave_fd_; }
  void start();
  void stop();
  SimRecord record() const { return sim_.record(); }

  bool read(uint8_t* buf, size_t n) override;
  void write(const uint8_t* buf, size_t n) override;
  void delay(uint32_t ms) override;

 private:
  ModemSim sim_;
  int master_fd_ = -1;
  int slave_fd_ = -1;
  std::string slave_path_;
  std::atomic<bool> stop_{false};
  uint32_t pending_delay_ = 0;
  std::vector<uint8_t> in_;  // read ahead from the master
  size_t in_pos_ = 0;
  std::thread thread_;
};

}  // namespace flashferry::sim

// The port layer on a real pseudo-terminal. Readiness waits are real but cut
// short; the time they stand for is added to a virtual clock, so 5-second
// time-outs pass at once.
#include "links.h"
#include "serial.h"
#include "syscall_hooks.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <thread>
#include <poll.h>
#include <unistd.h>

namespace flashferry {
namespace {

using sim::set_clock;
using sim::set_port_io;

class Serial : public ::testing::Test {
 protected:
  void SetUp() override {
    master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    slave_path = ptsname(master);
    warp.slave_path = slave_path;
    warp.clock = &clock;
    set_port_io(&warp);
    set_clock(&clock);
    ASSERT_EQ(com_open_path(&handle, 115200, slave_path.c_str()), 0);
  }
  void TearDown() override {
    com_close(&handle);
    set_port_io(nullptr);
    set_clock(nullptr);
    ::close(master);
  }
  std::vector<uint8_t> master_read(size_t n) {
    std::vector<uint8_t> out;
    while (out.size() < n) {
      pollfd p{master, POLLIN, 0};
      if (::poll(&p, 1, 2000) <= 0) break;
      uint8_t buf[256];
      const ssize_t k = ::read(master, buf, std::min(sizeof(buf), n - out.size()));
      if (k <= 0) break;
      out.insert(out.end(), buf, buf + k);
    }
    return out;
  }
  void master_write(const std::vector<uint8_t>& d) {
    ASSERT_EQ(::write(master, d.data(), d.size()), static_cast<ssize_t>(d.size()));
  }

  test::Scratch scratch;
  // Readiness waits on the slave are real but cut short (30 ms, longer where
  // the other end writes from a thread of its own); the time they stand for
  // goes onto the virtual clock.
  sim::PtyPort warp;
  sim::VirtualClock clock;
  int master = -1;
  int handle = -1;
  std::string slave_path;
};

TEST_F(Serial, ValuesTravelBigEndian) {
  ASSERT_EQ(com_send_word(handle, 0x1234), 0);
  ASSERT_EQ(com_send_dword(handle, 0xA1B2C3D4), 0);
  ASSERT_EQ(com_send_byte(handle, 0x5A), 0);
  const std::vector<uint8_t> block = {0, 1, 2, 0xFF, 0x0A, 0x0D, 0x11, 0x13};
  ASSERT_EQ(com_send_data(handle, block.data(), static_cast<uint32_t>(block.size())), 0);
  std::vector<uint8_t> want = {0x12, 0x34, 0xA1, 0xB2, 0xC3, 0xD4, 0x5A};
  want.insert(want.end(), block.begin(), block.end());  // raw: no translation of any byte
  EXPECT_EQ(master_read(want.size()), want);

  master_write({0x12, 0x34, 0x56, 0x78, 0xBE, 0xEF, 0x7F});
  uint32_t d = 0;
  uint16_t w = 0;
  uint8_t b = 0;
  ASSERT_EQ(com_recv_dword(handle, &d), 0);
  ASSERT_EQ(com_recv_word(handle, &w), 0);
  ASSERT_EQ(com_recv_byte(handle, &b), 0);
  EXPECT_EQ(d, 0x12345678u);
  EXPECT_EQ(w, 0xBEEF);
  EXPECT_EQ(b, 0x7F);
}

TEST_F(Serial, ShortAndMissingAnswers) {
  master_write({0x12});
  uint16_t w = 0xAAAA;
  EXPECT_EQ(com_recv_word(handle, &w), COM_FAILED);
  EXPECT_EQ(w, 0xAAAA);
  EXPECT_TRUE(scratch.log_has("ERROR : com_recv_data() total_bytes_read != len."));

  const uint64_t before = clock.now;
  uint8_t b = 0x55;
  EXPECT_EQ(com_recv_byte(handle, &b), COM_NOTHING_RECEIVED);
  EXPECT_EQ(b, 0x55);
  EXPECT_GE(clock.now - before, 5000u);
  EXPECT_LT(clock.now - before, 10001u);
  EXPECT_TRUE(scratch.log_has("ERROR : com_recv_data() read timeout."));
  EXPECT_TRUE(scratch.log_has("ERROR : com_recv_data() read length is 0."));

  uint32_t d = 0;
  EXPECT_EQ(com_recv_data_chk_len(handle, reinterpret_cast<uint8_t*>(&d), 4), COM_NOTHING_RECEIVED);
  EXPECT_TRUE(scratch.log_has("ERROR : com_recv_data_chk_len() read length is 0."));
  EXPECT_EQ(com_recv_byte_without_retry(handle, &b), COM_NOTHING_RECEIVED);
  master_write({0x42});
  EXPECT_EQ(com_recv_byte_without_retry(handle, &b), 0);
  EXPECT_EQ(b, 0x42);
}

TEST_F(Serial, AnswerSpreadOverSeveralReads) {
  // A reply that arrives in pieces within the 5 s is one successful receive.
  // The writer is a thread that a loaded machine may start late: the reads
  // really wait for it.
  warp.real_wait_ms = 5000;
  std::thread late([this] {
    master_write({0x01, 0x02});
    usleep(20000);
    master_write({0x03, 0x04});
  });
  uint32_t d = 0;
  EXPECT_EQ(com_recv_dword(handle, &d), 0);
  late.join();
  EXPECT_EQ(d, 0x01020304u);
}

TEST_F(Serial, HungUpLineEndsWithinTheTimeLimit) {
  ::close(master);
  master = ::open("/dev/null", O_RDONLY);  // keeps TearDown's close harmless
  const uint64_t before = clock.now;
  uint8_t b = 0;
  EXPECT_NE(com_recv_byte(handle, &b), 0);
  EXPECT_LE(clock.now - before, 10000u);
}

TEST_F(Serial, RawTerminalAndSpeeds) {
  termios t{};
  ASSERT_EQ(tcgetattr(handle, &t), 0);
  EXPECT_EQ(cfgetospeed(&t), B115200);
  EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG), 0u);
  EXPECT_EQ(t.c_iflag & (IXON | IXOFF | ICRNL), 0u);
  EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
  EXPECT_EQ(t.c_cc[VMIN], 0);
  EXPECT_EQ(t.c_cc[VTIME], 5);

  struct Case {
    uint32_t rate;
    speed_t speed;
  };
  const Case cases[] = {{1800, B1800},     {2400, B2400},     {4800, B4800},   {19200, B19200},
                        {38400, B38400},   {57600, B57600},   {115200, B115200},
                        {921600, B921600}, {230400, B9600},   {9600, B9600},   {0, B9600}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rate);
    EXPECT_EQ(com_change_baudrate(handle, c.rate), 0);
    ASSERT_EQ(tcgetattr(handle, &t), 0);
    EXPECT_EQ(cfgetospeed(&t), c.speed);
    EXPECT_EQ(cfgetispeed(&t), c.speed);
  }
}

TEST(SerialPath, PortNumbers) {
  struct Case {
    int port;
    const char* path;
  };
  const Case cases[] = {{0, "/dev/ttyACM0"},  {7, "/dev/ttyACM7"}, {255, "/dev/ttyACM255"},
                        {256, "/dev/ttyACM0"}, {-1, "/dev/ttyACM0"}};
  for (const Case& c : cases) {
    char path[64];
    com_device_path(c.port, path, sizeof(path));
    EXPECT_STREQ(path, c.path);
  }
}

TEST(SerialOpen, MissingDeviceGives3) {
  test::Scratch scratch;
  int h = 0;
  EXPECT_EQ(com_open_path(&h, 115200, (scratch.dir() + "/ttyACM9").c_str()), COM_FAILED);
  EXPECT_LT(h, 0);
  EXPECT_TRUE(scratch.log_has("func=open. errno=2"));
  EXPECT_EQ(com_close(&h), 0);
  EXPECT_EQ(h, 0);
}

}  // namespace
}  // namespace flashferry

// A simulated modem for the downloader's tests: it answers as the chip's boot
// ROM and then as the download agent, with a knob for each fault, and records
// every byte it receives.
#pragma once
#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace flashferry::sim {

// The byte stream between the simulator and the downloader.
class SimLink {
 public:
  virtual ~SimLink() = default;
  // Blocks until n bytes arrived; false once the link is closed.
  virtual bool read(uint8_t* buf, size_t n) = 0;
  virtual void write(const uint8_t* buf, size_t n) = 0;
  // Holds back the next output by ms milliseconds.
  virtual void delay(uint32_t ms) = 0;
};

// One packet attempt of the image write answered with an agent error.
struct PacketFault {
  uint32_t attempt = 0;     // 0-based count over all packet attempts
  uint32_t code = 3061;     // agent error sent after the non-CONT byte
  uint32_t fill_bytes = 0;  // 0xE1 bytes sent after the code
  uint8_t answer = 0x5A;    // the byte that follows (ACK asks for CONT_CHAR)
};

struct SimConfig {
  // Boot ROM.
  int handshake_wrong_second = 0;   // wrong answers to the 2nd handshake byte; -1: always
  int wrong_echo_cmd = -1;          // boot-ROM command whose echo is wrong
  uint16_t hw_code = 0x3100;
  bool powerkey_latched = false;
  bool rtc_always_busy = false;
  bool da_checksum_wrong = false;   // the boot ROM's sum of an agent stage is off
  bool epp_checksum_wrong = false;
  uint16_t flash_id[8] = {0x00EF, 0x0040, 0x0018, 0, 0, 0, 0, 0};
  uint32_t remap_initial = 0x00000100;

  // Agent.
  std::vector<uint8_t> sync_noise;  // bytes sent before SYNC_CHAR
  uint8_t bb_byte = 0x8B;
  int nor_detect_record = 0;        // NOR table record answered with ACK (-1: none)
  bool nand_question = false;
  int nand_detect_record = 0;
  uint8_t header_block_answer = 0x5A;  // ACK first download, CONT_CHAR update
  uint8_t bl_packet_answer = 0x69;     // answer to each boot-loader packet
  bool feature_found = false;
  bool cbr_exists = true;
  uint32_t cbr_info[8] = {};           // sent for an existing region
  uint8_t unchanged_blocks = 0;
  std::vector<uint32_t> format_times;  // per image; empty: no format phase
  uint32_t erase_rom_addr = 0x00100000;
  std::vector<PacketFault> packet_faults;
  bool image_checksum_wrong = false;
  // Steps whose answer is a refusal with this agent code instead of ACK:
  // "format_cbr", "format_hb", "bl_cmd", "bl_dev", "bl_check_hb", "bl_profile",
  // "bl_profiles", "bl_self_update", "bl_finish", "create_cbr", "mem_block",
  // "write_cmd", "write_555", "write_557", "recovery", "process_info".
  std::map<std::string, uint32_t> refuse;
  // The simulator stops answering at this step: "handshake", "bootrom_cmd",
  // "sync", "bl_packet", "write_packet".
  std::string silent_at;
  uint32_t reply_latency_ms = 1;
};

struct MemBlock {
  uint32_t begin, end, type;
};

struct SimRecord {
  std::vector<uint8_t> rx;                        // every byte received
  std::vector<std::pair<uint32_t, uint16_t>> writes16;
  std::vector<std::pair<uint32_t, uint32_t>> writes32;
  std::vector<std::vector<uint8_t>> da_stages;
  std::vector<uint32_t> da_load_addresses;
  std::vector<uint8_t> epp;
  std::vector<uint8_t> epp_param;
  uint32_t epp_flash_type = 0;
  uint32_t jump_address = 0;
  bool handshake_done = false;
  std::vector<uint8_t> sync_config;               // bytes of the configuration step
  std::vector<std::vector<uint8_t>> nor_records, nand_records;
  std::vector<uint8_t> bl_profiles;               // raw bytes of every profile
  std::vector<std::vector<uint8_t>> boot_loaders;
  std::vector<uint32_t> bl_block_sizes;
  uint32_t bl_packet_size = 0;
  std::vector<uint32_t> cbr_create;               // the double words of 0x53
  std::vector<MemBlock> mem_blocks;
  uint32_t write_packet_length = 0;
  std::vector<std::vector<uint8_t>> images;       // reassembled from accepted packets
  uint32_t packet_attempts = 0;
  uint32_t retransmissions = 0;
  std::vector<uint16_t> checksums;                // image checksums received
  std::vector<uint8_t> commands;                  // agent commands in order
  bool write_done = false;
  bool stop_nack = false;                         // NACK received instead of a packet
};

class ModemSim {
 public:
  explicit ModemSim(SimConfig cfg) : cfg_(std::move(cfg)) {}
  // Runs the whole conversation until the link closes.
  void run(SimLink& link);
  // A copy of what was recorded so far.
  SimRecord record() const;

 private:
  struct Silence {};
  struct Closed {};

  void rx(uint8_t* buf, size_t n);
  uint8_t rx8();
  uint16_t rx16();
  uint32_t rx32();
  void tx(const uint8_t* buf, size_t n);
  void tx8(uint8_t v);
  void tx16(uint16_t v);
  void tx32(uint32_t v);
  void silent_if(const char* step);
  // ACK, or NACK and the refusal code configured for the step; true for ACK.
  bool answer(const char* step);
  void boot_rom();
  void agent();
  void flash_table(bool nand, int detect_record);
  void boot_loaders();
  void write_data();
  std::vector<uint8_t>& images_slot(size_t i);

  SimConfig cfg_;
  SimLink* link_ = nullptr;
  mutable std::mutex mu_;
  SimRecord rec_;
  std::map<uint32_t, uint16_t> mem16_;
  std::map<uint32_t, uint32_t> mem32_;
};

}  // namespace flashferry::sim

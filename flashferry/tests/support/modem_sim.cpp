#include "modem_sim.h"

#include "chip.h"

#include <cstring>

namespace flashferry::sim {

namespace c = flashferry::chip;

SimRecord ModemSim::record() const {
  std::lock_guard<std::mutex> lock(mu_);
  return rec_;
}

void ModemSim::rx(uint8_t* buf, size_t n) {
  if (!link_->read(buf, n)) throw Closed{};
  std::lock_guard<std::mutex> lock(mu_);
  rec_.rx.insert(rec_.rx.end(), buf, buf + n);
}

uint8_t ModemSim::rx8() {
  uint8_t b;
  rx(&b, 1);
  return b;
}

uint16_t ModemSim::rx16() {
  uint8_t b[2];
  rx(b, 2);
  return static_cast<uint16_t>((b[0] << 8) | b[1]);
}

uint32_t ModemSim::rx32() {
  uint8_t b[4];
  rx(b, 4);
  return (uint32_t{b[0]} << 24) | (uint32_t{b[1]} << 16) | (uint32_t{b[2]} << 8) | b[3];
}

void ModemSim::tx(const uint8_t* buf, size_t n) {
  link_->delay(cfg_.reply_latency_ms);
  link_->write(buf, n);
}

void ModemSim::tx8(uint8_t v) { tx(&v, 1); }

void ModemSim::tx16(uint16_t v) {
  const uint8_t b[2] = {static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
  tx(b, 2);
}

void ModemSim::tx32(uint32_t v) {
  const uint8_t b[4] = {static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16),
                        static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
  tx(b, 4);
}

void ModemSim::silent_if(const char* step) {
  if (cfg_.silent_at == step) throw Silence{};
}

bool ModemSim::answer(const char* step) {
  const auto it = cfg_.refuse.find(step);
  if (it == cfg_.refuse.end()) {
    tx8(c::ACK);
    return true;
  }
  tx8(c::NACK);
  tx32(it->second);
  return false;
}

void ModemSim::run(SimLink& link) {
  link_ = &link;
  try {
    try {
      boot_rom();
      agent();
    } catch (const Silence&) {
    }
    // Keep taking what arrives, answering nothing, until the link closes.
    for (;;) rx8();
  } catch (const Closed&) {
  }
}

void ModemSim::boot_rom() {
  silent_if("handshake");
  int matched = 0;
  int wrong_left = cfg_.handshake_wrong_second;
  while (matched < 4) {
    const uint8_t b = rx8();
    uint8_t reply = static_cast<uint8_t>(~b);
    int next;
    if (b == c::kStartSequence[matched]) next = matched + 1;
    else if (b == c::kStartSequence[0]) next = 1;
    else next = 0;
    if (b == c::kStartSequence[1] && matched == 1 && wrong_left != 0) {
      reply = b;  // not the inverse: the host starts over
      if (wrong_left > 0) --wrong_left;
      next = 0;
    }
    matched = next;
    tx8(reply);
  }
  {
    std::lock_guard<std::mutex> lock(mu_);
    rec_.handshake_done = true;
  }
  mem16_[c::kHwCodeReg] = cfg_.hw_code;
  if (cfg_.powerkey_latched) {
    mem16_[c::kRtcPowerKey1Reg] = c::kPowerKey1;
    mem16_[c::kRtcPowerKey2Reg] = c::kPowerKey2;
  }
  mem32_[c::kRemapReg] = cfg_.remap_initial;

  auto echo_cmd = [&](uint8_t cmd) {
    tx8(static_cast<int>(cmd) == cfg_.wrong_echo_cmd ? static_cast<uint8_t>(~cmd) : cmd);
  };
  auto echo32 = [&]() {
    const uint32_t v = rx32();
    tx32(v);
    return v;
  };
  auto xor_sum = [](const std::vector<uint8_t>& d) {
    uint16_t s = 0;
    for (size_t i = 0; i < d.size(); i += 2)
      s ^= static_cast<uint16_t>(d[i] | ((i + 1 < d.size() ? d[i + 1] : 0) << 8));
    return s;
  };
  // Takes a program of len bytes, then answers with its checksum (spoiled
  // by `spoil`) and a status word.
  auto take_program = [&](uint32_t len, uint16_t spoil) {
    std::vector<uint8_t> data(len);
    if (len) rx(data.data(), len);
    tx16(static_cast<uint16_t>(xor_sum(data) ^ spoil));
    tx16(0);
    return data;
  };

  for (;;) {
    const uint8_t cmd = rx8();
    silent_if("bootrom_cmd");
    echo_cmd(cmd);
    switch (cmd) {
      case c::kCmdRead16: {
        const uint32_t addr = echo32();
        echo32();
        uint16_t v = mem16_.count(addr) ? mem16_[addr] : 0;
        if (addr == c::kRtcBbpu) {
          v = static_cast<uint16_t>(v & ~c::kRtcBusy);
          if (cfg_.rtc_always_busy) v |= c::kRtcBusy;
        }
        tx16(v);
        break;
      }
      case c::kCmdWrite16: {
        const uint32_t addr = echo32();
        echo32();
        tx16(0);
        const uint16_t v = rx16();
        tx16(v);
        tx16(0);
        mem16_[addr] = v;
        std::lock_guard<std::mutex> lock(mu_);
        rec_.writes16.emplace_back(addr, v);
        break;
      }
      case c::kCmdRead32: {
        const uint32_t addr = echo32();
        const uint32_t count = echo32();
        tx16(0);
        for (uint32_t i = 0; i < count; ++i) tx32(mem32_[addr + 4 * i]);
        tx16(0);
        break;
      }
      case c::kCmdWrite32: {
        const uint32_t addr = echo32();
        const uint32_t count = echo32();
        tx16(0);
        for (uint32_t i = 0; i < count; ++i) {
          const uint32_t v = echo32();
          mem32_[addr + 4 * i] = v;
          std::lock_guard<std::mutex> lock(mu_);
          rec_.writes32.emplace_back(addr + 4 * i, v);
        }
        tx16(0);
        break;
      }
      case c::kCmdSendDa: {
        const uint32_t addr = echo32();
        const uint32_t len = echo32();
        echo32();
        tx16(0);
        std::vector<uint8_t> data = take_program(len, cfg_.da_checksum_wrong ? 0x5555 : 0);
        std::lock_guard<std::mutex> lock(mu_);
        rec_.da_stages.push_back(std::move(data));
        rec_.da_load_addresses.push_back(addr);
        break;
      }
      case c::kCmdSendEpp: {
        echo32();
        const uint32_t len = echo32();
        echo32();
        echo32();
        tx16(0);
        std::vector<uint8_t> data = take_program(len, cfg_.epp_checksum_wrong ? 0x0F0F : 0);
        tx32(0);
        const uint32_t flash_type = rx32();
        for (uint16_t w : cfg_.flash_id) tx16(w);
        std::vector<uint8_t> param(256);
        rx(param.data(), param.size());
        tx8(0);
        tx8(0);
        tx32(0);
        tx16(0);
        tx32(0);
        std::lock_guard<std::mutex> lock(mu_);
        rec_.epp = std::move(data);
        rec_.epp_param = std::move(param);
        rec_.epp_flash_type = flash_type;
        break;
      }
      case c::kCmdJumpDa: {
        const uint32_t addr = echo32();
        tx16(0);
        std::lock_guard<std::mutex> lock(mu_);
        rec_.jump_address = addr;
        return;
      }
      default:
        break;
    }
  }
}

void ModemSim::flash_table(bool nand, int detect_record) {
  const uint32_t records = rx32();
  tx8(c::ACK);
  const size_t size = nand ? c::kNandTableRecord : c::kNorTableRecord;
  for (uint32_t i = 0; i < records; ++i) {
    std::vector<uint8_t> r(size);
    rx(r.data(), size);
    {
      std::lock_guard<std::mutex> lock(mu_);
      (nand ? rec_.nand_records : rec_.nor_records).push_back(std::move(r));
    }
    if (static_cast<int>(i) == detect_record) {
      tx8(c::ACK);
      return;
    }
    tx8(c::CONT_CHAR);
  }
}

void ModemSim::agent() {
  silent_if("sync");
  if (!cfg_.sync_noise.empty()) tx(cfg_.sync_noise.data(), cfg_.sync_noise.size());
  tx8(c::SYNC_CHAR);
  const uint8_t hello[2] = {0x03, 0x02};
  tx(hello, 2);
  tx8(cfg_.bb_byte);
  {
    std::vector<uint8_t> config(11);
    rx(config.data(), config.size());
    std::lock_guard<std::mutex> lock(mu_);
    rec_.sync_config = std::move(config);
  }
  flash_table(false, cfg_.nor_detect_record);
  if (cfg_.nand_question) {
    tx8(c::ACK);
    rx32();
    flash_table(true, cfg_.nand_detect_record);
    tx32(0);
  } else {
    tx8(c::NACK);
  }
  std::vector<uint8_t> report(c::kDaReportBytes);
  for (size_t i = 0; i < report.size(); ++i) report[i] = static_cast<uint8_t>(i);
  tx(report.data(), report.size());
  tx8(c::ACK);
  tx32(0x00000001);
  tx32(0x00000002);
  tx8(0);

  for (;;) {
    const uint8_t cmd = rx8();
    {
      std::lock_guard<std::mutex> lock(mu_);
      rec_.commands.push_back(cmd);
    }
    switch (cmd) {
      case c::DA_FORMAT_CBR:
        answer("format_cbr");
        break;
      case c::DA_FORMAT_HB:
        rx8();
        answer("format_hb");
        break;
      case c::DA_DOWNLOAD_BLOADER_CMD:
        boot_loaders();
        break;
      case c::DA_BOOTLOADER_FEATURE:
        rx32();
        if (cfg_.feature_found) {
          tx32(0);
          tx32(1);
          tx32(2);
        } else {
          tx32(1);
        }
        break;
      case c::DA_READ_CBR_INFO:
        if (cfg_.cbr_exists) {
          tx8(c::ACK);
          for (int i = 0; i < 6; ++i) tx32(cfg_.cbr_info[i]);
          tx8(static_cast<uint8_t>(cfg_.cbr_info[6]));
          tx32(cfg_.cbr_info[7]);
        } else {
          tx8(c::NACK);
          tx32(c::kErrNoCbr);
        }
        break;
      case c::DA_CREATE_CBR: {
        std::vector<uint32_t> v;
        for (int i = 0; i < 5; ++i) v.push_back(rx32());
        v.push_back(rx8());
        v.push_back(rx32());
        {
          std::lock_guard<std::mutex> lock(mu_);
          rec_.cbr_create = v;
        }
        answer("create_cbr");
        break;
      }
      case c::DA_SET_MEM_BLOCK: {
        rx8();
        const uint8_t count = rx8();
        for (uint8_t i = 0; i < count; ++i) {
          MemBlock m{};
          m.begin = rx32();
          m.end = rx32();
          m.type = rx32();
          {
            std::lock_guard<std::mutex> lock(mu_);
            rec_.mem_blocks.push_back(m);
          }
          answer("mem_block");
        }
        tx8(cfg_.unchanged_blocks);
        if (!cfg_.format_times.empty()) {
          tx8(c::ACK);
          for (uint8_t i = 0; i < count; ++i) {
            const uint32_t t = i < cfg_.format_times.size() ? cfg_.format_times[i] : 0;
            tx32(t);
            for (uint32_t k = 0; k < t; ++k) tx8(0x2E);
          }
        } else {
          tx8(c::NACK);
        }
        tx8(c::ACK);
        break;
      }
      case c::DA_ERASE_KAPRA_INFO:
        tx32(0x00200000);
        tx32(cfg_.erase_rom_addr);
        tx32(0x00300000);
        if (cfg_.erase_rom_addr != 0) {
          tx32(0x00100000);
          tx8(c::ACK);
          tx8(c::ACK);
        }
        break;
      case c::DA_WRITE_CMD:
        write_data();
        break;
      default:
        break;
    }
  }
}

void ModemSim::boot_loaders() {
  answer("bl_cmd");
  const uint32_t packet = rx32();
  rx8();  // flash device type
  answer("bl_dev");
  tx8(cfg_.header_block_answer);
  const uint32_t count = rx32();
  rx8();  // ACK: format the header block
  rx8();  // NACK: check it
  answer("bl_check_hb");
  std::vector<uint32_t> sizes;
  for (uint32_t i = 0; i < count; ++i) {
    uint8_t p[39];
    rx(p, sizeof(p));
    // BL_SIZE is the double word at offset 29 of the profile.
    sizes.push_back((uint32_t{p[29]} << 24) | (uint32_t{p[30]} << 16) | (uint32_t{p[31]} << 8) |
                    p[32]);
    {
      std::lock_guard<std::mutex> lock(mu_);
      rec_.bl_profiles.insert(rec_.bl_profiles.end(), p, p + sizeof(p));
    }
    answer("bl_profile");
  }
  {
    std::lock_guard<std::mutex> lock(mu_);
    rec_.bl_packet_size = packet;
  }
  answer("bl_profiles");
  answer("bl_self_update");
  for (uint32_t i = 0; i < count; ++i) {
    std::vector<uint8_t> image;
    while (image.size() < sizes[i]) {
      const uint8_t start = rx8();
      if (start != c::ACK) throw Silence{};
      const size_t n = std::min<size_t>(packet, sizes[i] - image.size());
      std::vector<uint8_t> block(n);
      rx(block.data(), n);
      const uint16_t sum = rx16();
      uint32_t s = 0;
      for (uint8_t b : block) s += b;
      silent_if("bl_packet");
      if (static_cast<uint16_t>(s) != sum) {
        tx8(c::NACK);
        continue;
      }
      image.insert(image.end(), block.begin(), block.end());
      {
        std::lock_guard<std::mutex> lock(mu_);
        rec_.bl_block_sizes.push_back(static_cast<uint32_t>(n));
      }
      tx8(cfg_.bl_packet_answer);
      if (cfg_.bl_packet_answer != c::CONT_CHAR) throw Silence{};
    }
    std::lock_guard<std::mutex> lock(mu_);
    rec_.boot_loaders.push_back(std::move(image));
  }
  if (answer("bl_finish")) tx32(0);
}

void ModemSim::write_data() {
  answer("write_cmd");
  rx8();  // 1
  const uint32_t packet = rx32();
  answer("write_555");
  answer("write_557");
  std::vector<MemBlock> blocks;
  {
    std::lock_guard<std::mutex> lock(mu_);
    blocks = rec_.mem_blocks;
    rec_.write_packet_length = packet;
    rec_.images.assign(blocks.size(), {});
  }
  std::vector<size_t> received(blocks.size(), 0);
  std::vector<uint32_t> sums(blocks.size(), 0);
  for (size_t i = 0; i < blocks.size(); ++i) {
    const size_t length = blocks[i].end - blocks[i].begin + 1;
    while (received[i] < length) {
      const uint8_t start = rx8();
      if (start != c::ACK) {
        std::lock_guard<std::mutex> lock(mu_);
        rec_.stop_nack = start == c::NACK;
        throw Silence{};
      }
      const size_t n = std::min<size_t>(packet, length - received[i]);
      std::vector<uint8_t> data(n);
      rx(data.data(), n);
      const uint16_t sum = rx16();
      silent_if("write_packet");
      uint32_t attempt;
      {
        std::lock_guard<std::mutex> lock(mu_);
        attempt = rec_.packet_attempts++;
      }
      uint32_t s = 0;
      for (uint8_t b : data) s += b;
      const PacketFault* fault = nullptr;
      for (const PacketFault& f : cfg_.packet_faults)
        if (f.attempt == attempt) fault = &f;
      PacketFault mismatch{attempt, 3061, 0, c::ACK};
      if (!fault && static_cast<uint16_t>(s) != sum) fault = &mismatch;
      if (!fault) {
        received[i] += n;
        sums[i] += s;
        {
          std::lock_guard<std::mutex> lock(mu_);
          rec_.images[i].insert(rec_.images[i].end(), data.begin(), data.end());
        }
        tx8(c::CONT_CHAR);
        continue;
      }
      tx8(c::NACK);
      tx32(fault->code);
      for (uint32_t k = 0; k < fault->fill_bytes; ++k) tx8(c::kRxDrainByte);
      const bool retransmit = fault->code >= c::kErrRetransmitFirst &&
                              fault->code <= c::kErrRetransmitDrain;
      if (!retransmit) throw Silence{};
      // The host either gives up (NACK) or answers the prompt below with CONT_CHAR.
      tx8(fault->answer);
      const uint8_t reply = rx8();
      if (reply != c::CONT_CHAR) {
        std::lock_guard<std::mutex> lock(mu_);
        rec_.stop_nack = reply == c::NACK;
        throw Silence{};
      }
      std::lock_guard<std::mutex> lock(mu_);
      ++rec_.retransmissions;
    }
  }
  tx8(c::ACK);  // all data in flash
  answer("recovery");
  answer("process_info");
  {
    std::lock_guard<std::mutex> lock(mu_);
    rec_.write_done = true;
  }
  for (size_t i = 0; i < blocks.size(); ++i) {
    if (blocks[i].type == c::kFileTypeBootCert) continue;
    const uint16_t got = rx16();
    const uint32_t s = sums[i];
    {
      std::lock_guard<std::mutex> lock(mu_);
      rec_.checksums.push_back(got);
    }
    const uint16_t on_flash = static_cast<uint16_t>(s + (cfg_.image_checksum_wrong ? 1 : 0));
    if (on_flash == got) {
      tx8(c::ACK);
    } else {
      tx8(c::NACK);
      tx16(on_flash);
      throw Silence{};
    }
  }
}

}  // namespace flashferry::sim

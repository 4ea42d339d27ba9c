// What the tile and the satellite downloads share: a chunked reply with one
// item per chunk, the item's header read once it is complete, its data
// written piece by piece within the size its header declared, and any
// refusal ending the transfer with -6 (later blocks refused too).
#pragma once
#include "Platform/Internet/HttpEngines/HttpEngine.h"
#include "Platform/Internet/HttpEngines/HttpEngineObserver.h"

class TChunkedDownload : public HttpEngineObserver {
 public:
  void HeaderRecieved(const HttpEngineHeader& header) override { m_statusError = header.GetStatus() != 200; }
  // Unchunked bodies are ignored.
  int DataReceived(const void*, uint32) override { return 0; }
  void ChunkStarted(uint32 size) override {
    m_expectHeader = true;
    m_chunkSize = size;
  }
  int ChunkDataReceived(const void* data, uint32& size) override {
    if (m_failed || !Ready()) return HTTP_IO_ERROR;
    if (size == 0) return 0;
    const uint8* p = static_cast<const uint8*>(data);
    uint32 header = 0;
    if (m_expectHeader) {
      if (size < HeaderSize()) {
        size = 0;  // offered again with more bytes
        return 0;
      }
      if (!StartItem(p, header)) return HTTP_IO_ERROR;
      m_expectHeader = false;
      p += header;
    }
    uint32 n = size - header;
    if (n > m_left) return Reject(true);  // more than the item declared
    if (n && !WriteItem(p, n, false)) return Reject(true);
    m_writeOffset += n;
    m_left -= n;
    size = header + n;
    return 0;
  }
  void ChunkCompleted(const void* rest, uint32 size) override {
    if (m_expectHeader || m_failed || !Ready()) return;
    uint32 n = size;
    bool ok = n <= m_left && WriteItem(static_cast<const uint8*>(rest), n, true);
    if (!ok) m_failed = true;
    ItemDone(ok);
    m_expectHeader = true;  // until the next chunk starts
  }

 protected:
  virtual bool Ready() const = 0;
  virtual uint32 HeaderSize() const = 0;
  // Starts the item from its complete header: consumed gets the header
  // bytes not stored; m_writeOffset, m_start and m_left are set. False
  // (after Reject) refuses it.
  virtual bool StartItem(const uint8* header, uint32& consumed) = 0;
  // Writes n bytes at m_writeOffset; the last piece finishes the item.
  virtual bool WriteItem(const uint8* data, uint32& n, bool last) = 0;
  // The current item could not be stored.
  virtual void ItemFailed() = 0;
  // The current item's chunk ended (stored or not).
  virtual void ItemDone(bool stored) = 0;

  int Reject(bool started) {
    if (started) ItemFailed();
    m_failed = true;
    return HTTP_IO_ERROR;
  }
  // The transfer's result: a status error or a refused item is a failure.
  int Outcome(int result) const {
    if (result == 0 && (m_statusError || m_failed)) return m_failed ? HTTP_IO_ERROR : HTTP_FAILED;
    return result;
  }
  void Reset() {
    m_failed = m_statusError = m_expectHeader = false;
    m_chunkSize = 0;
  }

  uint32 m_writeOffset = 0;
  int32 m_start = 0;
  uint32 m_left = 0;  // bytes the current item may still store
  uint32 m_chunkSize = 0;
  bool m_expectHeader = false;
  bool m_failed = false;
  bool m_statusError = false;
};

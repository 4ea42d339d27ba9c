// The receiver of one HTTP transfer at a time. Its private part sits between
// the engine and the observer and unpacks chunked replies ("RODID" frames,
// plain or LZMA-compressed) into the chunk callbacks.
#pragma once
#include "Platform/Internet/HttpEngines/HttpEngineHeader.h"
#include "Platform/TQ7MemMgr.h"
#include "Platform/TQ7Types.h"

class HttpEngineObserverPrivateData;

class HttpEngineObserver : public tq7Alloc {
 public:
  HttpEngineObserver();
  virtual ~HttpEngineObserver();

  virtual void HeaderRecieved(const HttpEngineHeader& header) = 0;
  // 0 goes on; a negative code aborts the transfer with that code.
  virtual int DataReceived(const void* data, uint32 size) = 0;
  virtual void HttRequestCompleted(int result) = 0;
  virtual bool HandlesServiceUnavailable() { return false; }
  virtual void ChunkStarted(uint32 size) { (void)size; }
  // size: in the bytes offered, out the bytes consumed.
  virtual int ChunkDataReceived(const void* data, uint32& size) { return DataReceived(data, size); }
  virtual void ChunkCompleted(const void* rest, uint32 size) {
    (void)rest;
    (void)size;
  }
  virtual uint32 GetRequestHeaderCount() { return 0; }
  // A complete header line (name, colon, value).
  virtual const char* GetRequestHeader(uint32 i) {
    (void)i;
    return nullptr;
  }

  // Called by the engine's worker, in this order for one transfer.
  void DispatchHeader(const HttpEngineHeader& header);
  int DispatchData(const void* data, uint32 size);
  void DispatchCompleted(int result);
  bool IsChunked() const;

 private:
  HttpEngineObserverPrivateData* m_pPrivate;
};

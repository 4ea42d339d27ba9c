// The engine status record (the last engine error with its message, which
// also stops the frame updates while a message is set) and the byte buffer
// of the public interface.
#pragma once
#include <DataBuffer.h>

#include "Engine/ApiImpl/ServicesManagerImpl.h"
#include "Engine/ApiImpl/TransferStatistics.h"
#include <string>
#include <vector>

#include "Platform/TQ7MemMgr.h"
#include "Platform/DString.h"
#include "Platform/TQ7MemMgr.h"
#include "Platform/TQ7Types.h"

struct TEngineStatus : public tq7Alloc {
  enum { kMessages = 10 };
  TEngineStatus() {}

  // Stores the index and takes the message text of it; -1 clears the stop
  // signal and keeps the text. An index outside the table is refused.
  void SetMessageIndex(int32 index);
  // Stores the code; -36, -6, -14 and -15 also select their message.
  void SetErrorCode(int32 code);
  int32 GetErrorCode() const { return m_code; }
  int32 GetMessageIndex() const { return m_index; }
  const tq7PWString& GetMessage() const { return m_message; }

  static const char* MessageText(int32 index);

 private:
  int32 m_code = 0;
  int32 m_index = -1;
  tq7PWString m_message;
};

class CDataBuffer : public tq7Api::IDataBuffer, public tq7Alloc {
 public:
  CDataBuffer() {}
  ~CDataBuffer() override;
  CDataBuffer(const CDataBuffer&) = delete;
  CDataBuffer& operator=(const CDataBuffer&) = delete;

  uint32 GetSize() const override { return m_size; }
  const uint8* GetData() const override { return m_pData; }
  // Null data or size 0 empties the buffer (0); otherwise copies, reusing
  // the block when the size is unchanged; -14 and empty when memory runs out.
  int32 SetData(const uint8* data, uint32 size) override;
  // Deletes the buffer.
  void Release() override { delete this; }
  int32 CopyFrom(const tq7Api::IDataBuffer& other) { return SetData(other.GetData(), other.GetSize()); }

  // Release through a pointer that may be null.
  static void Release(CDataBuffer* buffer) {
    if (buffer) buffer->Release();
  }

 private:
  void Empty();

  uint8* m_pData = nullptr;
  uint32 m_size = 0;
};

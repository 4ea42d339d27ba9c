/*
 * Keeps the last engine error code with a matching message text, and implements the owned byte
 * block behind the public buffer interface. A code is stored first and may then go on to the index
 * setter, which checks the message table before it changes index and text together. Filling,
 * emptying and destroying a buffer all work on one block from the memory manager.
 */
#include "Engine/Managers/EngineStatus.h"

#include <cstring>

#include "Platform/Logger.h"

namespace {

const char* const kMessageTexts[TEngineStatus::kMessages] = {
    "This map file is wrong. Please update your maps.",
    "This map version is too old. Please update your maps.",
    "This map version is too new. Please update your application.",
    "Error loading map",
    "Error services initialization",
    "Error loading internal engine resource",
    "Error during I/O operation",
    "Error loading font",
    "Error allocating memory",
    "Error invalid input",
};

}  // namespace

const char* TEngineStatus::MessageText(int32 index) {
  return index >= 0 && index < kMessages ? kMessageTexts[index] : nullptr;
}

void TEngineStatus::SetMessageIndex(int32 index) {
  if (index == -1) {
    m_index = -1;
    return;
  }
  const char* text = MessageText(index);
  if (!text) {
    tq7PLogRecord::Begin(TQ7_LOG_ERROR, __PRETTY_FUNCTION__, "Engine/Managers/Engine", __LINE__, "E")
        .Write("Engine status message index %d out of range", index);
    return;
  }
  m_index = index;
  m_message.AssignUTF8(text);
}

void TEngineStatus::SetErrorCode(int32 code) {
  m_code = code;
  switch (code) {
    case -36: SetMessageIndex(5); break;
    case -6: SetMessageIndex(6); break;
    case -14: SetMessageIndex(8); break;
    case -15: SetMessageIndex(9); break;
    // Any other code is stored alone: index and message stay as they were.
    default: break;
  }
}

CDataBuffer::~CDataBuffer() { Empty(); }

void CDataBuffer::Empty() {
  if (m_pData) tq7PMemMgr::Get()->Free(m_pData);
  m_pData = nullptr;
  m_size = 0;
}

int32 CDataBuffer::SetData(const uint8* data, uint32 size) {
  if (!data || size == 0) {
    Empty();
    return 0;
  }
  // Copying a buffer onto itself has an equal size, so it skips Realloc and the source pointer
  // stays valid.
  if (size != m_size || !m_pData) {
    void* grown = tq7PMemMgr::Get()->Realloc(m_pData, size);
    if (!grown) {
      Empty();
      return -14;
    }
    m_pData = static_cast<uint8*>(grown);
  }
  // The source may be this buffer's own block (CopyFrom itself).
  if (data != m_pData) memmove(m_pData, data, size);
  m_size = size;
  return 0;
}

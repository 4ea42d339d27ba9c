// MD5 message digest of bytes and of files, as lower-case hexadecimal text.
#pragma once
#include "Platform/TQ7MemMgr.h"
#include "Platform/TQ7Types.h"

class MD5 : public tq7Alloc {
 public:
  enum { kBlockSize = 64, kDigestSize = 16, kFileReadSize = 1024 };

  MD5() { Init(); }
  void Init();
  // Does nothing once finalized.
  void Update(const uint8* data, uint32 size);
  // Adds the file's bytes; false (digest unchanged) when it cannot be
  // opened or read.
  bool UpdateFromFile(const wchar* path);
  void Finalize();
  // 32 hex digits and a terminator; empty text before Finalize.
  void HexDigest(char out[33]) const;

 private:
  void Transform(const uint8* block);

  uint32 m_state[4];
  uint32 m_count[2];  // bits, low word first
  uint8 m_buffer[kBlockSize];
  uint8 m_digest[kDigestSize];
  uint8 m_finalized;
};

// Record and table classes of a user of the record database, as its tests
// and benchmarks define them: bodies of any length (a 16-bit length in
// front, and a key's value in tables without bodies), bodies of a known
// length, values alone, any body read whole, tables whose copy record is one
// of them (or none), a database with its own header extension and a table
// that refuses the headers it reads.
#pragma once
#include <vector>

#include "Platform/Database/db_table.h"

namespace wayline_test {

// A body of any length, stored with a 16-bit length in front; in a table
// without bodies, the key's value.
class BlobRecord : public dbrecord {
 public:
  BlobRecord() {}
  explicit BlobRecord(const std::vector<uint8>& b) : bytes(b) {}
  bool read(tq7PStream& s) override {
    uint16 n;
    if (!s.ReadUInt16(&n)) return false;
    bytes.assign(n, 0);
    return n == 0 || s.Read(bytes.data(), n) == n;
  }
  bool write(tq7PStream& s) override {
    if (!s.WriteUInt16(uint16(bytes.size()))) return false;
    return bytes.empty() || s.Write(bytes.data(), uint32(bytes.size())) == bytes.size();
  }
  int64 GetValue() override { return value; }
  void SetValue(int64 v) override { value = v; }
  std::vector<uint8> bytes;
  int64 value = 0;
};

// A body of a known fixed length, stored as it is.
class RawRecord : public dbrecord {
 public:
  explicit RawRecord(uint32 length) : bytes(length, 0) {}
  explicit RawRecord(const std::vector<uint8>& b) : bytes(b) {}
  bool read(tq7PStream& s) override { return bytes.empty() || s.Read(bytes.data(), uint32(bytes.size())) == bytes.size(); }
  bool write(tq7PStream& s) override {
    return bytes.empty() || s.Write(bytes.data(), uint32(bytes.size())) == bytes.size();
  }
  std::vector<uint8> bytes;
};

// The value of a key in a table without record bodies.
class ValueRecord : public dbrecord {
 public:
  explicit ValueRecord(int64 v = 0) : value(v) {}
  bool read(tq7PStream&) override { return true; }
  bool write(tq7PStream&) override { return true; }
  void SetValue(int64 v) override { value = v; }
  int64 GetValue() override { return value; }
  int64 value;
};

// Reads a body of any length below 64 KiB (length-prefixed) into its
// buffer; it is never written.
class AnyBodyRecord : public dbrecord {
 public:
  bool read(tq7PStream& s) override {
    uint16 n;
    if (!s.ReadUInt16(&n)) return false;
    return n == 0 || s.Read(buffer, n) == n;
  }
  bool write(tq7PStream&) override { return false; }
  uint8 buffer[65536];
};

// Tables whose copy record is a BlobRecord.
template <typename Base>
class BlobTable : public Base {
 public:
  dbrecord* GetCopyRecord() override { return &copy; }
  BlobRecord copy;
};

// Tables whose copy record is a RawRecord of the given length.
template <typename Base>
class RawTable : public Base {
 public:
  explicit RawTable(uint32 length = 0) : copy(length) {}
  dbrecord* GetCopyRecord() override { return &copy; }
  RawRecord copy;
};

// Tables without a copy record.
template <typename Base>
class CopylessTable : public Base {
 public:
  dbrecord* GetCopyRecord() override { return nullptr; }
};

// A database with its own 4-byte header extension (0x5EA1): it accepts the
// files that carry it, and keeps the stamp it read.
class StampedDatabase : public dbDatabase {
 public:
  int ReadHeaderExt(tq7PStream& s) override { return s.ReadUInt32(&stamp) && stamp == 0x5EA1; }
  int WriteHeaderExt(tq7PStream& s) override { return s.WriteUInt32(0x5EA1); }
  uint32 stamp = 0;
};

// A table of blob records that refuses every header it reads.
template <typename Base>
class RefusingTable : public BlobTable<Base> {
 public:
  int AcceptHeader() override { return 0; }
};

}  // namespace wayline_test

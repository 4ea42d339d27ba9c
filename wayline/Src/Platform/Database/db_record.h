// dbrecord: the base of every record stored in a record table. A record
// reads and writes its own body; the table reads and writes it through
// ReadFromTable and WriteToTable. In tables without record bodies the key's
// 32-bit value is the record (SetValue, GetValue).
#pragma once
#include "Platform/Streams/Stream.h"

class dbrecord {
 public:
  virtual ~dbrecord() {}
  virtual bool read(tq7PStream& stream) = 0;
  virtual bool write(tq7PStream& stream) = 0;
  virtual bool ReadFromTable(tq7PStream& stream, int /*arg*/) { return read(stream); }
  virtual bool WriteToTable(tq7PStream& stream, int /*arg*/) { return write(stream); }
  virtual bool ReadOther(tq7PStream& stream, int /*arg*/) { return read(stream); }
  virtual bool WriteOther(tq7PStream& stream, int /*arg*/) { return write(stream); }
  virtual void SetValue(int64 /*value*/) {}
  virtual int64 GetValue() { return 0; }
};

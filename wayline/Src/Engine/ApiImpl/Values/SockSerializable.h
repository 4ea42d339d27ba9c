// The stream form of the interface's value types: typed little-endian reads
// and writes of an engine stream; 1 on success, 0 at the first failed one.
#pragma once

class tq7PStream;

class ISockSerializable {
 public:
  virtual int GetStreamKind() const { return 0; }
  virtual int GetStreamVersion() const { return 0; }
  virtual int Deserialize(tq7PStream& stream) = 0;
  virtual int Serialize(tq7PStream& stream) const = 0;

 protected:
  ~ISockSerializable() {}
};

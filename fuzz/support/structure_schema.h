// The message the structure harness decodes: one field of every decoder
// kind, a nested message and a repeated nested message. The seed writer
// encodes samples of it.
#pragma once
#include "Platform/Internet/StructureDecoder.h"

namespace fuzz {

struct Leaf {
  uint32 a = 0;
  LengthDelimitedString name;
  int64 big = 0;

  void BindFields(AbstractStructureDecoder& d) {
    d.BindVarInt(1, &a);
    d.BindBytes(2, &name);
    d.BindVarInt(3, &big);
  }
};

inline void BindLeaf(AbstractStructureDecoder* d, Leaf& e) { e.BindFields(*d); }

struct Message {
  uint32 u = 0;                           // 1 varint
  LengthDelimitedString text;             // 2 bytes
  int64 s64 = 0;                          // 3 ZigZag varint
  LengthDelimitedVector<uint16> packed;   // 4 packed varints
  int32 s = 0;                            // 5 ZigZag varint
  tq7std::vector<Leaf> leaves;            // 6 repeated nested
  LengthDelimitedVector<uint32> raw32;    // 7 raw little-endian elements
  double real = 0;                        // 8 fixed 64
  bool flag = false;                      // 9 varint bool
  float single = 0;                       // 10 fixed 32
  Leaf one;                               // 11 nested
  uint64 u64 = 0;                         // 12 varint

  void BindFields(AbstractStructureDecoder& d) {
    d.BindVarInt(1, &u);
    d.BindBytes(2, &text);
    d.BindVarInt(3, &s64);
    d.BindPacked<uint16>(4, &packed);
    d.BindVarInt(5, &s);
    d.BindStructArray(6, &leaves, tq7std::function<void, AbstractStructureDecoder*, Leaf&>(&BindLeaf));
    d.BindVector(7, &raw32);
    d.BindFixed(8, &real);
    d.BindVarInt(9, &flag);
    d.BindFixed(10, &single);
    d.BindStruct(11, &one);
    d.BindVarInt(12, &u64);
  }
};

}  // namespace fuzz


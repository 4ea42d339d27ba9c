// The map database's Huffman string decoder as its callers see it: a
// decoding run asks its observer whether each decoded character belongs to
// the string, for more input when it has used up its input buffer, and for
// room when its output buffer is full.
#pragma once
#include "Platform/TQ7Types.h"

template <typename T>
class tq7PHuffmanUncompressor {
 public:
  class PObserver {
   public:
    virtual ~PObserver() {}
    // false ends the string at c.
    virtual bool AcceptChar(T c) = 0;
    // The input buffer from position on (position is set back to its start
    // when it was refilled); false when no more input can be had.
    virtual bool Refill(uint32& position) = 0;
    // Room for needed more characters of output after position; false when
    // the output buffer cannot grow.
    virtual bool Grow(uint32 position, uint32 needed) = 0;
  };
};

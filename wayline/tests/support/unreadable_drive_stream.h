// A recorded drive whose chunks cannot be read: every chunk read fails, as
// it does when the stream's file is damaged.
#pragma once
#include "support/recorded_drive_stream.h"

namespace wayline_test {

struct UnreadableDriveStream : RecordedDriveStream {
  bool ReadChunk(int32, bool, std::vector<vec2i>&) override { return false; }
};

}  // namespace wayline_test

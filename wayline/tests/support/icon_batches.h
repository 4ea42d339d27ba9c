// The label manager's icon batches ended and begun by the text renderer
// (calls of CLabelMgr::EndIconBatch and CLabelMgr::BeginIconBatch from
// another part of the engine), seen on their way in: a test program that
// links wayline_test_icon_batches has them routed through this stand-in by
// the linker (--wrap). Each call is noted ('E' for an end, 'B' for a begin)
// and then made.
#pragma once
#include <string>

namespace wayline_test {

// The calls noted since the last Clear, in order ("EB": ended, then begun).
std::string IconBatchCalls();
void ClearIconBatchCalls();

}  // namespace wayline_test

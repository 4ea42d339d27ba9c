// Calls into the label manager from other parts of the engine, seen on
// their way in: a test program that links wayline_test_label_calls has them
// routed through this stand-in by the linker (--wrap), each noted and then
// made. They are the icon batches ended and begun by the text renderer
// (CLabelMgr::EndIconBatch, CLabelMgr::BeginIconBatch) and the label
// fonts the label pass selects (CLabelMgr::SetLabelFont).
#pragma once
#include <cstdint>
#include <string>

namespace wayline_test {

// The calls noted since the last Clear, in order ("EB": ended, then begun).
std::string IconBatchCalls();
void ClearIconBatchCalls();
// The label fonts selected since the program started.
uint32_t LabelFontSelections();

}  // namespace wayline_test

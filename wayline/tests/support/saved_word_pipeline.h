// Pipeline operations whose saved-state stack hands back one fixed word, as
// a derived pipeline that keeps its saved words elsewhere would.
#pragma once
#include "Platform/Imaging/PipelineOperations.h"

namespace wayline_test {

struct SavedWordPipeline : tq7IPipelineOperations {
  explicit SavedWordPipeline(uint32 word) : m_word(word) {}
  uint32 PopValue() override { return m_word; }

 private:
  uint32 m_word;
};

}  // namespace wayline_test

// Speech resource files (abbreviation and phonetic tables): the fuzzed bytes
// written as a file and opened by both parsers; every entry the header names
// is loaded, twice (the second time from the loaded tables), and its records
// walked.
#include <cstring>

#include "TTS/ResourceFile.h"
#include "wayline_fuzz.h"

namespace {

template <typename Parser, typename Table>
void LoadAll(Parser& parser) {
  auto file = parser.GetFile();
  if (!file || !file->GetHeader()) return;
  tq7PWString text;
  parser.PrintHeader(text);
  for (const auto& e : file->GetHeader()->entries) {
    char name[13] = {};
    std::memcpy(name, e.name, 12);
    for (int round = 0; round < 2; ++round) {
      auto table = std::make_shared<Table>();
      if (parser.GetTable(name, table)) {
        for (uint32 i = 0; i < table->GetRecordsCount(); ++i) (void)table->GetRecord(i);
        table->Print(text);
      } else {
        FUZZ_CHECK(table->GetRecordsCount() == 0);
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = fuzz::WaylinePlatform() + "fuzz.tables";
  if (size > 1 << 16) return 0;
  fuzz::WriteFile(path, data, size);
  const std::u16string wpath = fuzz::Wide(path);
  {
    CASTFileParser ast(wpath.c_str());
    if (ast.Open()) LoadAll<CASTFileParser, CASTFile::TASTTranslationTable>(ast);
  }
  {
    CPSTFileParser pst(wpath.c_str());
    if (pst.Open(TQ7::TTS::FORMAT_XSAMPA)) LoadAll<CPSTFileParser, CPSTFile::TPSTTranslationTable>(pst);
  }
  return 0;
}

// Costs of the speech text front end, each against its floor:
// - loading a compressed 2,000-record table against zlib's raw inflate of
//   the same deflate stream;
// - normalising 1,000 guidance texts (English rules) against copying them.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Platform/System.h"
#include "Platform/TQ7Platform.h"
#include "Platform/Text/RegExp.h"
#include "TTS/EnglishStringProcessor.h"

namespace {

namespace fs = std::filesystem;

// Built once and then shared by the benchmarks that need the table file or a running platform. The
// constructor's order matters: the folder must exist before the JSON is written, and the JSON
// before the script turns it into the table.
struct Files {
  fs::path root = fs::temp_directory_path() / "tts_bench";
  std::string ast;
  Files() {
    tq7Platform::Init(0);
    tq7PRegExp::InitLibrary();
    fs::create_directories(root / "Data" / "Res");
    ast = (root / "Data" / "Res" / "Abbreviations.ast").string();
    std::string json = R"({"kind": "ast", "compressed": 1, "tables": [{"names": ["eng-ZZZ"], "records": [)";
    // For i = 7 the record is ["Ab7", "Abbreviation number 7", "#"]. The keys Ab0 to Ab1999 cover
    // the names that Texts() puts into its sentences.
    for (int i = 0; i < 2000; ++i) {
      json += (i ? "," : "") + std::string("[\"Ab") + std::to_string(i) + "\", \"Abbreviation number " +
              std::to_string(i) + "\", \"#\"]";
    }
    json += "]}]}";
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the script reads the file.
    std::ofstream(ast + ".json") << json;
    const std::string cmd = "/usr/bin/python3 " TTS_FILES_PY " '" + ast + ".json' '" + ast + "'";
    if (std::system(cmd.c_str()) != 0) std::abort();
    const std::string r = root.string();
    std::u16string w(r.begin(), r.end());
    tq7PSystem::Get()->SetPaths(w.c_str(), uint32(w.size()), false, nullptr, 0, false);
    // On a hit the folder string is replaced by the full path and 1 is returned; on a miss the
    // folder stays as it came.
    tq7PSystem::SetFindFileHandler([](tq7PWString& folder, const wchar* name) -> int32 {
      tq7PAString f(static_cast<const wchar*>(folder)), n(name);
      std::string p = std::string(f.GetString()) + "/" + n.GetString();
      if (!fs::exists(p)) return 0;
      folder.Assign(tq7PWString(p.c_str()).GetString());
      return 1;
    });
  }
};

// Callers reach this before their timing loop, so building the table is not part of a measured
// time.
Files& Fixture() {
  static Files f;
  return f;
}

void BM_LoadCompressedTable(benchmark::State& state) {
  const tq7PWString path(Fixture().ast.c_str());
  for (auto _ : state) {
    // Parser and table live inside the loop, so each pass pays for opening, inflating and
    // releasing.
    CASTFileParser parser(path.GetString());
    std::shared_ptr<CASTFile::TASTTranslationTable> t;
    if (!parser.Open() || !parser.GetTable("eng-ZZZ", t) || t->GetRecordsCount() != 2000) {
      state.SkipWithError("table not loaded");
      break;
    }
  }
}
BENCHMARK(BM_LoadCompressedTable);

void BM_RawInflateOfTheTable(benchmark::State& state) {
  std::ifstream in(Fixture().ast, std::ios::binary);
  std::vector<unsigned char> file((std::istreambuf_iterator<char>(in)), {});
  // Byte 29 is where the deflate data starts in a file with a single table; adding a table to the
  // JSON means revisiting this sum.
  const size_t start = 9 + 20;  // one entry
  std::vector<unsigned char> out(1 << 20);
  for (auto _ : state) {
    z_stream z{};
    // Negative window bits tell zlib to expect bare deflate data without its header or checksum.
    inflateInit2(&z, -15);
    z.next_in = file.data() + start;
    z.avail_in = uInt(file.size() - start);
    z.next_out = out.data();
    z.avail_out = uInt(out.size());
    inflate(&z, Z_FINISH);
    benchmark::DoNotOptimize(z.total_out);
    inflateEnd(&z);
  }
}
BENCHMARK(BM_RawInflateOfTheTable);

std::vector<tq7PWString> Texts() {
  const char* kinds[] = {"S[eng-GBR]In %d yards, turn right onto Ab%d St.", "R[eng-GBR]%d",
                         "S[eng-GBR]Take the %dst exit towards Henry VIII Ab%d",
                         "S[eng-GBR]Continue for %d miles on the Ab%d"};
  std::vector<tq7PWString> texts;
  for (int i = 0; i < 1000; ++i) {
    char buf[128];
    // For i = 5 the second pattern gets 135 and gives "R[eng-GBR]135"; printf ignores the argument
    // that is left over.
    std::snprintf(buf, sizeof buf, kinds[i % 4], 100 + i * 7, i % 2000);
    texts.emplace_back(buf);
  }
  return texts;
}

void BM_Normalise1000Texts(benchmark::State& state) {
  // Called for its side effects: the platform and the regular expression library must be up before
  // the processor is built.
  Fixture();
  CTTSEnglishStringProcessor p;
  if (!p.Initialize(0) || !p.SetLanguage(tq7ApiImpl::CISOCodeImpl("eng"), tq7ApiImpl::CISOCodeImpl("GBR"))) {
    state.SkipWithError("no processor");
    return;
  }
  const auto texts = Texts();
  tq7PWString out;
  for (auto _ : state) {
    for (const auto& t : texts) p.Process(t, out);
    benchmark::DoNotOptimize(out.GetLength());
  }
}
BENCHMARK(BM_Normalise1000Texts)->Unit(benchmark::kMillisecond);

void BM_Copy1000Texts(benchmark::State& state) {
  const auto texts = Texts();
  tq7PWString out;
  for (auto _ : state) {
    for (const auto& t : texts) out = t;
    benchmark::DoNotOptimize(out.GetLength());
  }
}
BENCHMARK(BM_Copy1000Texts)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

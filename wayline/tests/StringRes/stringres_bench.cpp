// Loading a language file of the 1,208 engine strings and 1,500 interface
// strings through the string resources manager, against zlib's plain
// uncompress of the same stream into a buffer.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Engine/StringRes/StringResourceManager.h"
#include "Platform/System.h"
#include "Platform/TQ7Platform.h"
#include "support/langz_writer.h"

namespace {

namespace fs = std::filesystem;

// The constructor does all the preparation, so none of it is timed. Members are initialised first,
// which is why its body can already use root.
struct Files {
  fs::path root = fs::temp_directory_path() / "stringres_bench";
  std::u16string folder;
  std::vector<uint8> bytes;
  size_t streamStart = 0;
  uint64 tableBytes = 0;
  Files() {
    tq7Platform::Init(0);
    fs::create_directories(root / "Data" / "StringRes");
    wayline_test::LangWriter w = wayline_test::Numbered("eng", u"English", 1500, "Interface text number");
    bytes = w.Build();
    wayline_test::WriteFile((root / "Data" / "StringRes" / "eng.langz").string(), bytes);
    // The stream begins after the 2-byte name length, the name with its terminator and 12 more
    // bytes. For "English" that is 2 + 2 * 8 + 12 = 30 bytes behind kNameLengthPos.
    streamStart = CLanguageFile::kNameLengthPos + 2 + 2 * (w.name.size() + 1) + 12;
    // A string needs a 4-byte offset plus two bytes per unit and terminator: three letters take 4
    // + 2 * 4 = 12. The sum sizes the output buffer of the plain run, which must hold the whole
    // table.
    for (const auto& s : w.strings) tableBytes += 4 + 2 * (s.size() + 1);
    const std::string r = root.string();
    const std::u16string wr(r.begin(), r.end());
    tq7PSystem::Get()->SetPaths(wr.c_str(), uint32(wr.size()), false, nullptr, 0, false);
    const std::string f = (root / "Data" / "StringRes").string() + "/";
    folder.assign(f.begin(), f.end());
  }
};

Files& Fixture() {
  // Built on first use and shared by both benchmarks.
  static Files f;
  return f;
}

void BM_SelectLanguageFile(benchmark::State& state) {
  Files& f = Fixture();
  CStringResourceManager m(0);
  if (!m.SetLanguageFolder(f.folder.c_str())) {
    state.SkipWithError("no language");
    return;
  }
  // English is the only file written, so the request for German ends with it too, and both calls
  // load the same data.
  for (auto _ : state) {
    // A different code forces the file to be chosen and loaded again.
    if (!m.SelectLanguage(TLanguageCode("deu")) || !m.SelectLanguage(TLanguageCode("eng"))) {
      state.SkipWithError("not loaded");
      break;
    }
  }
  state.SetLabel("two loads per iteration");
}
BENCHMARK(BM_SelectLanguageFile)->Unit(benchmark::kMicrosecond);

void BM_PlainUncompressTwice(benchmark::State& state) {
  Files& f = Fixture();
  std::vector<uint8> out(size_t(f.tableBytes));
  for (auto _ : state) {
    // Two rounds match the two loads of the other benchmark, so the times compare directly.
    for (int i = 0; i < 2; ++i) {
      // uncompress reads the buffer size from n and writes the unpacked length back, so n is set
      // anew for each call.
      uLongf n = uLongf(out.size());
      uncompress(out.data(), &n, f.bytes.data() + f.streamStart, uLong(f.bytes.size() - f.streamStart));
      benchmark::DoNotOptimize(n);
    }
  }
}
BENCHMARK(BM_PlainUncompressTwice)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();



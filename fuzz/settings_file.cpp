// The settings service's INI files: what a text reads into composes into a
// text that reads back into the same sections and keys, with CR LF after
// every line. The service itself opens the input as its file, answers every
// key as each type, and after one change writes exactly what it holds.
#include <cstdio>
#include <string>

#include "Engine/JSR293/SettingsService.h"
#include "Platform/Periphery/ApiString.h"
#include "wayline_fuzz.h"

namespace {

std::string ReadAll(const std::string& path) {
  std::string out;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) out.append(buffer, n);
    std::fclose(f);
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* text = reinterpret_cast<const char*>(data);
  CSettingsService::TSections sections;
  CSettingsService::Parse(text, size, sections);
  const std::string composed = CSettingsService::Compose(sections);
  FUZZ_CHECK(composed.empty() || composed.compare(composed.size() - 2, 2, "\r\n") == 0);
  CSettingsService::TSections again;
  CSettingsService::Parse(composed.data(), composed.size(), again);
  FUZZ_CHECK(again == sections);
  FUZZ_CHECK(CSettingsService::Compose(again) == composed);

  const std::string path = fuzz::WaylinePlatform() + "settings.ini";
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  {
    tq7ApiImpl::TStringImpl name(path.c_str());
    CSettingsService service(&name);
    FUZZ_CHECK(service.GetSections() == sections);
    for (const auto& section : sections) {
      if (section.first.size() < 2 || section.first[0] != '[') continue;
      tq7ApiImpl::TStringImpl s(section.first.substr(1, section.first.size() - 2).c_str());
      service.SetSection(s);
      for (const auto& kv : section.second) {
        FUZZ_CHECK(kv.first.find_first_of("\r\n") == std::string::npos);
        tq7ApiImpl::TStringImpl key(kv.first.c_str()), out;
        service.GetStringValue(key, key, out);
        service.GetBoolValue(key, false);
        service.GetIntValue(key, 0);
        service.GetDoubleValue(key, 0.0);
      }
    }
    service.SetDefaultSection();
    FUZZ_CHECK(service.SetIntValue(tq7ApiImpl::TStringImpl("fuzz"), 1) == 1);
    service.Close();
  }
  const std::string written = ReadAll(path);
  CSettingsService::TSections back;
  CSettingsService::Parse(written.data(), written.size(), back);
  sections["[DEFAULT]"]["FUZZ"] = "1";
  // (Sections whose names the reads touched are written as headers.)
  for (const auto& section : back)
    if (!sections.count(section.first)) FUZZ_CHECK(section.second.empty());
  for (const auto& section : sections) FUZZ_CHECK(back[section.first] == section.second);
  std::remove(path.c_str());
  return 0;
}

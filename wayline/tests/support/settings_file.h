// Values put into the common UI's "Settings.ini" as a user's earlier run left
// them: the store is stopped (it writes its cells), the keys are set in the
// file as the engine's INI service writes them ("[DEFAULT]", upper-case keys,
// CR LF), and the store starts again reading them.
#pragma once
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Engine/TQ7CommonUi/TQ7CommonUiSettings.h"

namespace wayline_test {

inline std::string UpperKey(std::string key) {
  for (char& ch : key)
    if (ch >= 'a' && ch <= 'z') ch = char(ch - 'a' + 'A');
  return key;
}

// The file's "KEY=value" lines as they stand ("" for a missing key).
inline std::string StoredSetting(const std::string& path, const std::string& key) {
  std::ifstream in(path, std::ios::binary);
  std::string line;
  const std::string wanted = UpperKey(key) + "=";
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.compare(0, wanted.size(), wanted) == 0) return line.substr(wanted.size());
  }
  return std::string();
}

// Writes the values under their keys into the store's file and starts the
// store again; true when it started.
inline bool StoreSettings(tq7CommonUi::CTQ7CommonUiSettings& store, const std::map<std::string, std::string>& values) {
  store.Uninitialize();
  const std::string path = tq7CommonUi::CTQ7CommonUiSettings::GetSettingsPath();
  std::vector<std::string> lines;
  {
    std::ifstream in(path, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(line);
    }
  }
  if (lines.empty()) lines.push_back("[DEFAULT]");
  for (const auto& v : values) {
    const std::string key = UpperKey(v.first) + "=";
    bool found = false;
    for (std::string& line : lines)
      if (line.compare(0, key.size(), key) == 0) {
        line = key + v.second;
        found = true;
      }
    if (!found) lines.insert(lines.begin() + 1, key + v.second);
  }
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    for (const std::string& line : lines) out << line << "\r\n";
  }
  return store.Initialize();
}

}  // namespace wayline_test

#include "Engine/Graphics/NavInstructions/NavInstructionsServices.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "Engine/TQ7CommonUi/AugRealController.h"
#include "Platform/StrOps.h"

namespace {

std::string Trim(const std::string& s) {
  size_t a = 0, b = s.size();
  while (a < b && (s[a] == ' ' || s[a] == '\t' || s[a] == '\r')) ++a;
  while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t' || s[b - 1] == '\r')) --b;
  return s.substr(a, b - a);
}

class CAugRealMapServices : public INavMapServices {
 public:
  tq7Api::IMapService* GetMainMapService() override { return Ar()->GetMapService(); }
  int32 GetMapServiceCount() override { return Ar()->GetMapServiceCount(); }
  tq7Api::IMapService* GetMapServiceAt(int32 i) override { return Ar()->GetMapServiceAt(i); }
  int32 GetViewportWidth(tq7Api::IMapService* ms) override { return Ar()->GetViewportWidth(ms); }
  int32 GetViewportHeight(tq7Api::IMapService* ms) override { return Ar()->GetViewportHeight(ms); }
  bool IsSplitView() override { return Ar()->IsSplitView(); }
  bool IsARModeOn(tq7Api::IMapService* ms) override { return Ar()->IsARModeOn(ms); }
  bool IsAnyMapServiceInARMode() override { return Ar()->IsAnyMapServiceInARMode(); }
  void SetRedrawMark(tq7Api::IMapService* ms, bool on) override { Ar()->SetRedrawMark(ms, on); }
  void AddListener(ITQ7AugRealListener* l) override { Ar()->AddListener(l); }
  void RemoveListener(ITQ7AugRealListener* l) override { Ar()->RemoveListener(l); }

 private:
  static CTQ7CommonUiAugRealController* Ar() { return CTQ7CommonUiAugRealController::GetInstance(); }
};

}  // namespace

INavMapServices* AugRealMapServices() {
  static CAugRealMapServices services;
  return &services;
}

void CTQ7CommonUiSettings::LoadIni(const char* text) {
  if (!text) return;
  const char* p = text;
  while (*p) {
    const char* end = std::strchr(p, '\n');
    std::string line(p, end ? size_t(end - p) : std::strlen(p));
    p = end ? end + 1 : p + line.size();
    line = Trim(line);
    if (line.empty() || line[0] == '#' || line[0] == ';' || line[0] == '[') continue;
    const size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    const std::string name = Trim(line.substr(0, eq));
    if (!name.empty()) m_values[name] = Trim(line.substr(eq + 1));
  }
}

std::string CTQ7CommonUiSettings::GetString(const char* name) const {
  auto it = m_values.find(name);
  return it == m_values.end() ? std::string() : it->second;
}

bool CTQ7CommonUiSettings::GetBool(const char* name, bool& out) const {
  auto it = m_values.find(name);
  if (it == m_values.end()) return false;
  const std::string& v = it->second;
  if (v == "1" || v == "true" || v == "True" || v == "TRUE") {
    out = true;
    return true;
  }
  if (v == "0" || v == "false" || v == "False" || v == "FALSE") {
    out = false;
    return true;
  }
  return false;
}

bool CTQ7CommonUiSettings::GetInt(const char* name, int32& out) const {
  auto it = m_values.find(name);
  if (it == m_values.end() || it->second.empty()) return false;
  errno = 0;
  char* end = nullptr;
  const long v = std::strtol(it->second.c_str(), &end, 10);
  if (errno || *end || v < INT32_MIN || v > INT32_MAX) return false;
  out = int32(v);
  return true;
}

bool CTQ7CommonUiSettings::GetDouble(const char* name, double& out) const {
  auto it = m_values.find(name);
  if (it == m_values.end() || it->second.empty()) return false;
  char* end = nullptr;
  const double v = std::strtod(it->second.c_str(), &end);
  if (*end) return false;
  out = v;
  return true;
}

void CTQ7CommonUiSettings::SetDouble(const char* name, double v) {
  char b[64];
  std::snprintf(b, sizeof b, "%.17g", v);
  m_values[name] = b;
  Changed();
}

void CTQ7CommonUiSettings::SetString(const char* name, const char* v) {
  std::string value = v ? v : "";
  for (char& ch : value)
    if (ch == '\n' || ch == '\r') ch = ' ';
  m_values[name] = value;
  Changed();
}

std::string CTQ7CommonUiSettings::GetSettingsPath() {
  if (!Prefix().empty()) return Prefix() + "Settings.ini";
  const std::string& folder = Folder();
  if (folder.empty()) return std::string();
  return folder.back() == '/' ? folder + "Settings.ini" : folder + "/Settings.ini";
}

bool CTQ7CommonUiSettings::Initialize() {
  const std::string path = GetSettingsPath();
  if (path.empty()) return true;
  std::ifstream in(path, std::ios::binary);
  if (!in) return true;  // nothing stored yet
  std::ostringstream text;
  text << in.rdbuf();
  LoadIni(text.str().c_str());
  return true;
}

bool CTQ7CommonUiSettings::Flush() {
  const std::string path = GetSettingsPath();
  if (path.empty()) return true;
  const std::string temporary = path + ".new";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    for (const auto& v : m_values) out << v.first << '=' << v.second << '\n';
    out.flush();
    if (!out) {
      std::remove(temporary.c_str());
      return false;
    }
  }
  if (std::rename(temporary.c_str(), path.c_str()) != 0) {
    std::remove(temporary.c_str());
    return false;
  }
  return true;
}

/*
 * Holds the settings of one INI file in memory and moves them to and from disk. Getters go through
 * Find and setters through Store; both first call ReadSettings, which restarts the timer and loads
 * the file if it is not open. A store only changes memory and sets the dirty flag; Close, the
 * timer or the destructor brings the change to disk through WriteSettings. The open file doubles
 * as the sign that the memory copy is loaded, so Close drops the two together.
 */
#include "Engine/JSR293/SettingsService.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "Platform/Files/FileUtils.h"
#include "Platform/Logger.h"
#include "Platform/StrOps.h"
#include "Platform/System.h"

namespace {

const char kDefaultSection[] = "[DEFAULT]";

// The UTF-8 form of an interface text.
std::string Utf8(const tq7Api::IString& s) {
  tq7PAString narrow;
  if (s.GetLength() > 0) narrow.AssignWN(s.GetBuffer(), uint32(s.GetLength()));
  // A std::string must not be built from a null pointer, so a text without storage becomes the
  // empty string.
  return narrow.GetString() ? narrow.GetString() : "";
}

// ASCII letters upper-cased; other bytes stay.
std::string Upper(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return text;
}

bool HasLineBreak(const std::string& text) { return text.find_first_of("\r\n") != std::string::npos; }

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

// The path is settled once, here, and the file is read at once, so the first open period begins
// with construction.
CSettingsService::CSettingsService(const tq7Api::IString* name) : m_strSection(kDefaultSection) {
  tq7PWString file(u"default.ini");
  if (name) file.AssignN(name->GetBuffer(), uint32(name->GetLength()));
  if (file.GetLength() > 0 && file.GetString()[0] == u'/') {
    m_strFilePath = file;
  } else {
    // The name is taken as it stands (never as a wildcard pattern, which
    // could pick another file to read and overwrite).
    tq7PSystem::GetAppResBasePath(m_strFilePath, tq7PSystem::ertRootB, true);
    tq7PFiles::AppendPath(m_strFilePath, file.GetString());
  }
  TQ7_LOG(TQ7_LOG_DEBUG, "Settings service file path:%s", tq7PAString(m_strFilePath).GetString());
  Start(kCloseDelayMs, 0, 0);
  ReadSettings();
}

CSettingsService::~CSettingsService() {
  // Must come before the sections are cleared, as the file text is composed from them. Unlike in
  // Close the result is not looked at: there is no later try.
  WriteSettings();
  m_Sections.clear();
  Stop();
  m_File.Close();
}

int CSettingsService::GetFilePath(tq7Api::IString& out) {
  return out.Assign(m_strFilePath.GetString(), int(m_strFilePath.GetLength()));
}

void CSettingsService::Close() {
  if (!WriteSettings()) {
    // Kept for the next try (the timer keeps running).
    return;
  }
  // With the file closed, the next access reads it afresh into empty sections; keys since removed
  // from the file do not linger.
  m_Sections.clear();
  Stop();
  m_File.Close();
}

void CSettingsService::SetSection(const tq7Api::IString& name) {
  // Builds the form in which Parse keeps section lines, brackets included: "route" becomes
  // "[ROUTE]". A refused name leaves the previous section current.
  const std::string section = "[" + Upper(Utf8(name)) + "]";
  if (HasLineBreak(section)) {
    TQ7_LOG(TQ7_LOG_ERROR, "Settings service: section name with a line break refused");
    return;
  }
  m_strSection = section;
}

void CSettingsService::SetDefaultSection() { m_strSection = kDefaultSection; }

int CSettingsService::SetStringValue(const tq7Api::IString& key, const tq7Api::IString& value) {
  return Store(key, Utf8(value));
}
int CSettingsService::SetBoolValue(const tq7Api::IString& key, bool value) { return Store(key, BoolText(value)); }
int CSettingsService::SetIntValue(const tq7Api::IString& key, int value) { return Store(key, IntText(value)); }
int CSettingsService::SetDoubleValue(const tq7Api::IString& key, double value) {
  return Store(key, DoubleText(value));
}

tq7Api::IString& CSettingsService::GetStringValue(const tq7Api::IString& key, const tq7Api::IString& def,
                                                  tq7Api::IString& out) {
  const std::string* text = Find(key);
  if (!text) {
    // The caller may pass one object as both default and result; it then already holds the answer.
    if (&out != &def) out.Assign(def);
    return out;
  }
  out.AssignUtf8(text->c_str(), int(text->size()));
  return out;
}

bool CSettingsService::GetBoolValue(const tq7Api::IString& key, bool def) {
  const std::string* text = Find(key);
  return text ? ReadBool(*text) : def;
}

// The default stands for a missing key only: a stored text without a number, such as "abc", reads
// as 0.
int CSettingsService::GetIntValue(const tq7Api::IString& key, int def) {
  const std::string* text = Find(key);
  return text ? ReadInt(*text) : def;
}

double CSettingsService::GetDoubleValue(const tq7Api::IString& key, double def) {
  const std::string* text = Find(key);
  return text ? ReadDouble(*text) : def;
}

void CSettingsService::TimerEvent() { static_cast<tq7Api::ISettingsService*>(this)->Close(); }

// The pointer leads into m_Sections and is good only until the sections are cleared or the key is
// stored again. A section made by the lookup does not set the dirty flag, so it reaches the file
// only along with a later store.
const std::string* CSettingsService::Find(const tq7Api::IString& key) {
  ReadSettings();
  TKeys& keys = m_Sections[m_strSection];
  TKeys::const_iterator it = keys.find(Upper(Utf8(key)));
  return it == keys.end() ? nullptr : &it->second;
}

// The checks keep a written file readable as the same data. Key "A=B" with value "C", for
// instance, would be written as "A=B=C" and come back as key "A" with value "B=C".
int CSettingsService::Store(const tq7Api::IString& key, const std::string& text) {
  // Loading has to precede the change: a later load would overwrite the same key with the file's
  // value and clear the dirty flag.
  ReadSettings();
  const std::string name = Upper(Utf8(key));
  // What the file could not give back as the same key and value.
  if (name.find_first_of("=\r\n") != std::string::npos || (!name.empty() && name[0] == '[')) {
    TQ7_LOG(TQ7_LOG_ERROR, "Settings service: key refused [%s]", name.c_str());
    return 0;
  }
  if (HasLineBreak(text)) {
    TQ7_LOG(TQ7_LOG_ERROR, "Settings service: value of [%s] with a line break refused", name.c_str());
    return 0;
  }
  // Lines are read without their blanks at both ends: a key that begins
  // with one, or a value that ends with one, would come back changed.
  if (!name.empty() && (name[0] == ' ' || name[0] == '\t')) {
    TQ7_LOG(TQ7_LOG_ERROR, "Settings service: key with leading blanks refused [%s]", name.c_str());
    return 0;
  }
  if (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
    TQ7_LOG(TQ7_LOG_ERROR, "Settings service: value of [%s] ending in a blank refused", name.c_str());
    return 0;
  }
  m_Sections[m_strSection][name] = text;
  m_bDirty = true;
  return 1;
}

bool CSettingsService::OpenFile() {
  const wchar* path = m_strFilePath.GetString();
  if (m_File.Open(path, 4, 0, 0)) return true;
  // Created when missing, never cut: "ab" makes the file and keeps what
  // is there.
  tq7PBinFile create;
  if (!create.Open(path, 6, 0, 0)) return false;
  // Closed and opened again with the mode of the first try, so m_File is in the same mode whether
  // or not the file existed.
  create.Close();
  return m_File.Open(path, 4, 0, 0) != 0;
}

void CSettingsService::ReadSettings() {
  // Restarted even when the file is already open, so each access puts the write off: accesses at 0
  // s and 8 s move it to 18 s.
  Restart(kCloseDelayMs, 0, 0);
  if (m_File.IsOpen()) return;
  if (!OpenFile()) {
    TQ7_LOG(TQ7_LOG_ERROR, "Cannot open settings file for reading!");
    // The file stays closed, so the next access tries again.
    return;
  }
  std::string text;
  char buffer[4096];
  m_File.SeekToBegin();
  for (;;) {
    const uint32 n = m_File.Read(buffer, sizeof(buffer));
    if (n == 0) break;
    text.append(buffer, n);
  }
  Parse(text.data(), text.size(), m_Sections);
  // Memory now matches the file, so there is nothing to write back.
  m_bDirty = false;
}

bool CSettingsService::WriteSettings() {
  if (!m_bDirty) return true;
  if (!m_File.IsOpen()) {
    TQ7_LOG(TQ7_LOG_ERROR, "Cannot open settings file for writing!");
    return true;  // nothing can be written: the changes go with the memory copy
  }
  const std::string text = Compose(m_Sections);
  tq7PWString temporary(m_strFilePath);
  temporary.Append(u".tmp");
  const std::string path = tq7PAString(m_strFilePath).GetString();
  const std::string tmpPath = tq7PAString(temporary).GetString();
  bool ok = false;
  {
    tq7PBinFile out;
    if (out.Open(temporary.GetString(), 3, 0, 0)) {
      // A short write counts as a failure. Without any sections the text is empty and the new file
      // is meant to be empty, so there is nothing to write.
      ok = text.empty() || out.Write(text.data(), uint32(text.size())) == text.size();
      ok = out.Flush() && ok;
      // The data must be on the disk before the rename: otherwise a power loss could leave the
      // file's name on incomplete contents.
      ok = ok && out.GetHandle() && fsync(fileno(out.GetHandle())) == 0;
      out.Close();
    }
  }
  // The open file is the replaced one's: it is opened again after the move.
  m_File.Close();
  // The temporary file lies beside the real one, so the rename stays within one folder and
  // replaces the old file in one step.
  if (ok) ok = std::rename(tmpPath.c_str(), path.c_str()) == 0;
  if (!ok) {
    std::remove(tmpPath.c_str());
    TQ7_LOG(TQ7_LOG_ERROR, "Cannot write settings file %s (errno %d)!", path.c_str(), errno);
  }
  // Opened again after a failure too. A closed file would make the next access read the old
  // contents over the pending changes and clear the dirty flag.
  m_File.Open(m_strFilePath.GetString(), 4, 0, 0);
  if (!ok) return false;
  m_bDirty = false;
  return true;
}

std::string CSettingsService::IntText(int32 value) {
  char buffer[16];
  // The longest text, "-2147483648", takes 11 characters and a terminator, so 16 are enough.
  std::snprintf(buffer, sizeof(buffer), "%i", value);
  return buffer;
}

std::string CSettingsService::DoubleText(double value) {
  // The engine's formatter: "." whatever the locale.
  wchar buffer[400];
  // The largest double has 309 digits before the point, which with sign, point and six decimals
  // fits in 400 units. Smaller fractions are lost: 0.0000001 is stored as "0.000000".
  const int32 n = TQ7SNPrintfW(buffer, sizeof(buffer) / sizeof(buffer[0]), u"%.6f", value);
  // (The formatter gives the unit count; it writes no terminator.)
  tq7PAString text;
  if (n > 0) text.AssignWN(buffer, uint32(n));
  return text.GetString() ? text.GetString() : "";
}

// The comparison is exact: any other text, including "FALSE" and the empty one, reads as true.
bool CSettingsService::ReadBool(const std::string& text) { return text != "false" && text != "0"; }

int32 CSettingsService::ReadInt(const std::string& text) {
  // strtoll stops at the first character that is not a digit ("12abc" gives 12) and saturates at
  // its own limits, so the clamps below also hold for longer numbers: "99999999999" gives
  // 2147483647.
  long long v = std::strtoll(text.c_str(), nullptr, 10);
  if (v > INT_MAX) return INT_MAX;
  if (v < INT_MIN) return INT_MIN;
  return int32(v);
}

double CSettingsService::ReadDouble(const std::string& text) {
  // Only the number at the start: the engine's parse scales the fraction by
  // the length of everything after the ".", so "2.5e" would read 2.05.
  size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  const size_t from = i;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
  }
  // "-12.50 km" passes on "-12.50". Exponents are not read, so "1e3" gives 1.
  return TQ7StrToDouble(text.substr(from, i - from).c_str());
}

// Adds to what sections already holds: a repeated section continues the earlier one, and the last
// of several equal keys wins.
void CSettingsService::Parse(const char* text, size_t size, TSections& sections) {
  std::string current;  // the section of lines before the first section line
  size_t i = 0;
  while (i < size) {
    size_t end = i;
    while (end < size && text[end] != '\r' && text[end] != '\n') ++end;
    // Only the ends of the line are trimmed: " A = 1 " becomes "A = 1", which gives the key "A "
    // and the value " 1".
    size_t b = i, e = end;
    while (b < e && IsBlank(text[b])) ++b;
    while (e > b && IsBlank(text[e - 1])) --e;
    i = end;
    while (i < size && (text[i] == '\r' || text[i] == '\n')) ++i;
    if (b == e) continue;
    std::string line(text + b, e - b);
    if (line[0] == '[') {
      current = line;
      // Makes the entry even if no key follows, so an empty section survives the next write.
      sections[current];
      continue;
    }
    const size_t eq = line.find('=');
    // A bare line "A" is therefore written back as "A=A".
    if (eq == std::string::npos)
      sections[current][line] = line;
    else
      sections[current][line.substr(0, eq)] = line.substr(eq + 1);
  }
}

std::string CSettingsService::Compose(const TSections& sections) {
  std::string out;
  bool first = true;
  for (const auto& section : sections) {
    if (!first) out += "\r\n";
    first = false;
    // The section with the empty name sorts first and puts out just a line break here. Its keys
    // thus precede every section line, where Parse assigns them to the empty name again.
    out += section.first;
    out += "\r\n";
    for (const auto& kv : section.second) {
      out += kv.first;
      out += '=';
      out += kv.second;
      out += "\r\n";
    }
  }
  return out;
}

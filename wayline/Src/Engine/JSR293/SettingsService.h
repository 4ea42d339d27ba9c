// The engine's settings service: the settings of one INI file, read into
// memory at the first access of an open period and written back when the
// period ends (ten seconds after the last access, on Close, or at deletion).
//
// The file, read: lines end at CR or LF (empty lines vanish) and are trimmed
// of TAB, LF, CR and space; a line starting with "[" names the current
// section (the whole line, brackets included); any other line is a key
// before the first "=" and its value after it (neither trimmed again; a line
// without "=" is its own key and value). Lines before the first section line
// belong to the section with the empty name; there are no comments.
//
// The file, written: sections and their keys in byte order, "\r\n" after
// every line, one empty line between sections. The new text goes to
// "<file>.tmp" first and is renamed over the file, so a failed write leaves
// the old file whole; the changes then stay in memory for the next try.
#pragma once
#include <SettingsService.h>

#include <map>
#include <string>

#include "Platform/DString.h"
#include "Platform/Streams/FileStream.h"
#include "Platform/Timers.h"

class CSettingsService : public tq7Api::ISettingsService, public tq7PEmulTimer {
 public:
  enum : uint32 { kCloseDelayMs = 10000 };
  typedef std::map<std::string, std::string> TKeys;
  typedef std::map<std::string, TKeys> TSections;

  // name: the file name (null: "default.ini"); a name starting with "/" is
  // the path, any other lies in the resource base folder.
  explicit CSettingsService(const tq7Api::IString* name);
  ~CSettingsService() override;
  CSettingsService(const CSettingsService&) = delete;
  CSettingsService& operator=(const CSettingsService&) = delete;

  int GetFilePath(tq7Api::IString& out) override;
  void Close() override;
  void SetSection(const tq7Api::IString& name) override;
  void SetDefaultSection() override;
  int SetStringValue(const tq7Api::IString& key, const tq7Api::IString& value) override;
  int SetBoolValue(const tq7Api::IString& key, bool value) override;
  int SetIntValue(const tq7Api::IString& key, int value) override;
  int SetDoubleValue(const tq7Api::IString& key, double value) override;
  tq7Api::IString& GetStringValue(const tq7Api::IString& key, const tq7Api::IString& def,
                                  tq7Api::IString& out) override;
  bool GetBoolValue(const tq7Api::IString& key, bool def) override;
  int GetIntValue(const tq7Api::IString& key, int def) override;
  double GetDoubleValue(const tq7Api::IString& key, double def) override;
  // The delayed write: Close through the interface.
  virtual void TimerEvent();
  void OnTimer() override { TimerEvent(); }

  // Opens and reads the file unless it is open; restarts the delayed write.
  void ReadSettings();
  // Writes the file when there are pending changes; false when they could
  // not be written (they stay pending).
  bool WriteSettings();

  // The text forms of the typed values and the readings of stored texts.
  static std::string BoolText(bool value) { return value ? "true" : "false"; }
  static std::string IntText(int32 value);
  static std::string DoubleText(double value);
  static bool ReadBool(const std::string& text);
  static int32 ReadInt(const std::string& text);
  static double ReadDouble(const std::string& text);
  // The settings of an INI text added to sections (the read rules above).
  static void Parse(const char* text, size_t size, TSections& sections);
  // The file text of sections (the write rules above).
  static std::string Compose(const TSections& sections);

  const std::string& GetSection() const { return m_strSection; }
  const TSections& GetSections() const { return m_Sections; }
  bool IsDirty() const { return m_bDirty; }
  bool IsFileOpen() { return m_File.IsOpen(); }

 private:
  // The stored text of key in the current section, or null (the section is
  // made when missing).
  const std::string* Find(const tq7Api::IString& key);
  // Stores text under key in the current section: 1, or 0 for a key or text
  // the file could not give back as it is (a key with '=', a line break, a
  // leading '[' or blank; a text with a line break or a trailing blank).
  int Store(const tq7Api::IString& key, const std::string& text);
  bool OpenFile();

  bool m_bDirty = false;
  TSections m_Sections;
  std::string m_strSection;
  tq7PWString m_strFilePath;
  tq7PBinFile m_File;
};

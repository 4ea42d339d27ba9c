// Writes locations as NMEA 0183 sentences into a text file. Sentences are
// collected in memory and appended to the file once the number of counted
// (GPRMC) sentences reaches the threshold.
#pragma once
#include "Engine/Gps/AdvancedLocation.h"
#include "Platform/DString.h"
#include "Platform/TQ7MemMgr.h"
#include "Platform/TQ7Time.h"
#include "Platform/TQ7Types.h"

class tq7PBinFile;

class GPSLogGenerator : public tq7Alloc {
 public:
  // While the file cannot be opened the sentences stay in memory, but never
  // more than this many thresholds' worth of counted sentences: the oldest
  // are dropped first.
  enum : uint32 { kKeptThresholds = 10 };

  GPSLogGenerator(const tq7PWString& fileName, uint32 threshold);
  ~GPSLogGenerator();

  // Creates (truncates) the file.
  bool Init();
  // "$" body "*" checksum CR LF into the buffer; writes the buffer when the
  // counted sentences reached the threshold.
  bool AddSentence(const char* body);
  bool AddGPGGA(const tq7PTime& time, const TQ7::TAdvancedLocation& location);
  bool AddGPRMC(const tq7PTime& time, const TQ7::TAdvancedLocation& location);
  bool AddTypeSentence(const TQ7::TAdvancedLocation& location);
  bool AddHeader(const tq7PTime& time, const wchar* country, const wchar* start, const wchar* end);
  bool FlushData();

  // Resource base folder + prefix + local "yyyy.mm.dd_hh.mm.ss.txt".
  static void MakeLogFileName(tq7PWString& out, const wchar* prefix);
  // XOR of the body's bytes.
  static uint8 Checksum(const char* body);
  // Fills the three pieces of a coordinate in degrees and minutes; each
  // step truncates toward zero.
  static void SplitDegrees(double value, int32& degrees, int32& minutes, int32& fraction);

 private:
  void DropOldest();

  tq7PAString m_buffer;
  uint32 m_threshold;
  uint32 m_count = 0;
  tq7PBinFile* m_pFile;
  tq7PWString m_fileName;
};

// The NMEA log reader of the demonstration position source: cuts a recorded
// log into sentences, checks each one's form and checksum, splits it into
// fields and turns GPGGA, GPGSA, GPGSV, GPRMC and the log's own COMPASS
// sentence into a position record and a satellite table.
//
// The reader holds no lock; the position source holds its record lock around
// each dispatch. Nothing here allocates.
#pragma once
#include "Platform/TQ7Types.h"

namespace tq7CommonUi {

enum {
  kNmeaSentenceRoom = 84,    // bytes of the sentence text
  kNmeaLongestSentence = 82,  // '$' to the line end; a longer one is dropped
  kNmeaSatellites = 32,
  kNmeaNoSignal = 255,
};

// One sentence of the log, cut and split in place.
struct TNmeaSentence {
  char text[kNmeaSentenceRoom];
  int32 length = 0;      // bytes held
  int32 fieldCount = 0;  // 0 while no checked sentence is held
  // Pointers into the text; a checked sentence of 82 bytes has at most 77
  // commas, so this never runs out.
  const char* fields[kNmeaSentenceRoom];
};

// One satellite: signal code (0-99 used in the fix, 100-199 in view only,
// 255 no data), elevation and azimuth in degrees.
struct TNmeaSatellite {
  uint16 code = kNmeaNoSignal;
  uint8 elevation = 0;
  uint16 azimuth = 0;
};

// What the source keeps between sentences.
struct TNmeaSatelliteState {
  TNmeaSatellite satellites[kNmeaSatellites];  // satellite n at index n - 1
  uint32 updateFlags = 0;                      // bit 0 GPGSA, bit 1 GPGSV
  bool compass = false;                        // a COMPASS sentence since the last GPRMC
};

enum { kNmeaUpdatedByGsa = 1, kNmeaUpdatedByGsv = 2 };

// The position record the sentences fill field by field.
struct TNmeaPosition {
  double latitude = 0.0, longitude = 0.0;  // degrees, south and west negative
  float altitude = 0.0f;                   // metres
  int64 positionTime = 0;                  // milliseconds since 1970
  int64 fixTime = 0;                       // milliseconds since 1970
  int32 satellitesUsed = 0;
  float speed = 0.0f;  // metres per second
  bool speedValid = false;
  int32 fixStatus = 0;  // 0 no fix, 1 fix, 2 differential fix
  double course = 0.0;  // degrees
  bool courseValid = false;
  int32 fixType = 0;             // the GPGSA mode
  float accuracy = 0.0f;         // horizontal
  float secondAccuracy = 0.0f;
  TNmeaSatellite satellites[kNmeaSatellites];
  double compass[3] = {0.0, 0.0, 0.0};
  double compassScale = 0.0;  // 32768.0 once a COMPASS sentence came
};

// Length and field count become 0.
void NmeaReset(TNmeaSentence& sentence);

// The next checked sentence of a zero-terminated text, or null. The cursor
// moves past each consumed line and becomes null at the end of the text; a
// last piece without a line feed is kept for the next call (whose text
// continues it) and not returned. A line ends in CR LF or in LF alone; each
// '$' starts a sentence anew, so the sentences do not depend on where the
// text was cut.
TNmeaSentence* NmeaNextSentence(TNmeaSentence& sentence, const char*& cursor);

// The text of a field (0 is the sentence type), null outside the field count.
const char* NmeaField(const TNmeaSentence& sentence, int32 index);

// Runs the parser of the sentence's type: true when a known type was handled
// (GPGSA answers its parser's result), false for any other type. logTime
// (milliseconds) is when the sentence was read.
bool NmeaDispatch(TNmeaSatelliteState& state, const TNmeaSentence& sentence, TNmeaPosition& position,
                  int64 logTime);

void NmeaSetPositionTime(TNmeaPosition& position, int64 time);
void NmeaSetFixTime(TNmeaPosition& position, int64 time);

// "ddmm.mmmm" (or "dddmm.mmmm") in 32-bit arithmetic, negated for S or W;
// 0 for a field that is no coordinate.
double NmeaCoordinate(const char* value, char hemisphere);

// The field is a coordinate: digits with at most one decimal point, of a
// size whose whole part a 32-bit number holds.
bool NmeaIsCoordinate(const char* value);

// Knots to metres per second.
extern const float kNmeaKnotsToMs;  // 0.514444

}  // namespace tq7CommonUi

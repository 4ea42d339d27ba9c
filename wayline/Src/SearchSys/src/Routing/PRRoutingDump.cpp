// Route dump files for diagnosis: the path links, the path segments with
// all their fields, and a short text form of the segments (position, turn
// and signpost texts, lane pictures), in "Data/Searching" below the
// resource base path. Lines end with CR LF, texts are UTF-8.
#include "Platform/Files/FileUtils.h"
#include "Platform/Streams/FileStream.h"
#include "Platform/System.h"
#include "SearchSys/inc/Routing/PRRouting.h"

namespace {

// Carries its own line end, so PutBlockHead adds none after it.
const char kSeparator[] = "----------------------------------------------------------------\r\n";

// Indexed by the direction's m_eType. A new name needs the bound 14 in LaneLine raised with it.
const char* const kArrowNames[14] = {"ST", "SR", "RT", "HR", "UR", "SL", "LT",
                                     "HL", "UL", "ML", "MR", "MB", "2R", "2L"};

// A dump file, created or truncated; null when it cannot be opened.
tq7PBinFile* OpenDump(const tq7PWString& path) {
  // The caller owns the returned file and must close and delete it, as both dump methods do at
  // their end.
  tq7PBinFile* f = new tq7PBinFile();
  if (!f->Open(path.GetString(), 3, 0, 0)) {
    delete f;
    return nullptr;
  }
  return f;
}

// line is a scratch buffer that the helpers share. Each Put variant with a format overwrites it,
// so its text must be written before the next one is built.
void Put(tq7PBinFile& f, tq7PAString& line) { f.WriteString(line.GetString()); }

void PutBlockHead(tq7PBinFile& f, tq7PAString& line, uint32 index) {
  line.Format("%i %s", int32(index), kSeparator);
  Put(f, line);
}

void PutInt(tq7PBinFile& f, tq7PAString& line, const char* format, int32 value) {
  // format must hold an integer place followed by a %s, which receives the line end. A format
  // without the second place would run lines together.
  line.Format(format, value, "\r\n");
  Put(f, line);
}

void PutWide(tq7PBinFile& f, tq7PAString& line, const char* format, const tq7PWString& text) {
  tq7PAString utf8(text);
  line.Format(format, utf8.GetString(), "\r\n");
  Put(f, line);
}

// "|" then each lane's arrows ("<..>" when followed) joined by "-", "|".
void LaneLine(const CLaneDetailsRecord& lanes, tq7PAString& out) {
  // Two lanes, the first with ST and a followed RT and the second with LT, give "|ST-<RT>|LT|".
  out.Assign("|");
  for (uint32 i = 0; i < lanes.m_arrItems.size(); ++i) {
    const CLaneItemRecord& lane = lanes.m_arrItems[i];
    for (uint32 k = 0; k < lane.m_arrDirections.size(); ++k) {
      const CLaneDirectionRecord& d = lane.m_arrDirections[k];
      const char* name = d.m_eType >= 0 && d.m_eType < 14 ? kArrowNames[d.m_eType] : "??";
      if (d.m_bFollowed) {
        out.Append("<");
        out.Append(name);
        out.Append(">");
      } else {
        out.Append(name);
      }
      // Every arrow is followed by a hyphen, and the loop after the lane strips the last one. A
      // lane without arrows leaves two bars side by side, since the text then ends in "|" and
      // nothing is stripped.
      out.Append("-");
    }
    while (out.GetLength() > 0 && out[out.GetLength() - 1] == '-') out.SetLength(out.GetLength() - 1);
    out.Append("|");
  }
}

}  // namespace

int32 CRoutingEngine::DumpRouteToFiles(int32 n, int32 links, int32 segments, int32 text) {
  tq7PWString base;
  tq7PSystem::GetAppResBasePath(base, tq7PSystem::ertRootB, true);
  auto name = [&](const wchar* pattern) {
    tq7PWString p;
    tq7PFiles::AppendPath(p, pattern);
    tq7PWString out;
    // p still contains the %s and %i of the pattern; they are filled here with the base path and
    // the number n, which tells the dumps of different calls apart.
    out.Format(p.GetString(), base.GetString(), n);
    return out;
  };
  // Each switch must be exactly 1 to have an effect. The results of the dumps are not passed on,
  // so the return value 1 does not tell whether a file was written.
  if (links == 1) DumpPathLinks(name(u"%sData\\Searching\\Links%i.txt"));
  if (segments == 1) DumpPathSegments(name(u"%sData\\Searching\\Segments%i.txt"), true);
  if (text == 1) DumpPathSegments(name(u"%sData\\Searching\\Text%i.txt"), false);
  return 1;
}

int32 CRoutingEngine::DumpPathLinks(const tq7PWString& path) {
  tq7PBinFile* f = OpenDump(path);
  if (!f) return 0;
  tq7PAString line;
  // Path links are stored from the destination back to the start, so counting down lists them in
  // driving order. Testing before decrementing lets the unsigned index end at 0 and copes with an
  // empty path.
  for (uint32 i = m_ArrPathLinks.size(); i-- > 0;) {
    const TLinkPathData& l = m_ArrPathLinks[i];
    PutBlockHead(*f, line, i);
    PutInt(*f, line, "LinkOffset:\t%i%s", l.m_nLinkOffset);
    PutInt(*f, line, "LinkLength:\t%i%s", l.m_nLinkLength);
    PutInt(*f, line, "LinkDist:\t%i%s", int32(l.m_nLinkDist));
    PutInt(*f, line, "LinkTime:\t%i%s", int32(l.m_nLinkTime));
    PutInt(*f, line, "WaypointNum:\t%i%s", int32(l.m_nWayPointNum));
    // The flags are printed as a signed 16-bit number: 0x8000 appears as -32768.
    PutInt(*f, line, "LinkFlags:\t%i%s", int32(int16(l.m_nLinkFlags)));
    PutInt(*f, line, "LinkType:\t%i%s", int32(l.m_nLinkType & 15));
    PutInt(*f, line, "LinkSpeed:\t%i%s", int32(l.m_nLinkSpeed));
    PutInt(*f, line, "Path turn id:\t%i%s", l.m_nPathTurnID);
    line.Format("Link first point:\t%i, %i%s", l.m_ptLinkFirstPoint.x, l.m_ptLinkFirstPoint.y, "\r\n");
    Put(*f, line);
  }
  f->Close();
  delete f;
  return 1;
}

int32 CRoutingEngine::DumpPathSegments(const tq7PWString& path, bool full) {
  tq7PBinFile* f = OpenDump(path);
  if (!f) return 0;
  tq7PAString line;
  // Local positions are relative to this origin, with y counted downwards from it. With oy =
  // 5200000 and a local y of 12345 the first number below is (5200000 - 12345) / 100000 =
  // 51.876550. Without a reader the origin is 0.
  const double ox = m_pDBReader ? double(TQ7RoundHalfAway(m_pDBReader->GetOriginX())) : 0.0;
  const double oy = m_pDBReader ? double(TQ7RoundHalfAway(m_pDBReader->GetOriginY())) : 0.0;
  for (uint32 i = 0; i < m_ArrPathSegments.size(); ++i) {
    const TPathSegmentData& s = m_ArrPathSegments[i];
    PutBlockHead(*f, line, i);
    if (full) {
      PutWide(*f, line, "Name:\t%s%s", s.m_wszName);
      PutWide(*f, line, "Road: %s%s", s.m_wszRoad);
      PutWide(*f, line, "Road Voice: %s%s", s.m_wszRoadVoice);
      PutWide(*f, line, "Sign: %s%s", s.m_wszSign);
      PutWide(*f, line, "Sign Voice: %s%s", s.m_wszSignVoice);
      PutInt(*f, line, "RA exit number: %i%s", s.m_nRAExitNumber);
      PutInt(*f, line, "Next wp seg:\t%i%s", s.m_nNextWpSeg);
      PutInt(*f, line, "Link id:\t%i%s", s.m_nLinkArrayID);
      PutInt(*f, line, "Dist:\t%i%s", int32(s.m_nDist));
      PutInt(*f, line, "Time:\t%i%s", int32(s.m_nTime));
      PutInt(*f, line, "Turn id:\t%i%s", int32(s.m_nTurnID));
      PutInt(*f, line, "Flags:\t%i%s", int32(s.m_nFlags));
      PutInt(*f, line, "Cumulate dist:\t%i%s", int32(s.m_nCumulateDist));
      PutInt(*f, line, "Cumulate time:\t%i%s", int32(s.m_nCumulateTime));
      // The full form ends here for this segment; what follows builds the short text form.
      continue;
    }
    // The position with '.' whatever the locale's decimal mark.
    line.Format("%.6f; %.6f", (oy - s.m_ptLocalPos.y) / 100000.0, (s.m_ptLocalPos.x + ox) / 100000.0);
    // The two numbers are separated by a semicolon, so replacing commas can touch nothing but
    // decimal marks. It must happen before the texts are appended, whose commas have to stay.
    for (uint32 k = 0; k < line.GetLength(); ++k)
      if (line[k] == ',') line.GetBuffer()[k] = '.';
    line.Append(" ");
    tq7PWString wide;
    if (GetInstructionText(wide, 1, int32(i), nullptr, nullptr)) {
      line.Append(tq7PAString(wide).GetString());
      line.Append(" ");
    }
    // Lane records are written from last to first, each on a line of its own.
    for (uint32 r = s.m_arrLaneDetails.size(); r-- > 0;) {
      tq7PAString lanes;
      LaneLine(s.m_arrLaneDetails[r], lanes);
      line.Append("\r\n");
      line.Append(lanes.GetString());
      line.Append(" ");
    }
    if (GetInstructionText(wide, 4, int32(i), nullptr, nullptr)) {
      line.Append("\r\n");
      line.Append(tq7PAString(wide).GetString());
    }
    line.Append("\r\n");
    Put(*f, line);
  }
  f->Close();
  delete f;
  return 1;
}

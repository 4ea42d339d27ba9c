/*
 * Keeps the two storage roots and the device identifier, answers clock, memory and disk queries,
 * and turns raised errors into a record that code reads back later instead of catching. Both raise
 * calls meet in RaiseImpl, which fills the record hanging on the calling thread's data, so threads
 * do not overwrite each other's errors. SetPaths stores roots that end in '/', and the prefix test
 * in GetResourceTypeOfPath relies on that ending. Identifiers pass through AssignDeviceId, which
 * refuses to work until Init has made its two strings.
 */
#include "Platform/System.h"

#include <sys/stat.h>
#include <sys/time.h>

#include <clocale>
#include <cstdio>
#include <cstring>
#include <utility>

#include <cstdlib>
#include <new>

#include "Platform/DString.h"
#include "Platform/LanguageCode.h"
#include "Platform/Logger.h"
#include "Platform/StrOps.h"
#include "Platform/TQ7MemMgr.h"
#include "Platform/TQ7Platform.h"
#include "Platform/VolumeSpace.h"

namespace {

// Wall-clock time, so it can jump when the clock is set. The seconds are widened before the
// multiplication to keep the product in 64 bits.
uint64 NowMicros() {
  timeval tv;
  gettimeofday(&tv, nullptr);
  return uint64(tv.tv_sec) * 1000000u + uint64(tv.tv_usec);
}

// Copies at most max units and always terminates.
void CopyField(wchar* dst, const wchar* src, uint32 max) {
  // dst needs max + 1 units: with max 512 a long text fills 0 to 511 and the terminator lands on
  // 512. A null src gives an empty string.
  uint32 i = 0;
  if (src) {
    for (; i < max && src[i]; ++i) dst[i] = src[i];
  }
  dst[i] = 0;
}

void WriteAssertRecord(const wchar* expression, const wchar* file, int32 line) {
  char fileUtf8[1024];
  char exprUtf8[1024];
  // Emptied first, so a null expression still prints as "" below.
  fileUtf8[0] = exprUtf8[0] = 0;
  if (file) TQ7WideToUTF8Sized(file, -1, fileUtf8, sizeof fileUtf8);
  if (expression) TQ7WideToUTF8Sized(expression, -1, exprUtf8, sizeof exprUtf8);
  tq7PLogRecord::Begin(TQ7_LOG_ERROR, "", file ? fileUtf8 : nullptr, line, "E")
      .Write("Assert - \"%s\"", exprUtf8);
}

void RaiseImpl(tq7PSystem* system, bool checkType, int32 type, int32 code, int32 line,
               const wchar* file, const wchar* message) {
  // A null system does not stop the recording; only an existing one with recording switched off
  // does.
  if (system && !system->IsErrorRecordingOn()) return;
  // An invalid type is only logged; the record is still written with it.
  if (checkType && type == tq7PException::excInvalid) {
    WriteAssertRecord(u"Type != tq7PException::excInvalid", u"Platform/System", __LINE__);
  }
  tq7PThreadData* data = tq7Platform::GetThreadData();
  if (!data) return;
  // One record per thread, made at the first raise and then overwritten. The block is raw memory,
  // which is enough because the lines below set its fields.
  if (!data->errorRecord) {
    void* block = TQ7Alloc(sizeof(tq7PException));
    if (!block) return;
    data->errorRecord = static_cast<tq7PException*>(block);
  }
  tq7PException* rec = data->errorRecord;
  rec->type = type;
  rec->code = code;
  rec->line = line;
  CopyField(rec->file, file, tq7PException::kFileUnits);
  CopyField(rec->message, message, tq7PException::kMessageUnits);
}

}  // namespace

int32 Assert(bool ok, const wchar* expression, const wchar* file, int32 line) {
  if (!ok) WriteAssertRecord(expression, file, line);
  return 1;
}

void tq7PException::Raise(tq7PSystem* system, int32 type, int32 code, int32 line,
                          const wchar* file, const wchar* message) {
  RaiseImpl(system, true, type, code, line, file, message);
}

void tq7PException::RaiseUnchecked(tq7PSystem* system, int32 type, int32 code, int32 line,
                                   const wchar* file, const wchar* message) {
  RaiseImpl(system, false, type, code, line, file, message);
}

// The record still belongs to the thread's data, and the next raise on this thread overwrites it.
tq7PException* tq7PException::GetLast() {
  tq7PThreadData* data = tq7Platform::GetThreadData();
  return data ? data->errorRecord : nullptr;
}

// The built-in device identifier until the host sets one (16 characters).
#ifndef TQ7_DEFAULT_DEVICE_ID
#define TQ7_DEFAULT_DEVICE_ID "tq7device0000000"
#endif

namespace {

void AssignRoot(tq7PWString*& root, const wchar* text, uint32 length, bool& ok) {
  // A null text keeps the earlier root, so SetPaths can change one root alone. ok is only ever
  // cleared here, so a failure on the first root survives a success on the second.
  if (!text) return;
  if (!root) root = new tq7PWString();
  if (!root) {
    ok = false;
    return;
  }
  if (!root->AssignN(text, length)) {
    ok = false;
    return;
  }
  uint32 len = root->GetLength();
  // "/data" becomes "/data/", "/data/" stays as it is, and an empty root becomes "/".
  if (len == 0 || root->GetString()[len - 1] != u'/') {
    if (!root->AppendChar(u'/')) ok = false;
  }
}

bool IsSet(const tq7PWString* root) { return root != nullptr; }

// The number of a "Name:   123 kB" line of the memory summary, or -1.
int64 MemInfoField(const char* text, const char* name) {
  size_t n = std::strlen(name);
  for (const char* line = text; line && *line;) {
    // The name must start the line and be followed by ':', so "Inactive" does not match an
    // "Inactive(anon):" line. For "Inactive:  2048 kB", strtoll skips the blanks, stops at the
    // unit and gives 2048.
    if (std::strncmp(line, name, n) == 0 && line[n] == ':') {
      return std::strtoll(line + n + 1, nullptr, 10);
    }
    line = std::strchr(line, '\n');
    if (line) ++line;
  }
  return -1;
}

}  // namespace

tq7PSystem::tq7PSystem()
    : m_pRootA(nullptr), m_flagA(false), m_pRootB(nullptr), m_flagB(false), m_lastFailure(0),
      m_errorRecording(1), m_byteOrder(0), m_configValue(0), m_nearlyFullUnit(0), m_granularityShift(0),
      m_freeMemoryAtStart(0), m_startTime(0), m_pDeviceId(nullptr), m_pDeviceIdCopy(nullptr) {}

tq7PSystem::~tq7PSystem() {
  delete m_pRootA;
  delete m_pRootB;
  delete m_pDeviceId;
  delete m_pDeviceIdCopy;
  tq7PThreadData* data = tq7Platform::GetThreadData();
  if (data && data->errorRecord) {
    TQ7Free(data->errorRecord);
    // Cleared because FreeThreadData later frees the same field when the platform shuts down.
    data->errorRecord = nullptr;
  }
}

int32 tq7PSystem::Init() {
  m_startTime = NowMicros();
  m_byteOrder = 0;
  m_configValue = 12;
  m_nearlyFullUnit = 4;
  m_granularityShift = 2;
  m_freeMemoryAtStart = GetFreeMemory();
  SeedRandom(0);
  // The strings must exist before AssignDeviceId runs; a repeated Init keeps the ones it has.
  if (!m_pDeviceId) m_pDeviceId = new tq7PAString();
  if (!m_pDeviceIdCopy) m_pDeviceIdCopy = new tq7PAString();
  if (!m_pDeviceId || !m_pDeviceIdCopy) return 0;
  wchar def[kDeviceIdLength + 1];
  const char* text = TQ7_DEFAULT_DEVICE_ID;
  uint32 n = 0;
  // Going through unsigned char stops a byte above 127 from being sign-extended into a wrong wide
  // unit. def gets no terminator, as its count n is passed along.
  for (; n < kDeviceIdLength && text[n]; ++n) def[n] = wchar(static_cast<unsigned char>(text[n]));
  if (!AssignDeviceId(def, n)) return 0;
  // The environment's locale for text, but numbers keep '.' as the decimal
  // point: files and requests must not change with the user's locale.
  std::setlocale(LC_ALL, "");
  // Has to follow the LC_ALL call, which sets the numeric category too and would undo this one.
  std::setlocale(LC_NUMERIC, "C");
  return 1;
}

tq7PSystem* tq7PSystem::Get() {
  tq7Platform* platform = tq7Platform::Get();
  return platform ? platform->GetSystem() : nullptr;
}

void tq7PSystem::SeedRandom(uint32 seed) {
  // srand48 reseeds one generator for the whole process, so calling this on one thread changes the
  // sequence other threads draw from. The time is cut to its low 32 bits.
  srand48(seed ? long(seed) : long(uint32(NowMicros())));
}

int32 tq7PSystem::SetPaths(const wchar* rootA, uint32 lenA, bool flagA, const wchar* rootB, uint32 lenB,
                           bool flagB) {
  bool ok = true;
  AssignRoot(m_pRootA, rootA, lenA, ok);
  AssignRoot(m_pRootB, rootB, lenB, ok);
  // The flags are replaced even when a root was null or could not be stored.
  m_flagA = flagA;
  m_flagB = flagB;
  return ok ? 1 : 0;
}

// Tries the preferred root, then the other one, and returns the type whose path went into out. The
// result can therefore differ from the requested type, and callers should use the result.
tq7PSystem::EResourceType tq7PSystem::GetAppResBasePathNS(tq7PWString& out, EResourceType type,
                                                          bool flagged) {
  out.Empty();
  // Past this check, anything that is not root A can be treated as root B by the lambdas below.
  if (type != ertRootA && type != ertRootB) {
    tq7PLogRecord::Begin(TQ7_LOG_ERROR,
                         "tq7PSystem::EResourceType tq7PSystem::GetAppResBasePathNS(tq7PWString &, "
                         "tq7PSystem::EResourceType, bool)",
                         __FILE__, __LINE__, "E")
        .Write("GetAppResBasePath: Invalid resource type");
    return ertNone;
  }
  EResourceType preferred = type;
  EResourceType other = type == ertRootA ? ertRootB : ertRootA;
  auto root = [this](EResourceType t) { return t == ertRootA ? m_pRootA : m_pRootB; };
  auto flag = [this](EResourceType t) { return t == ertRootA ? m_flagA : m_flagB; };
  if (flagged) {
    if (flag(preferred)) {
      // preferred stays
    } else if (flag(other)) {
      // Asked for root A with flag A off and flag B on, the search starts at root B. With both
      // flags off it ends with ertNone.
      std::swap(preferred, other);
    } else {
      return ertNone;
    }
  }
  if (IsSet(root(preferred))) {
    out.Assign(root(preferred)->GetString());
    return preferred;
  }
  if (IsSet(root(other))) {
    out.Assign(root(other)->GetString());
    return other;
  }
  return ertNone;
}

tq7PSystem::EResourceType tq7PSystem::GetAppResBasePath(tq7PWString& out, EResourceType type, bool flagged) {
  tq7PSystem* system = Get();
  if (!system) {
    out.Empty();
    return ertNone;
  }
  return system->GetAppResBasePathNS(out, type, flagged);
}

tq7PSystem::EResourceType tq7PSystem::GetResourceTypeOfPath(const tq7PWString& path) const {
  auto starts = [&path](const tq7PWString* root) {
    return root && TQ7StrNCmp(path.GetString(), root->GetString(), root->GetLength()) == 0;
  };
  // The longer root is tested first because one may lie inside the other. With A "/sd/" and B
  // "/sd/app/", the lengths 4 and 8 put B first, so "/sd/app/x" is found under B and not under A.
  // The trailing '/' keeps "/sd2/x" from matching "/sd/".
  bool aFirst = !m_pRootB || (m_pRootA && m_pRootA->GetLength() >= m_pRootB->GetLength());
  if (aFirst) {
    if (starts(m_pRootA)) return ertRootA;
    if (starts(m_pRootB)) return ertRootB;
  } else {
    if (starts(m_pRootB)) return ertRootB;
    if (starts(m_pRootA)) return ertRootA;
  }
  return ertNone;
}

namespace {
// Shared by the whole process, not kept per system object.
tq7PSystem::FindFileFn g_findFile = nullptr;
}  // namespace

void tq7PSystem::SetFindFileHandler(FindFileFn handler) { g_findFile = handler; }

int32 tq7PSystem::FindFile(tq7PWString& folderInOut, const wchar* pattern) {
  return g_findFile ? g_findFile(folderInOut, pattern) : 0;
}

// A known kind whose root is unset still returns 1, with out empty; 0 means an unknown kind. These
// kinds are not resource types: 1 is root A here but root B in EResourceType.
int32 tq7PSystem::GetStoragePath(int32 kind, tq7PWString& out) const {
  out.Empty();
  if (kind == kStorageRootA) {
    if (m_pRootA) out.Assign(m_pRootA->GetString());
    return 1;
  }
  if (kind == kStorageRootB) {
    if (m_pRootB) out.Assign(m_pRootB->GetString());
    return 1;
  }
  return 0;
}

bool tq7PSystem::IsPathFlagSet(int32 kind) const {
  if (kind == kStorageRootA) return m_flagA;
  if (kind == kStorageRootB) return m_flagB;
  return false;
}

uint64 tq7PSystem::GetDiskSpace(const wchar* path, int32 kind) {
  // The failure value is also the largest number, so test for it before comparing the result with
  // a needed size.
  if (!path || (kind != 0 && kind != 1)) return ~uint64(0);
  return TQ7VolumeSpace(path, kind);
}

uint64 tq7PSystem::GetFreeSpaceOfResourceType(EResourceType type) {
  tq7PWString root;
  // With root A unset this measures root B's volume, because the lookup falls back and ignores the
  // flags.
  if (GetAppResBasePathNS(root, type, false) == ertNone) return ~uint64(0);
  return GetDiskSpace(root.GetString(), 0);
}

uint64 tq7PSystem::GetFreeMemory() {
  FILE* f = std::fopen("/proc/meminfo", "r");
  if (!f) return 0;
  char text[4096];
  // One byte is held back for the terminator set below, which the line search needs.
  size_t n = std::fread(text, 1, sizeof text - 1, f);
  std::fclose(f);
  text[n] = 0;
  int64 freeKb = MemInfoField(text, "MemFree");
  int64 inactiveKb = MemInfoField(text, "Inactive");
  // Without MemFree there is no usable figure, while a missing Inactive just counts as 0. MemFree
  // 1000 and Inactive 500 give 1500 * 1024 = 1536000 bytes.
  if (freeKb < 0) return 0;
  if (inactiveKb < 0) inactiveKb = 0;
  return uint64(freeKb + inactiveKb) * 1024u;
}

int32 tq7PSystem::GetElapsedMs(uint64 startUs) {
  // The signed difference turns negative if the clock was set back. 2500 microseconds give 2, and
  // int32 covers about 24 days.
  return static_cast<int32>((int64(NowMicros()) - int64(startUs)) / 1000);
}

void tq7PSystem::GetCurrentLanguage(TLanguageCode& out) {
  if (tq7PExternalFunctions* hook = tq7Platform::GetExternalFunctions()) {
    hook->GetLanguage(out);
    return;
  }
  out = TLanguageCode();
  out.language = TLanguageCode::Letters("eng");
}

// The pointer belongs to the string, which the next SetDeviceId rewrites, so copy it if it must
// last.
const char* tq7PSystem::GetDeviceId() const { return m_pDeviceId ? m_pDeviceId->GetString() : ""; }

const char* tq7PSystem::GetFixedIdentifier() {
  const tq7PSystem* system = Get();
  return system ? system->GetDeviceId() : "";
}

void tq7PSystem::SetDeviceId(const wchar* id, uint32 length) { AssignDeviceId(id, length); }

// Builds the identifier in a temporary, then stores zeros followed by the text. "ab12" with length
// 4 becomes "AB12", pad is 12, and the result is "000000000000AB12". At 16 characters or more pad
// is 0 and the text goes in unshortened.
bool tq7PSystem::AssignDeviceId(const wchar* id, uint32 length) {
  if (!m_pDeviceId || !m_pDeviceIdCopy) return false;
  tq7PAString text;
  // A false result for length 0 is accepted, as an empty identifier is allowed and becomes sixteen
  // zeros.
  if (!text.AssignWN(id, length) && length != 0) return false;
  char* p = text.GetBuffer();
  if (!p) return false;
  for (; *p; ++p) {
    // The plain range test changes only ASCII letters and does not depend on the locale that Init
    // sets.
    if (*p >= 'a' && *p <= 'z') *p = char(*p - 'a' + 'A');
  }
  uint32 pad = length < kDeviceIdLength ? kDeviceIdLength - length : 0;
  m_pDeviceId->Empty();
  if (!m_pDeviceId->Resize(pad, '0') || !m_pDeviceId->Append(text.GetString())) return false;
  return m_pDeviceIdCopy->Assign(m_pDeviceId->GetString()) == 1;
}

/*
 * Asks the shop which installed items have newer versions and adds the resulting counts to the
 * content registry. Update gathers the installed versions and sends the request; the connection
 * pool then delivers header, data and completion, and the reader turns the text into counts line
 * by line. The reader, the byte counters and the listener are shared between caller and pool under
 * m_lock. The lock is released before the pool is called and before its callbacks notify the
 * listener, because both may lead back into this object.
 */
#include "Engine/Extras/CatalogueUpdater.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "Engine/Extras/ContentStore.h"
#include "Engine/Extras/ContentStoreReplies.h"
#include "Platform/Internet/HTTPConnectionPool.h"
#include "Platform/Internet/HttpEngines/HttpEngineHeader.h"
#include "Platform/Internet/NotificationsManager.h"
#include "Platform/Logger.h"
#include "Platform/TQ7Platform.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// A whole signed 32-bit decimal (surrounding blanks allowed).
bool ParseInt32(const char* text, const char* end, int32& out) {
  while (text < end && IsBlank(*text)) ++text;
  while (end > text && IsBlank(end[-1])) --end;
  // At most 15 characters, so that the text and its closing zero fit the buffer.
  if (text == end || end - text > 15) return false;
  char buffer[16];
  std::memcpy(buffer, text, size_t(end - text));
  buffer[end - text] = 0;
  char* stop = nullptr;
  // strtol sets errno on overflow but does not clear it, so an older error would look like a
  // failure here.
  errno = 0;
  const long v = std::strtol(buffer, &stop, 10);
  // The whole text must be the number: "12x" is refused. The range test matters where long has 64
  // bits.
  if (errno != 0 || stop == buffer || *stop != 0 || v < INT32_MIN || v > INT32_MAX) return false;
  out = int32(v);
  return true;
}

bool Lookup(TPropertyMap& pairs, const char* key, int32& out) {
  tq7PAString* value = pairs.lookup(tq7PAString(key));
  // A missing key and a value that is no number both give false.
  if (!value) return false;
  const char* s = value->GetString();
  return ParseInt32(s, s + std::strlen(s), out);
}

}  // namespace

// ---------------------------------------------------------------------------
// UpdateReplyReader

void UpdateReplyReader::Start(const std::map<int64, CContentStoreItem::TVersion>& installed) {
  // What an earlier reply left behind must not mix with the new one.
  Clear();
  for (const auto& k : installed) {
    Entry& e = m_entries[k.first];
    e.major = k.second.major;
    e.minor = k.second.minor;
    e.installed = true;
  }
}

void UpdateReplyReader::Clear() {
  m_entries.clear();
  m_text.clear();
  m_dropping = false;
}

// Blocks may end anywhere in a line. After "id=5 ma" the text waits in m_text until "jor=2" and a
// line feed arrive in a later block.
void UpdateReplyReader::Feed(const void* data, uint32 size) {
  const char* p = static_cast<const char*>(data);
  const char* end = p + size;
  while (p < end) {
    const char* lf = static_cast<const char*>(std::memchr(p, '\n', size_t(end - p)));
    const char* stop = lf ? lf : end;
    if (!m_dropping) {
      // Tested before the text is added, so m_text stays within kMaxLine however long a line is.
      if (m_text.size() + size_t(stop - p) > kMaxLine) {
        // A line this long is no update line; its text is not kept.
        m_text.clear();
        m_dropping = true;
      } else {
        m_text.append(p, size_t(stop - p));
      }
    }
    if (!lf) break;
    if (!m_dropping) ApplyLine(m_text.data(), m_text.size());
    m_text.clear();
    // The line feed ends the dropped line, and the next one is read normally again.
    m_dropping = false;
    p = lf + 1;
  }
}

void UpdateReplyReader::Finish() {
  // The last line may come without a line feed; it is applied here.
  if (!m_dropping && !m_text.empty()) ApplyLine(m_text.data(), m_text.size());
  m_text.clear();
  m_dropping = false;
}

void UpdateReplyReader::ApplyLine(const char* text, size_t length) {
  const char* begin = text;
  const char* end = text + length;
  while (begin < end && IsBlank(*begin)) ++begin;
  while (end > begin && IsBlank(end[-1])) --end;
  if (begin == end) return;
  const std::string line(begin, end);
  TPropertyMap pairs;
  ParsePropertyString(pairs, line.c_str(), ' ', '=');
  tq7PAString* parents = pairs.lookup(tq7PAString("parents_shop_id"));
  int32 id = 0, major = 0, minor = 0;
  // A line lacking the parents or one of the three numbers is ignored.
  if (!parents || !Lookup(pairs, "id", id) || !Lookup(pairs, "major", major) || !Lookup(pairs, "minor", minor)) return;

  // The shop names the item by its identifier alone; it is the low half of
  // the installed keys (the high half is the content kind).
  std::vector<int64> matches;
  // Collected first, because the loop below erases from and adds to m_entries. One identifier may
  // match several keys that differ in their high half.
  for (const auto& e : m_entries)
    if (e.second.installed && uint32(uint64(e.first)) == uint32(id)) matches.push_back(e.first);
  for (int64 key : matches) {
    auto it = m_entries.find(key);
    if (it == m_entries.end()) continue;
    Entry& entry = it->second;
    // The shop has nothing newer, so the item is dropped from the result. With 2.5 installed, 2.4
    // and 2.5 end here, while 2.6 and 3.0 are counted.
    if (int32(entry.major) > major || (int32(entry.major) == major && int32(entry.minor) >= minor)) {
      m_entries.erase(it);
      continue;
    }
    ++entry.count;
    const char* p = parents->GetString();
    const char* stop = p + std::strlen(p);
    // Walks a list such as "12:3;15", which names the folders 12 and 15; what follows a colon is
    // not used, and a piece that is no number is skipped.
    while (p < stop) {
      const char* semi = static_cast<const char*>(std::memchr(p, ';', size_t(stop - p)));
      const char* entryEnd = semi ? semi : stop;
      const char* colon = static_cast<const char*>(std::memchr(p, ':', size_t(entryEnd - p)));
      int32 folder = 0;
      if (ParseInt32(p, colon ? colon : entryEnd, folder)) {
        auto f = m_entries.find(int64(folder));
        if (f != m_entries.end()) {
          // Several updates in one folder add up: the first creates its entry with 1, the next
          // makes it 2.
          ++f->second.count;
        } else {
          Entry added;
          added.count = 1;
          added.major = 65535;
          added.minor = 65535;
          m_entries[int64(folder)] = added;
        }
      }
      p = semi ? semi + 1 : stop;
    }
  }
}

std::map<int64, int32> UpdateReplyReader::Counts() const {
  std::map<int64, int32> out;
  for (const auto& e : m_entries) out[e.first] = e.second.count;
  return out;
}

std::shared_ptr<tq7PBinMemOutputStream> UpdateReplyReader::MakeRequest(
    const tq7PAString& session, const std::map<int64, CContentStoreItem::TVersion>& keys) {
  ShopRequest request;
  request.AddText(1, session);
  for (const auto& k : keys) {
    // One nested field 2 per installed item, holding the two halves of its key: (3 << 32) + 77 is
    // sent as 3 and 77. Each is closed before the next begins.
    StructureEncoder entry(&request.Encoder(), 2);
    ShopPutUInt(entry, 1, uint32(uint64(k.first) >> 32));
    ShopPutUInt(entry, 2, uint32(uint64(k.first)));
    entry.Close();
  }
  return request.Finish();
}

// ---------------------------------------------------------------------------
// AsyncUpdater

AsyncUpdater::AsyncUpdater(CContentStore* owner, HTTPConnectionPool* pool)
    : m_pOwner(owner), m_pPool(pool ? pool : tq7Platform::GetConnectionPool()) {
  // The same identifier goes with each request, so that Cancel reaches the requests made here. The
  // pool may be null even after the fallback, hence the tests before its use.
  if (m_pPool) m_pPool->RegisterOwner(kOwnerId);
}

AsyncUpdater::~AsyncUpdater() {
  // Done before the lock is taken, as the completion it can cause locks too.
  if (m_pPool) m_pPool->Cancel(kOwnerId, false, 0, true, true);
  tq7PAutoLock lock(m_lock);
  m_reader.Clear();
  if (m_pListener)
    if (tq7PNotificationsManager* n = tq7PNotificationsManager::GetInstance()) n->RemoveProgress(m_pListener);
}

// Starts the query and returns 0, or a negative code if it cannot: -33 without a session, -15
// without a listener, -24 without a shop address. Body and address are built into locals under the
// lock, so the request can be made after it is released.
int32 AsyncUpdater::Update(tq7Api::IProgressListener* listener) {
  std::shared_ptr<tq7PBinMemOutputStream> body;
  tq7PAString url;
  {
    tq7PAutoLock lock(m_lock);
    if (!m_pOwner || m_pOwner->GetSessionString().IsEmpty()) return -33;
    if (!listener) return -15;
    const tq7PAString address = m_pOwner->GetShopAddress();
    if (address.IsEmpty()) return -24;
    CContentItemRegistry& registry = m_pOwner->GetRegistry();
    // Only after the checks, so a refused call leaves the earlier counts as they were.
    registry.ClearCounts();
    m_pListener = listener;
    std::map<int64, CContentStoreItem::TVersion> installed;
    registry.CollectInstalledVersions(installed);
    m_reader.Start(installed);
    // With nothing installed there is nothing to ask; the listener still gets its start and
    // completion.
    if (installed.empty()) {
      tq7PProgressNotifier notifier(listener, false);
      notifier.NotifyStart(false);
      notifier.NotifyComplete(0, nullptr);
      return 0;
    }
    m_received = 0;
    m_length = 0;
    m_httpStatus = 0;
    body = UpdateReplyReader::MakeRequest(m_pOwner->GetSessionString(), installed);
    url.Format("%s/shop_list_items_catalog", address.GetString());
  }
  if (!body || !m_pPool) return -1;
  tq7PStreamPtr stream = body;
  // Without the lock: the pool may call back at once.
  if (m_pPool->Request(url, stream, this, kOwnerId, 0, false, nullptr, 0, 0, nullptr) == 1) return 0;
  tq7PAutoLock lock(m_lock);
  // The request was not taken, so no completion will empty the reader.
  m_reader.Clear();
  return -1;
}

int32 AsyncUpdater::Cancel(tq7Api::IProgressListener* listener) {
  {
    tq7PAutoLock lock(m_lock);
    // Only the listener of the latest Update can cancel it.
    if (!listener || listener != m_pListener) return -15;
  }
  // The completion (-3) takes the lock.
  if (m_pPool) m_pPool->Cancel(kOwnerId, false, 0, true, true);
  return 0;
}

void AsyncUpdater::HeaderRecieved(const HttpEngineHeader& header) {
  tq7Api::IProgressListener* listener;
  uint32 length;
  {
    tq7PAutoLock lock(m_lock);
    const int64 size = header.GetUncompressedSize() > 0 ? header.GetUncompressedSize() : header.GetContentSize();
    // 0 stands for an unknown length, also when the size does not fit 32 bits; DataReceived then
    // reports no percentage.
    m_length = size > 0 && size <= int64(0xFFFFFFFFu) ? uint32(size) : 0;
    m_received = 0;
    m_httpStatus = header.GetStatus();
    // Copied under the lock for use after it is released.
    listener = m_pListener;
    length = m_length;
  }
  if (listener) tq7PProgressNotifier(listener, false).NotifyStart(length != 0);
}

int AsyncUpdater::DataReceived(const void* data, uint32 size) {
  tq7Api::IProgressListener* listener;
  uint32 received, length;
  {
    tq7PAutoLock lock(m_lock);
    m_received += size;
    // A refusal's page holds no update lines.
    if (m_httpStatus < 300) m_reader.Feed(data, size);
    listener = m_pListener;
    received = m_received;
    length = m_length;
  }
  // 250 of 1000 bytes are reported as 25.
  if (length != 0 && listener)
    tq7PProgressNotifier(listener, false)
        .NotifyProgress(int32(std::llround(double(received) * 100.0 / double(length))));
  return 0;
}

void AsyncUpdater::HttRequestCompleted(int result) {
  tq7Api::IProgressListener* listener;
  {
    tq7PAutoLock lock(m_lock);
    // An answer of 300 or above turns a successful transfer into -21; a transfer that failed keeps
    // its own code.
    if (result == 0 && m_httpStatus >= 300) result = -21;
    if (m_httpStatus < 300) m_reader.Finish();
    // Taken after Finish has applied the last line and before Clear empties the reader.
    std::map<int64, int32> counts = m_reader.Counts();
    m_reader.Clear();
    // Stored before the listener is told, so it finds the new counts in the registry.
    if (m_pOwner && !counts.empty()) m_pOwner->GetRegistry().AddCounts(counts, 0);
    m_httpStatus = 0;
    listener = m_pListener;
  }
  if (listener) tq7PProgressNotifier(listener, false).NotifyComplete(result, nullptr);
}

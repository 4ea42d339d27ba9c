/*
 * Keeps textured building models loaded for the part of the map in view. The first Render runs
 * Init, which fills two indexes from disk: map tile to models, and model id with quality to bundle
 * section. Each Update then either drops models that left the view or loads the nearest one that
 * is missing or held at another quality; Render draws what is loaded. Load reads a bundle section
 * or, when the index has none, a loose file, parses it and creates the textures and vertex buffer.
 * Once nothing is left to load, Update stays idle until ClearIdle or Reset.
 */
#include "Engine/MapRes/3DCityModels.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include "Platform/Files/BuffBinFile.h"
#include "Platform/Files/FileUtils.h"
#include "Platform/Files/FolderData.h"
#include "Platform/ImageFiles/ImageFiles.h"
#include "Platform/StrOps.h"
#include "Platform/System.h"
#include "Platform/TQ7Platform.h"
#include "Platform/ThreadsPool.h"

namespace {

// 67,108,864 bytes, applied to index files, loose models and bundle sections alike. It also keeps
// every accepted size within uint32, which the casts below rely on.
const uint32 kMaxFileBytes = 64u << 20;

// One texture of a model, decoded on a worker of the platform's pool.
struct TTextureJob {
  // Borrowed from the caller's model data, so those bytes must outlive Run.
  const std::vector<uint8>* jpeg = nullptr;
  tq7POffscreen image;
  bool ok = false;
  void Run() {
    // A decode that reports success but leaves no pixels still counts as failed.
    ok = LoadJPGFromMemory(jpeg->data(), uint32(jpeg->size()), image, tq7POffscreen::ptMemory, 16,
                           tq7POffscreen::clrTypeBGR, 1) &&
         image.HasBits();
  }
};

// Decodes every texture at once, one pool job each, and waits for all of
// them; without a started pool they are decoded here.
void DecodeTextures(TTextureJob* jobs, size_t n) {
  tq7PThreadsPool* pool = tq7Platform::Get() ? tq7Platform::Get()->GetThreadsPool() : nullptr;
  const bool parallel = pool && pool->GetWorkerCount() > 0;
  // Remembers which jobs the pool took, so that only those are waited for.
  std::vector<bool> queued(n, false);
  for (size_t i = 0; i < n; ++i) {
    // A job the pool does not accept runs here at once, so each job runs exactly once either way.
    queued[i] = parallel && pool->Enqueue(tq7std::procedure<void>(&jobs[i], &TTextureJob::Run)) == 1;
    if (!queued[i]) jobs[i].Run();
  }
  // Returning earlier would let the caller free jobs and JPEG bytes that workers still use.
  for (size_t i = 0; i < n; ++i)
    if (queued[i]) pool->Wait(&jobs[i]);
}
const uint32 kStreamBuffer = 32768;

// A little-endian cursor over bytes that never reads past the end.
struct TCursor {
  // Not owned; the buffer must outlive the cursor.
  const uint8* p;
  // pos never passes size, so the subtraction in Left cannot wrap.
  uint32 size, pos = 0;
  TCursor(const uint8* data, uint32 n) : p(data), size(n) {}
  uint32 Left() const { return size - pos; }
  // Checks the whole length first, so a failed read moves nothing and leaves v alone. The low byte
  // comes first: 34 12 gives 0x1234. n may be at most 8.
  bool Bytes(uint32 n, uint64& v) {
    if (Left() < n) return false;
    v = 0;
    for (uint32 i = 0; i < n; ++i) v |= uint64(p[pos + i]) << (8 * i);
    pos += n;
    return true;
  }
  bool U16(uint32& v) {
    uint64 x;
    if (!Bytes(2, x)) return false;
    v = uint32(x);
    return true;
  }
  bool I16(int32& v) {
    uint32 x;
    if (!U16(x)) return false;
    // The detour through int16 restores the sign: 0xFFFF becomes -1, not 65535.
    v = int32(int16(uint16(x)));
    return true;
  }
  bool U32(uint32& v) {
    uint64 x;
    if (!Bytes(4, x)) return false;
    v = uint32(x);
    return true;
  }
  // 1 to 4 bytes; the first byte's two low bits count the further bytes.
  bool Compact(int32& v) {
    // The next line peeks at p[pos] before Bytes does its own check, so one byte must be there.
    if (Left() < 1) return false;
    uint64 x;
    // The count bits are part of the value read and are shifted out afterwards. Bytes 05 01: 5 & 3
    // = 1 further byte, 0x0105 >> 2 = 65. The result is never negative.
    if (!Bytes((p[pos] & 3) + 1, x)) return false;
    v = int32(uint32(x) >> 2);
    return true;
  }
  // 1 or 2 bytes; the low bit says a second byte follows.
  bool ShortCompact(uint32& v) {
    if (Left() < 1) return false;
    uint64 x;
    // Bytes 03 01: the low bit asks for a second byte, 0x0103 >> 1 = 129. The largest value is
    // 32767.
    if (!Bytes((p[pos] & 1) + 1, x)) return false;
    v = uint32(x) >> 1;
    return true;
  }
};

bool ReadWholeFile(const wchar* path, std::vector<uint8>& out) {
  tq7PBuffBinFile file;
  if (!file.Open(path, 2, kStreamBuffer, 0) || !file.IsOpen()) return false;
  const uint64 size = file.GetSize();
  if (size > kMaxFileBytes) return false;
  out.resize(size_t(size));
  // An empty file succeeds without a read; a short read is a failure.
  const bool ok = size == 0 || file.Read(out.data(), uint32(size)) == uint32(size);
  file.Close();
  return ok;
}

// Same limits as ReadWholeFile. The reader stays the caller's to delete.
bool ReadSection(CFileReader& reader, std::vector<uint8>& out) {
  const uint64 size = reader.GetSize();
  if (size > kMaxFileBytes) return false;
  out.resize(size_t(size));
  return size == 0 || reader.Read(out.data(), uint32(size)) == uint32(size);
}

}  // namespace

// Releasing the models calls the host, so the host must still exist at this point.
CCityModels::~CCityModels() { UnloadAll(); }

// Below altitude 200 the details 0, 1, 2 give 1, 2, 3; from 200 on they give 2, 3, 3. Update
// compares this result with the quality Load stored, so both must go through this method.
int32 CCityModels::QualityOf(int32 detail, float altitude) {
  if (altitude < 200.0f) return detail <= 0 ? 1 : (detail == 1 ? 2 : 3);
  return detail <= 0 ? 2 : 3;
}

bool CCityModels::QualityFolder(tq7PWString& path, int32 detail) const {
  static const wchar* const kFolders[3] = {u"Data\\3DCities\\Q1\\", u"Data\\3DCities\\Q2\\", u"Data\\3DCities\\Q3\\"};
  path.Assign(m_pHost->GetStorageRoot());
  return tq7PFiles::AppendPath(path, kFolders[QualityOf(detail, m_pHost->GetAltitude()) - 1]) != 0;
}

bool CCityModels::TileIdOf(int32 x, int32 y, uint32& id) const {
  recti map;
  int32 columns = 0, level = 0;
  // With level 12 the marker bit of the id lands on bit 31, the last one a uint32 has.
  if (!m_pHost->GetMapGeometry(map, columns, level) || columns <= 0 || level < 0 || level > 12) return false;
  // Cell side in map units: the map's width split into columns * 2^level cells. A side of 0 is
  // refused because the next step divides by it.
  const int64 side = (int64(map.right) - map.left) / columns / (int64(1) << level);
  if (side <= 0) return false;
  const int64 column = (int64(x) - map.left) / side, row = (int64(y) - map.top) / side;
  const int64 limit = int64(columns) << level;
  if (column < 0 || row < 0 || column >= limit || row >= limit) return false;
  // A marker bit that depends on the level, then the row, then the column. Level 2, row 3, column
  // 5: 2048 | 3 << 6 | 5 = 2245.
  id = (1u << (2 * level + 7)) | (uint32(row) << (level + 4)) | uint32(column);
  return true;
}

// Stops at the first malformed record; the tiles stored before it stay in the index.
bool CCityModels::ReadIndex(const uint8* data, uint32 size) {
  TCursor c(data, size);
  while (c.Left() > 0) {
    int32 x, y;
    uint32 n;
    if (!c.Compact(x) || !c.Compact(y) || !c.ShortCompact(n)) return false;
    // every model takes at least 12 bytes
    if (n > c.Left() / 12) return false;
    std::vector<TileInfo> models;
    // The count was checked against the bytes left, so a bad file cannot make this reserve huge.
    models.reserve(n);
    for (uint32 i = 0; i < n; ++i) {
      TileInfo t;
      int32 l, tp, r, b;
      if (!c.Bytes(8, t.id) || !c.Compact(l) || !c.Compact(tp) || !c.Compact(r) || !c.Compact(b)) return false;
      t.box = recti(l, tp, r, b);
      t.box.Normalize();
      models.push_back(t);
    }
    uint32 id;
    // A record outside the current map is read to its end but not stored. A later record for the
    // same tile replaces the earlier list.
    if (TileIdOf(x, y, id)) m_tileIndex[id] = std::move(models);
  }
  return true;
}

// Layout: two 32-bit origin values, then parts up to the end of the data. A part is a vertex
// count, groups of vertices that add up to it, an ignored 32-bit value, a texture size and the
// JPEG bytes. On false, out may be partly filled and must be thrown away.
bool CCityModels::ReadModelData(const uint8* data, uint32 size, bool terrainShift, TCityModelData& out) {
  TCursor c(data, size);
  out = TCityModelData();
  uint32 ox, oy;
  if (!c.U32(ox) || !c.U32(oy)) return false;
  out.origin = vec2i(int32(ox), int32(oy));
  while (c.Left() > 0) {
    uint32 v;
    if (!c.U16(v)) return false;
    uint32 read = 0;
    while (read < v) {
      uint32 n;
      int32 box;
      if (!c.U16(n)) return false;
      // The group's four box values are read only to step over their 8 bytes.
      for (int i = 0; i < 4; ++i)
        if (!c.I16(box)) return false;
      // a group may not claim more vertices than its part has left, nor
      // more than the data holds
      if (n == 0 || n > v - read || n > c.Left() / 10) return false;
      for (uint32 k = 0; k < n; ++k) {
        int32 x = 0, y = 0, z = 0;
        uint32 s = 0, t = 0;
        // The results need no check: n was limited to the bytes left divided by 10, the size of
        // one vertex.
        c.I16(x), c.I16(y), c.I16(z), c.U16(s), c.U16(t);
        out.vertices.push_back({float(x), float(terrainShift ? y - 32 : y), float(z), s | (t << 16)});
      }
      read += n;
    }
    uint32 unused, s;
    // The texture size is checked against the remaining data before the copy below uses it.
    if (!c.U32(unused) || !c.U32(s) || s > c.Left()) return false;
    out.textures.emplace_back(c.p + c.pos, c.p + c.pos + s);
    c.pos += s;
    // Running totals: parts of 300 and 200 vertices store 300 and 500. Each part adds one end and
    // one texture, so both lists keep the same length.
    out.partEnds.push_back(uint32(out.vertices.size()));
  }
  return true;
}

// "Q2\\1234.x" gives quality 2 and id 1234. Digits are read up to the first other character; with
// none the id is 0.
bool CCityModels::ParseSectionName(const char* name, int32& quality, uint64& id) {
  quality = 0;
  id = 0;
  if (name && name[0] == 'Q' && name[1] >= '1' && name[1] <= '3') quality = name[1] - '0';
  TQ7_ASSERT_TEXT(quality != 0, "nQuality");
  const char* slash = name ? std::strchr(name, '\\') : nullptr;
  TQ7_ASSERT_TEXT(slash != nullptr, "nPos != -1");
  if (!slash) return false;
  for (const char* p = slash + 1; *p >= '0' && *p <= '9'; ++p) id = id * 10 + uint64(*p - '0');
  return true;
}

bool CCityModels::LoadIndexFiles(const tq7PWString& folder) {
  tq7PFolderData listing(folder.GetString());
  listing.ReadFolder(u"*.3dcity", false);
  for (uint32 i = 0; i < listing.GetEntryCount(); ++i) {
    std::vector<uint8> bytes;
    const wchar* path = listing.GetName(int32(i));
    // An unreadable file is skipped, and the result of ReadIndex is ignored, so one bad file does
    // not stop the others.
    if (path && ReadWholeFile(path, bytes)) ReadIndex(bytes.data(), uint32(bytes.size()));
  }
  return true;
}

bool CCityModels::LoadBundleFiles(const tq7PWString& folder) {
  tq7PFolderData listing(folder.GetString());
  listing.ReadFolder(u"*.3dbundle", false);
  for (uint32 i = 0; i < listing.GetEntryCount(); ++i) {
    const wchar* path = listing.GetName(int32(i));
    // The shared m_bundle serves for listing too; the last one opened stays open and Load can
    // reuse it.
    m_bundle.Close();
    if (!path || !m_bundle.Open(path)) continue;
    for (uint32 s = 0; s < m_bundle.GetSectionCount(); ++s) {
      int32 quality;
      uint64 id;
      tq7PAString name = m_bundle.GetSectionName(s);
      if (!ParseSectionName(name.GetString(), quality, id)) continue;
      BundleInfo info;
      info.path.Assign(path);
      info.section = s;
      // The quality takes the two low bits: id 5 at quality 2 has key 22. A later file with the
      // same key wins.
      m_bundleIndex[(id << 2) | uint64(quality)] = info;
    }
  }
  // FindBundle also remembers misses, so a remembered null could hide a section that was just
  // added.
  m_lastKey = ~0ull;
  m_pLastBundle = nullptr;
  return true;
}

bool CCityModels::Init() {
  tq7PWString folder(m_pHost->GetStorageRoot());
  if (!tq7PFiles::AppendPath(folder, u"Data\\3DCities\\")) return false;
  LoadIndexFiles(folder);
  LoadBundleFiles(folder);
  // Models already loaded go, so that they are loaded again from the new indexes.
  UnloadAll();
  m_bIndexLoaded = true;
  return true;
}

// The pointer leads into the index and holds only until that tile's list is replaced. Null means
// the tile has no models.
const std::vector<CCityModels::TileInfo>* CCityModels::GetTileModels(uint32 tileId) const {
  auto it = m_tileIndex.find(tileId);
  return it == m_tileIndex.end() ? nullptr : &it->second;
}

// Remembers the last lookup, found or not, since Load may ask for the same key again.
const CCityModels::BundleInfo* CCityModels::FindBundle(uint64 id, int32 quality) {
  const uint64 key = (id << 2) | uint64(quality);
  if (key == m_lastKey) return m_pLastBundle;
  auto it = m_bundleIndex.find(key);
  m_lastKey = key;
  m_pLastBundle = it == m_bundleIndex.end() ? nullptr : &it->second;
  return m_pLastBundle;
}

void CCityModels::UnloadAll() {
  // Deleting a tile runs Release, which gives its textures and buffer back to the host.
  for (auto& t : m_tiles) delete t.second;
  m_tiles.clear();
}

int32 CCityModels::Distance(const CTile& t, const vec2i& camera) const {
  // Doubles keep the sums and squares of map coordinates from overflowing. The result is never
  // negative, so it cannot be mistaken for the markers -1 and -2.
  const double cx = (double(t.m_box.left) + t.m_box.right) * 0.5, cy = (double(t.m_box.top) + t.m_box.bottom) * 0.5;
  const double d = std::sqrt((cx - camera.x) * (cx - camera.x) + (cy - camera.y) * (cy - camera.y));
  return d > 2e9 ? 2000000000 : int32(d);
}

bool CCityModels::Update() {
  recti map;
  int32 columns, level;
  if (!m_pHost->GetMapGeometry(map, columns, level) || m_bIdle || m_pHost->IsBusy()) return true;
  const float altitude = m_pHost->GetAltitude();
  if (altitude > 400.0f) {
    // Above altitude 400 nothing is kept; a redraw is asked for only when something was really
    // removed.
    if (!m_tiles.empty()) {
      UnloadAll();
      m_pHost->RequestRedraw();
    }
    return true;
  }
  bool dropped = false;
  for (auto it = m_tiles.begin(); it != m_tiles.end();) {
    if (!m_pHost->IsBoxVisible(it->second->m_box) || m_pHost->IsBeyondRange(it->second->m_box, 0)) {
      delete it->second;
      it = m_tiles.erase(it);
      dropped = true;
    } else {
      ++it;
    }
  }
  // Loading waits for a later call. m_lastCamera is not updated here, so that call still sees the
  // camera as moved.
  if (dropped) return true;
  const vec2i camera = m_pHost->GetCameraPosition();
  const bool moved = camera.x != m_lastCamera.x || camera.y != m_lastCamera.y;
  std::vector<ICityModelsHost::TVisibleTile> visible;
  m_pHost->GetVisibleTiles(visible);
  CTile* best = nullptr;
  int32 bestDetail = 0;
  CTile* failed = nullptr;
  int32 failedDetail = 0;
  for (const ICityModelsHost::TVisibleTile& vt : visible) {
    const std::vector<TileInfo>* models = GetTileModels(vt.id);
    if (!models) continue;
    for (const TileInfo& info : *models) {
      // The farther range is asked first: beyond range 2 gives detail 2, beyond range 1 gives 1,
      // anything nearer 0.
      const int32 detail = m_pHost->IsBeyondRange(info.box, 2) ? 2 : (m_pHost->IsBeyondRange(info.box, 1) ? 1 : 0);
      const bool wanted = m_pHost->IsBoxVisible(info.box) && !m_pHost->IsBeyondRange(info.box, 0);
      auto it = m_tiles.find(info.id);
      CTile* t = it == m_tiles.end() ? nullptr : it->second;
      if (!t) {
        if (!wanted) continue;
        t = new CTile(*this, info.id, info.box);
        if (!t) continue;
        t->m_values[0] = vt.values[0];
        t->m_values[1] = vt.values[1];
        m_tiles[info.id] = t;
      }
      const int32 quality = QualityOf(detail, altitude);
      // Only a model without data is skipped when out of view or range; a loaded one goes on to
      // the quality check.
      if (t->m_loadedQuality == -1 && !wanted) continue;
      if (t->m_loadedQuality != -1 && t->m_loadedQuality == quality) continue;
      // -2 marks a model whose Load failed. It gets a turn only when no other model needs loading,
      // and not at the quality whose loose file was missing.
      if (t->m_distance == -2) {
        if (t->m_failedQuality != quality && !failed) failed = t, failedDetail = detail;
        continue;
      }
      // The distance is kept until the camera moves, so a still view does not compute it again.
      if (t->m_distance == -1 || moved) t->m_distance = Distance(*t, camera);
      if (!best || t->m_distance < best->m_distance) best = t, bestDetail = detail;
    }
  }
  if (!best && failed) best = failed, bestDetail = failedDetail;
  if (best) {
    // The old data goes before the new is loaded, so a failed load leaves this model undrawn.
    if (best->m_loadedQuality != -1) best->Release();
    if (!best->Load(bestDetail)) best->m_distance = -2;
    m_pHost->RequestRedraw();
  } else {
    m_bIdle = true;
  }
  m_lastCamera = camera;
  return true;
}

bool CCityModels::Render() {
  if (!m_bIndexLoaded) Init();
  if (m_tiles.empty()) return true;
  m_pHost->BeginModels();
  bool ok = true;
  // Draw stands before ok in the condition, so one failure does not keep the remaining models from
  // being drawn.
  for (auto& t : m_tiles)
    if (t.second->m_loadedQuality != -1) ok = t.second->Draw() && ok;
  m_pHost->EndModels();
  return ok;
}

// ---------------------------------------------------------------------------
// One model

void CCityModels::CTile::Release() {
  // Ids are cleared after deletion, so a second call finds nothing to delete. The tile's id, box
  // and distance stay, which lets Update load it again.
  ICityModelsHost* host = m_owner.m_pHost;
  if (m_buffer) host->DeleteVertexBuffer(m_buffer);
  m_buffer = 0;
  for (uint32 id : m_textures)
    if (id) host->DeleteTexture(id);
  m_textures.clear();
  m_partEnds.clear();
  m_partCount = 0;
  m_loadedQuality = -1;
  m_failedQuality = -1;
}

bool CCityModels::CTile::Load(int32 detail) {
  ICityModelsHost* host = m_owner.m_pHost;
  const int32 quality = QualityOf(detail, host->GetAltitude());
  std::vector<uint8> bytes;
  const BundleInfo* in = m_owner.FindBundle(m_id, quality);
  if (!in) {
    tq7PWString path;
    if (!m_owner.QualityFolder(path, detail)) return false;
    char name[32];
    std::snprintf(name, sizeof name, "%llu.Collada", static_cast<unsigned long long>(m_id));
    path.Append(tq7PWString(name));
    if (!ReadWholeFile(path.GetString(), bytes)) {
      m_failedQuality = quality;
      return false;
    }
  } else {
    CFileBundle& bundle = m_owner.Bundle();
    // The bundle stays open between loads and is reopened only when the section lies in another
    // file.
    if (!bundle.IsOpen() || TQ7StrICmp(bundle.GetPath(), in->path.GetString()) != 0) {
      bundle.Close();
      if (!bundle.Open(in->path.GetString())) return false;
    }
    CFileReader* reader = bundle.OpenSection(in->section);
    if (!reader) return false;
    const bool ok = ReadSection(*reader, bytes);
    // The reader belongs to this method and is deleted before the result is tested, so both ways
    // out free it.
    delete reader;
    if (!ok) return false;
  }
  TCityModelData model;
  if (!ReadModelData(bytes.data(), uint32(bytes.size()), (host->GetTerrainMode() & 1) != 0, model)) return false;
  std::vector<uint32> textures;
  bool ok = true;
  const size_t n = model.textures.size();
  std::unique_ptr<TTextureJob[]> jobs(new TTextureJob[n]);
  for (size_t i = 0; i < n; ++i) jobs[i].jpeg = &model.textures[i];
  DecodeTextures(jobs.get(), n);
  // Textures are created on the calling thread and in order, because texture i belongs to part i.
  for (size_t i = 0; i < n; ++i) {
    const uint32 id = jobs[i].ok ? host->CreateTexture(jobs[i].image) : 0;
    if (!id) {
      ok = false;
      break;
    }
    textures.push_back(id);
  }
  uint32 buffer = 0;
  if (ok && !model.vertices.empty()) {
    buffer = host->CreateVertexBuffer(model.vertices.data(), uint32(model.vertices.size() * sizeof(model.vertices[0])));
    ok = buffer != 0;
  }
  // Nothing has been stored in the tile yet, so a failure only has to delete the textures made so
  // far.
  if (!ok) {
    for (uint32 id : textures) host->DeleteTexture(id);
    return false;
  }
  m_origin = model.origin;
  m_buffer = buffer;
  m_textures = textures;
  m_partEnds = model.partEnds;
  m_partCount = uint32(m_partEnds.size());
  m_loadedQuality = quality;
  m_failedQuality = -1;
  return true;
}

bool CCityModels::CTile::Draw() {
  ICityModelsHost* host = m_owner.m_pHost;
  // Turns the running totals back into ranges: ends 300 and 500 draw (0, 300) and then (300, 200).
  uint32 first = 0;
  for (uint32 i = 0; i < m_partCount; ++i) {
    host->DrawPart(m_buffer, m_textures[i], first, m_partEnds[i] - first, m_origin);
    first = m_partEnds[i];
  }
  return true;
}

/*
 * Loads textures and vertex or index buffers through the renderer, and keeps a table entry with
 * size and owner for each so that they can be bound, counted and deleted by id. Encoded images are
 * read whole, decoded into an offscreen bitmap and brought into a layout GL accepts before
 * LoadTexture uploads them; PVR data skips the decoder and goes up compressed. Deletion has two
 * steps: the entry leaves its table at once and its GL name waits in a queue until
 * ReleasePendingObjects runs. m_lock guards the tables, queues and byte totals, while calls that
 * reach GL also need the thread that owns the context.
 */
#include "Engine/Graphics/Hardware/TextureManager.h"

#include <algorithm>
#include <cstring>

#include "Platform/ImageFiles/ImageFiles.h"
#include "Platform/Logger.h"
#include "Platform/Streams/FileStream.h"
#include "Platform/Streams/MemStream.h"
#include "Platform/System.h"

namespace {
// Serves both as the failure result of the loaders and as the "nothing active" mark. Zero would
// not do for the mark, because 0 is the name GL uses to unbind.
const uint32 kNone = 0xFFFFFFFFu;
const uint32 kPVRHeaderSize = 52;

// The image-file readers over encoded bytes: memory images in R, G, B(, A)
// order, rows aligned to 4 bytes, 24 bits unless asked otherwise.
const int32 kRowAlignment = 4;
int32 DepthOrDefault(int32 bitsPerPixel) { return bitsPerPixel ? bitsPerPixel : 24; }

int32 ReadBMP(tq7POffscreen& bitmap, const uint8* data, uint32 size, int32 bitsPerPixel) {
  tq7PBinMem stream(const_cast<uint8*>(data), size);
  return LoadBMP(stream, bitmap, tq7POffscreen::ptMemory, DepthOrDefault(bitsPerPixel), tq7POffscreen::clrTypeRGB,
                 kRowAlignment);
}
int32 ReadJPG(tq7POffscreen& bitmap, const uint8* data, uint32 size, int32 bitsPerPixel) {
  return LoadJPGFromMemory(data, size, bitmap, tq7POffscreen::ptMemory, DepthOrDefault(bitsPerPixel),
                           tq7POffscreen::clrTypeRGB, kRowAlignment);
}
int32 ReadGIF(tq7POffscreen& bitmap, const uint8* data, uint32 size, int32 bitsPerPixel) {
  return LoadGIFFromMemory(data, size, bitmap, tq7POffscreen::ptMemory, DepthOrDefault(bitsPerPixel),
                           tq7POffscreen::clrTypeRGB, kRowAlignment);
}
int32 ReadPNG(tq7POffscreen& bitmap, const uint8* data, uint32 size, int32 bitsPerPixel) {
  return tq7LoadPNGFromMemory(data, size, bitmap, tq7POffscreen::ptMemory, DepthOrDefault(bitsPerPixel),
                              tq7POffscreen::clrTypeRGB, kRowAlignment);
}
int32 ReadTGA(tq7POffscreen& bitmap, const uint8* data, uint32 size, int32 bitsPerPixel) {
  tq7PBinMem stream(const_cast<uint8*>(data), size);
  return LoadTGA(stream, bitmap, tq7POffscreen::ptMemory, DepthOrDefault(bitsPerPixel), tq7POffscreen::clrTypeRGB,
                 kRowAlignment);
}

// The image decoders by kind (BMP, JPEG, GIF, PNG, TGA); files and streams
// are read whole first.
const CTextureManager::ImageReader s_readers[5] = {ReadBMP, ReadJPG, ReadGIF, ReadPNG, ReadTGA};
// Encoded images above this size are not read into memory.
const uint64 kMaxEncodedBytes = 64u << 20;

// Builds the number byte by byte, so the address need not be aligned and the host's byte order
// does not matter: 00 02 00 00 gives 512. The casts come before the shifts so that the top byte is
// not shifted into the sign bit of an int.
uint32 ReadLE32(const uint8* p) { return uint32(p[0]) | uint32(p[1]) << 8 | uint32(p[2]) << 16 | uint32(p[3]) << 24; }
}  // namespace

CTextureManager::~CTextureManager() {}

// The owner's number is the index, so the list must keep the order of the enum. Numbers outside 0
// to 16 get the first name, which lets log calls pass any value.
const char* CTextureManager::OwnerName(int32 owner) {
  static const char* const kNames[17] = {
      "ETO_Engine(Uknown)", "ETO_LabelMgr", "ETO_NavArrow", "ETO_NavLanes", "ETO_VisualAlarm", "ETO_Mesh",
      "ETO_BackBuffer", "ETO_Buildings", "ETO_Atlas", "ETO_Compass", "ETO_Cursor", "ETO_Sky",
      "ETO_Sattelite", "ETO_WorldData", "ETO_Planet", "ETO_MapControls(Common UI)", "ETO_Watermark"};
  return owner >= 0 && owner <= 16 ? kNames[owner] : kNames[0];
}

// Bits 4 to 11 of the format code hold the bits per pixel: 0x3180 gives 0x18, which is 24 bits or
// 3 bytes, so 256 x 256 texels count as 196608 bytes. Loading and deleting both use this function,
// so what one adds the other takes off.
uint32 CTextureManager::TextureBytes(int32 format, uint32 width, uint32 height) {
  const uint32 bpp = (uint32(format) >> 4) & 0xFF;
  return width * height * (bpp / 8);
}

// Uploads first and records afterwards, with the GL name doubling as the id. The pixels are only
// needed during the call; the loaders here free them right after it.
uint32 CTextureManager::LoadTexture(const CRenderer::TTextureParam& param, const uint8* data, ETextureOwner owner,
                                    uint32 compressedSize) {
  uint32 name = m_pRenderer->GLLoadTexture(param, data, compressedSize);
  if (name == kNone) return kNone;
  tq7PAutoLock lock(m_lock);
  // An upload has to bind the new texture, so the id recorded before may no longer be the bound
  // one. If it were kept, SetActiveTexture would skip a bind that is needed.
  m_activeTexture = name;
  TTextureEntry e{name, uint32(param.format), uint16(param.width), uint16(param.height), owner};
  bool inserted;
  try {
    inserted = m_textures.emplace(name, e).second;
  } catch (const std::bad_alloc&) {
    // Without a table entry nobody could delete this texture later, so the GL object goes now.
    m_pRenderer->GLDeleteTexture(name);
    return kNone;
  }
  // emplace leaves an existing entry as it was, and the byte total is not raised.
  if (!inserted) {
    TQ7_LOG(TQ7_LOG_ERROR,
            "CTextureManager::LoadTexture-failed! The texture map already contains an entry (%i) - owner(%s)!",
            int(name), OwnerName(owner));
    return kNone;
  }
  m_bytesInUse += TextureBytes(param.format, uint32(param.width), uint32(param.height));
  return name;
}

// Follows the same order as LoadTexture. The type is stored with the entry because BindBuffer uses
// it to refuse a buffer of the opposite kind.
uint32 CTextureManager::LoadVBO(EVBOType type, void* data, uint32 size, ETextureOwner owner) {
  uint32 name = m_pRenderer->CreateVBO(int32(type), data, size);
  if (name == kNone) return kNone;
  tq7PAutoLock lock(m_lock);
  bool inserted;
  try {
    inserted = m_buffers.emplace(name, TBufferEntry{name, size, type, owner}).second;
  } catch (const std::bad_alloc&) {
    m_pRenderer->ReleaseVBO(name);
    return kNone;
  }
  if (!inserted) {
    TQ7_LOG(TQ7_LOG_ERROR, "CTextureManager::LoadVBO-failed! The VBO map already contains an entry (%i) - owner(%s)!",
            int(name), OwnerName(owner));
    return kNone;
  }
  m_bytesInUse += size;
  return name;
}

// FindFile receives the base folder in path, and the same string is opened afterwards. For PVR
// files param and bitsPerPixel are not used, since the file's header supplies size and format.
uint32 CTextureManager::LoadTextureFromFile(const tq7PWString& fileName, EImageFileType type, uint32 bitsPerPixel,
                                            const CRenderer::TTextureParam& param, ETextureOwner owner) {
  tq7PWString path;
  tq7PSystem::GetAppResBasePath(path, tq7PSystem::EResourceType(0), false);
  if (path.GetLength() == 0) return kNone;
  path.Append(u"Data/Res/");
  tq7PSystem* sys = tq7PSystem::Get();
  if (!sys || sys->FindFile(path, fileName) != 1) return kNone;
  if (type == EIFT_PVR) return LoadPVRTexture(path, owner);
  tq7PBinFile file;
  if (file.Open(path, 2, 0, 0) != 1) return kNone;
  return LoadEncoded(file, type, bitsPerPixel, param, owner);
}

// Reading starts at the stream's current position, so an image may lie inside a larger stream.
uint32 CTextureManager::LoadTextureFromStream(tq7PStream& stream, EImageFileType type, uint32 bitsPerPixel,
                                              const CRenderer::TTextureParam& param, ETextureOwner owner) {
  if (type == EIFT_PVR) return LoadPVRTexture(stream, owner);
  return LoadEncoded(stream, type, bitsPerPixel, param, owner);
}

uint32 CTextureManager::LoadEncoded(tq7PStream& stream, EImageFileType type, uint32 bitsPerPixel,
                                    const CRenderer::TTextureParam& param, ETextureOwner owner) {
  // Every kind is decoded from its bytes; a kind without a decoder gives no
  // texture (not an empty one).
  if (type < 0 || type > 4 || !s_readers[type]) return kNone;
  // Paletted textures need the driver's paletted formats; else 24 bits.
  if (bitsPerPixel == 8 && !m_pRenderer->IsExtensionSupported(1)) bitsPerPixel = 24;
  const uint64 size = stream.GetSize(), pos = stream.GetPosition();
  // The position is compared first because the unsigned subtraction would wrap if it lay past the
  // end. The upper limit of 67108864 bytes also keeps the cast to uint32 below from losing
  // anything.
  if (pos > size || size - pos == 0 || size - pos > kMaxEncodedBytes) return kNone;
  const uint32 n = uint32(size - pos);
  uint8* data = static_cast<uint8*>(TQ7Alloc(n));
  if (!data) return kNone;
  uint32 id = kNone;
  if (stream.Read(data, n) == n) {
    tq7POffscreen bitmap;
    // The readers return 1 for success; any other result leaves id at kNone. The encoded bytes are
    // freed below in either case.
    if (s_readers[type](bitmap, data, n, int32(bitsPerPixel)) == 1) id = LoadTextureFromOffscreen(bitmap, param, owner);
  }
  TQ7Free(data);
  return id;
}

namespace {

// Exchanges the red and blue channels of n pixels of 16 (5-6-5), 24 or 32 bits.
void SwapRedBlue(uint8* pixels, uint32 n, int32 depth) {
  if (depth == 16) {
    for (uint32 i = 0; i < n; ++i) {
      uint16 v;
      std::memcpy(&v, pixels + 2 * i, 2);
      // Green keeps its six middle bits while the two outer five-bit fields trade places: 0xF800
      // becomes 0x001F.
      v = uint16((v & 0x07E0u) | (v & 0x1Fu) << 11 | v >> 11);
      std::memcpy(pixels + 2 * i, &v, 2);
    }
    return;
  }
  const uint32 step = uint32(depth) / 8;
  for (uint32 i = 0; i < n; ++i) std::swap(pixels[i * step], pixels[i * step + 2]);
}

}  // namespace

// Width, height and format in param are replaced by the bitmap's own. The pixels then go up in one
// of three ways: directly with a suitable row alignment, as a packed and possibly swapped copy, or
// as a palette block for 8 bits.
uint32 CTextureManager::LoadTextureFromOffscreen(const tq7POffscreen& bitmap, const CRenderer::TTextureParam& param,
                                                 ETextureOwner owner) {
  const int32 depth = bitmap.GetColorDepth();
  // Any depth other than 8, 16 or 24 is handled as 0x4200, whose middle digits 0x20 stand for 32
  // bits.
  const int32 code = depth == 8 ? 0x3082 : depth == 16 ? 0x3100 : depth == 24 ? 0x3180 : 0x4200;
  CRenderer::TTextureParam p = param;
  p.width = bitmap.GetWidth();
  p.height = bitmap.GetHeight();
  p.format = code;
  if (p.width <= 0 || p.height <= 0) return kNone;
  TQ7_ASSERT_TEXT(!bitmap.IsSysOffscreen() || bitmap.IsLocked(), "!IsSysOffscreen() || IsLocked()");
  const uint8* bits = bitmap.GetBits();
  if (!bits) return kNone;
  const uint32 rowBytes = (uint32(p.width) * uint32(depth) + 7) / 8;
  const uint32 lineSize = uint32(bitmap.GetLineSize());
  if (code != 0x3082) {
    // GL takes red first (24 and 32 bits) and red in the high bits (16
    // bits): a bitmap of the other channel order goes over as a copy with
    // red and blue exchanged.
    const bool bgr = bitmap.GetColorType() == tq7POffscreen::clrTypeBGR;
    const bool swap = depth == 16 ? !bgr : (depth == 24 || depth == 32) && bgr;
    // GL reads the rows with the bitmap's own padding.
    int32 align = 1;
    // Looks for the largest alignment that rounds rowBytes up to exactly lineSize. Three 24-bit
    // pixels take 9 bytes; with a line size of 12, 8 does not divide it, but 4 does and the 3
    // bytes of padding are fewer than 4, so align becomes 4.
    for (int32 a : {8, 4, 2}) {
      if (lineSize % uint32(a) == 0 && lineSize - rowBytes < uint32(a)) { align = a; break; }
    }
    // If no alignment fitted, align is still 1 and any padding leads here. With rowBytes 9 and
    // lineSize 20, 8 does not divide 20, and the 11 bytes of padding are too many for 4 or 2.
    if (swap || (lineSize != rowBytes && lineSize - rowBytes >= uint32(align))) {
      // Padding GL cannot express or channels to exchange: hand over packed rows.
      uint8* packed = static_cast<uint8*>(TQ7Alloc(rowBytes * uint32(p.height)));
      if (!packed) return kNone;
      for (int32 y = 0; y < p.height; ++y) std::memcpy(packed + size_t(y) * rowBytes, bits + size_t(y) * lineSize, rowBytes);
      if (swap) SwapRedBlue(packed, uint32(p.width) * uint32(p.height), depth);
      // Packed rows may have any length, so only 1 is right here. The setting holds for the next
      // uncompressed upload alone and must be made just before it.
      m_pRenderer->SetUnpackAlignment(1);
      uint32 id = LoadTexture(p, packed, owner, 0);
      TQ7Free(packed);
      return id;
    }
    m_pRenderer->SetUnpackAlignment(lineSize == rowBytes ? 1 : align);
    return LoadTexture(p, bits, owner, 0);
  }
  // Paletted: GL_PALETTE8_RGB8_OES wants a 256-entry RGB palette followed by
  // one unpadded index byte per texel.
  const uint32 size = 256 * 3 + uint32(p.width) * uint32(p.height);
  uint8* block = static_cast<uint8*>(TQ7Alloc(size));
  if (!block) return kNone;
  // Palette entries the bitmap does not supply stay black, also when it has no colour table at
  // all.
  std::memset(block, 0, 256 * 3);
  const uint32* table = bitmap.GetColorTable();
  const int32 entries = std::min(bitmap.GetColorTableSize(), 256);
  // Each table entry has four bytes; the first three in memory are copied and the fourth is
  // dropped, because the GL palette has no room for it.
  for (int32 i = 0; table && i < entries; ++i) std::memcpy(block + 3 * i, &table[i], 3);
  for (int32 y = 0; y < p.height; ++y)
    std::memcpy(block + 768 + size_t(y) * p.width, bits + size_t(y) * lineSize, size_t(p.width));
  uint32 id = LoadTexture(p, block, owner, size);
  TQ7Free(block);
  return id;
}

// The low byte of flags is the type and bit 15 tells whether there is alpha. The header's bit
// depth must agree with the type: flags 0x8019 with 4 bits give 0x4040, but with 2 bits -1.
int32 CTextureManager::PVRFormat(uint32 flags, uint32 bitsPerPixel) {
  const uint32 type = flags & 0xFF;
  const bool alpha = (flags & 0x8000) != 0;
  if (type == 0x0C || type == 0x18) return bitsPerPixel == 2 ? (alpha ? 0x4020 : 0x3020) : -1;
  if (type == 0x0D || type == 0x19) return bitsPerPixel == 4 ? (alpha ? 0x4040 : 0x3040) : -1;
  if (type == 0x36) return bitsPerPixel == 4 ? 0x3041 : -1;
  return -1;
}

// Small images are still stored in whole blocks. At 4 bits, a 4 x 4 image of format 0x4040 counts
// as 8 x 8 and takes 32 bytes; a 5 x 5 image of 0x3041 needs 2 x 2 blocks of 8 bytes, also 32. The
// result covers a single image without smaller mip levels.
uint32 CTextureManager::CompressedSize(int32 format, uint32 w, uint32 h) {
  switch (format) {
    case 0x3020: case 0x4020: return std::max(w, 16u) * std::max(h, 8u) * 2 / 8;
    case 0x3040: case 0x4040: return std::max(w, 8u) * std::max(h, 8u) * 4 / 8;
    case 0x3041: return ((w + 3) / 4) * ((h + 3) / 4) * 8;
    default: return 0;
  }
}

uint32 CTextureManager::LoadPVRTexture(const tq7PWString& path, ETextureOwner owner) {
  tq7PBinFile file;
  if (file.Open(path, 2, 0, 0) != 1) return kNone;
  const uint64 size = file.GetSize();
  uint8 header[kPVRHeaderSize];
  if (file.Read(header, kPVRHeaderSize) != kPVRHeaderSize) return kNone;
  // The full header has been read by now, so size is at least 52 and the subtraction cannot wrap.
  return LoadPVRData(header, file, size - kPVRHeaderSize, owner);
}

uint32 CTextureManager::LoadPVRTexture(tq7PStream& stream, ETextureOwner owner) {
  const uint64 size = stream.GetSize();
  const uint64 pos = stream.GetPosition();
  uint8 header[kPVRHeaderSize];
  if (pos > size || stream.Read(header, kPVRHeaderSize) != kPVRHeaderSize) return kNone;
  // Counts from where the stream stood before the header: size 1000 and position 100 leave 848
  // bytes for the image.
  return LoadPVRData(header, stream, size - pos - kPVRHeaderSize, owner);
}

// Expects the stream to stand on the first byte after the header, and available to say how many
// bytes follow.
uint32 CTextureManager::LoadPVRData(const uint8* header, tq7PStream& stream, uint64 available, ETextureOwner owner) {
  const uint32 height = ReadLE32(header + 4), width = ReadLE32(header + 8);
  const uint32 flags = ReadLE32(header + 16), dataSize = ReadLE32(header + 20), bpp = ReadLE32(header + 24);
  const int32 format = PVRFormat(flags, bpp);
  if (format < 0) return kNone;
  // The header's numbers are checked before anything is allocated or read.
  const uint32 maxSide = uint32(m_pRenderer->GetMaxTextureSize());
  if (width == 0 || height == 0 || width > maxSide || height > maxSide) return kNone;
  // The limit by available keeps a false size from causing a large allocation. The exact match is
  // needed because GL rejects compressed data whose size does not fit the format and sides.
  if (dataSize == 0 || dataSize > available || dataSize != CompressedSize(format, width, height)) return kNone;
  uint8* data = static_cast<uint8*>(TQ7Alloc(dataSize));
  if (!data) return kNone;
  uint32 id = kNone;
  if (stream.Read(data, dataSize) == dataSize) {
    CRenderer::TTextureParam p;
    p.width = int32(width);
    p.height = int32(height);
    p.format = format;
    id = LoadTexture(p, data, owner, dataSize);
  }
  TQ7Free(data);
  return id;
}

// Removes id from table and queues its GL name; the GL deletion waits for
// the next frame.
template <typename Table, typename Queue, typename Bytes>
static bool QueueDeletion(Table& table, Queue& queue, uint32 id, uint32& pending, Bytes bytes, const char* message) {
  // The caller must already hold m_lock, since table, queue and pending total change together.
  auto it = table.find(id);
  if (it == table.end()) {
    TQ7_LOG(TQ7_LOG_ERROR, message, int(id));
    return false;
  }
  try {
    // The name is queued before the entry is erased. If the queue cannot grow, the entry stays and
    // the deletion can be tried again.
    queue.push_back(it->second.name);
  } catch (const std::bad_alloc&) {
    return false;
  }
  pending += bytes(it->second);
  table.erase(it);
  return true;
}

// The id is passed by reference but keeps its value, so callers must clear their own copy. A
// second call with the same id finds no entry, logs an error and returns false.
bool CTextureManager::DeleteTexture(uint32& id) {
  tq7PAutoLock lock(m_lock);
  return QueueDeletion(
      m_textures, m_textureQueue, id, m_bytesPending,
      [](const TTextureEntry& e) { return TextureBytes(int32(e.format), e.width, e.height); },
      "CTextureManager::DeleteTexture failed to delete %i texture!");
}

bool CTextureManager::DeleteVBO(uint32& id) {
  tq7PAutoLock lock(m_lock);
  return QueueDeletion(m_buffers, m_bufferQueue, id, m_bytesPending, [](const TBufferEntry& e) { return e.size; },
                       "CTextureManager::DeleteVBO failed to delete %i buffer!");
}

void CTextureManager::SetActiveTexture(uint32 id) {
  // The active id is only written on the GL thread: a repeated bind is one
  // comparison.
  if (id == m_activeTexture) return;
  tq7PAutoLock lock(m_lock);
  auto it = m_textures.find(id);
  // An unknown id changes neither the GL binding nor m_activeTexture, so the two still agree.
  if (it == m_textures.end()) {
    TQ7_LOG(TQ7_LOG_ERROR, "CTextureManager::SetActiveTexture failed to find %i texture!", int(id));
    return;
  }
  m_pRenderer->GLSetActiveTexture(it->second.name);
  m_activeTexture = id;
}

// Only forgets the id and makes no GL call, unlike the buffer resets below. The next
// SetActiveTexture with a real id then binds for certain.
void CTextureManager::ResetActiveTexture() { m_activeTexture = kNone; }
uint32 CTextureManager::GetActiveTexture() { return m_activeTexture; }

// The active parameter refers to the member for the vertex or the index binding, so one function
// serves both. It is updated only after the bind; a refused id leaves the old binding recorded.
void CTextureManager::BindBuffer(uint32 id, EVBOType type, uint32& active, const char* message) {
  if (id == active) return;
  tq7PAutoLock lock(m_lock);
  auto it = m_buffers.find(id);
  // A vertex buffer must not be an index buffer, and the other way round.
  if (it == m_buffers.end() || it->second.type == (type == EVBO_Vertex ? EVBO_Index : EVBO_Vertex)) {
    TQ7_LOG(TQ7_LOG_ERROR, message, int(id));
    return;
  }
  m_pRenderer->BindVBO(int32(type), it->second.name);
  active = id;
}

void CTextureManager::SetActiveVertexBuffer(uint32 id) {
  BindBuffer(id, EVBO_Vertex, m_activeVertexBuffer,
             "CTextureManager::SetActiveVertexBuffer failed to find %i vertex buffer!");
}

void CTextureManager::SetActiveIndexBuffer(uint32 id) {
  BindBuffer(id, EVBO_Index, m_activeIndexBuffer, "CTextureManager::SetActiveIndexBuffer failed to find %i index buffer!");
}

// With name 0 bound, GL takes attribute pointers as addresses in client memory instead of offsets
// into a buffer. Drawing from plain arrays depends on this.
void CTextureManager::ResetActiveVertexBuffer() {
  m_activeVertexBuffer = kNone;
  m_pRenderer->BindVBO(0, 0);
}

// The same holds for indices: after this, glDrawElements reads them from client memory.
void CTextureManager::ResetActiveIndexBuffer() {
  m_activeIndexBuffer = kNone;
  m_pRenderer->BindVBO(1, 0);
}

uint32 CTextureManager::GetActiveVertexBuffer() { return m_activeVertexBuffer; }
uint32 CTextureManager::GetActiveIndexBuffer() { return m_activeIndexBuffer; }

// Needs a current GL context. The loops copy each name because the renderer's functions take it by
// non-const reference.
void CTextureManager::ReleasePendingObjects() {
  tq7PAutoLock lock(m_lock);
  for (uint32 name : m_textureQueue) m_pRenderer->GLDeleteTexture(name);
  m_textureQueue.clear();
  for (uint32 name : m_bufferQueue) m_pRenderer->ReleaseVBO(name);
  m_bufferQueue.clear();
  // Both totals are unsigned, so the smaller one is subtracted: 100 in use and 150 pending give 0
  // instead of wrapping.
  m_bytesInUse -= std::min(m_bytesInUse, m_bytesPending);
  m_bytesPending = 0;
}

void CTextureManager::NotifyContextReset() {
  // The loop uses an index and reads the size anew each time, so an observer may register another
  // one during its callback, even if the vector moves.
  for (size_t i = 0; i < m_observers.size(); ++i) m_observers[i]->OnContextReset();
  // Comes after the callbacks, so whatever they bound, the next request for a real id reaches GL
  // again.
  m_activeTexture = m_activeVertexBuffer = m_activeIndexBuffer = kNone;
}

// Empties both tables but only queues the names; the GL objects live until ReleasePendingObjects.
// Reserving first means that no push_back below has to allocate in the middle of the loops.
void CTextureManager::ReleaseAll() {
  tq7PAutoLock lock(m_lock);
  try {
    m_textureQueue.reserve(m_textureQueue.size() + m_textures.size());
    m_bufferQueue.reserve(m_bufferQueue.size() + m_buffers.size());
  } catch (const std::bad_alloc&) {
    // The names cannot be queued: they are forgotten (as after a lost context).
  }
  for (auto& kv : m_textures) {
    m_bytesPending += TextureBytes(int32(kv.second.format), kv.second.width, kv.second.height);
    // Normally there is room for every name. After a failed reserve only the spare capacity is
    // used, while the bytes of all entries still count as pending.
    if (m_textureQueue.size() < m_textureQueue.capacity()) m_textureQueue.push_back(kv.second.name);
  }
  m_textures.clear();
  for (auto& kv : m_buffers) {
    m_bytesPending += kv.second.size;
    if (m_bufferQueue.size() < m_bufferQueue.capacity()) m_bufferQueue.push_back(kv.second.name);
  }
  m_buffers.clear();
}

// Drops the names without any GL call, as is right after a lost context, where they no longer
// denote these objects. m_bytesPending is kept, and the next ReleasePendingObjects takes it off
// the total.
void CTextureManager::DiscardPendingObjects() {
  tq7PAutoLock lock(m_lock);
  m_textureQueue.clear();
  m_bufferQueue.clear();
}

// Registering twice has no further effect, so an observer is notified once per reset. Only the
// pointer is stored, so the observer must unregister before it is destroyed.
void CTextureManager::RegisterObserver(IOpenGLStatus* observer) {
  tq7PAutoLock lock(m_lock);
  if (std::find(m_observers.begin(), m_observers.end(), observer) != m_observers.end()) return;
  try {
    m_observers.push_back(observer);
  } catch (const std::bad_alloc&) {
    TQ7_LOG(TQ7_LOG_ERROR, "RegisterObserver failed: no memory");
  }
}

void CTextureManager::UnregisterObserver(IOpenGLStatus* observer) {
  tq7PAutoLock lock(m_lock);
  auto it = std::find(m_observers.begin(), m_observers.end(), observer);
  if (it != m_observers.end()) m_observers.erase(it);
}

// Logs only when the total passes the previous peak, so repeated calls stay quiet. Queued
// deletions count as in use until they are released; a peak of 3145728 bytes prints as 3.00 MB.
void CTextureManager::Statistics() {
  tq7PAutoLock lock(m_lock);
  if (m_bytesInUse <= m_peakBytes) return;
  m_peakBytes = m_bytesInUse;
  TQ7_LOG(TQ7_LOG_INFO, "Maximum memory used by %d textures is %.2f MB", int(m_textures.size()),
          double(m_peakBytes) / 1048576.0);
}


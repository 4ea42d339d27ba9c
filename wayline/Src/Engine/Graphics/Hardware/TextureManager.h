// The register of every GL texture and buffer object of the renderer: names,
// sizes, formats and owners; the bound-object cache; deletions deferred to
// the next frame; the context-loss observers; memory counters; and texture
// loading from PVR containers, images and off-screen bitmaps.
#pragma once
#include <map>
#include <new>
#include <vector>

#include "Engine/Graphics/Renderer.h"
#include "Platform/ThreadSync.h"

// Standard containers on the engine memory manager; a failed allocation
// throws std::bad_alloc, which the users catch.
template <typename T>
struct TQ7StdAllocator {
  typedef T value_type;
  TQ7StdAllocator() = default;
  template <typename U>
  TQ7StdAllocator(const TQ7StdAllocator<U>&) {}
  T* allocate(size_t n) {
    void* p = n * sizeof(T) <= 0xFFFFFFF0u ? TQ7Alloc(uint32(n * sizeof(T))) : nullptr;
    if (!p) throw std::bad_alloc();
    return static_cast<T*>(p);
  }
  void deallocate(T* p, size_t) { TQ7Free(p); }
  template <typename U>
  bool operator==(const TQ7StdAllocator<U>&) const { return true; }
  template <typename U>
  bool operator!=(const TQ7StdAllocator<U>&) const { return false; }
};

class CTextureManager : public tq7Alloc {
 public:
  struct TTextureEntry {
    uint32 name;
    uint32 format;
    uint16 width, height;
    ETextureOwner owner;
  };
  struct TBufferEntry {
    uint32 name;
    uint32 size;
    EVBOType type;
    ETextureOwner owner;
  };
  // A decoder of one image kind from its encoded bytes into a bitmap (1 on
  // success).
  typedef int32 (*ImageReader)(tq7POffscreen& bitmap, const uint8* data, uint32 size, int32 bitsPerPixel);

  explicit CTextureManager(CRenderer* renderer) : m_pRenderer(renderer) {}
  ~CTextureManager();

  uint32 LoadTexture(const CRenderer::TTextureParam& param, const uint8* data, ETextureOwner owner,
                     uint32 compressedSize);
  uint32 LoadTextureFromFile(const tq7PWString& fileName, EImageFileType type, uint32 bitsPerPixel,
                             const CRenderer::TTextureParam& param, ETextureOwner owner);
  uint32 LoadTextureFromStream(tq7PStream& stream, EImageFileType type, uint32 bitsPerPixel,
                               const CRenderer::TTextureParam& param, ETextureOwner owner);
  uint32 LoadTextureFromOffscreen(const tq7POffscreen& bitmap, const CRenderer::TTextureParam& param,
                                  ETextureOwner owner);
  uint32 LoadPVRTexture(const tq7PWString& path, ETextureOwner owner);
  uint32 LoadPVRTexture(tq7PStream& stream, ETextureOwner owner);
  bool DeleteTexture(uint32& id);
  void SetActiveTexture(uint32 id);
  void ResetActiveTexture();
  uint32 GetActiveTexture();

  uint32 LoadVBO(EVBOType type, void* data, uint32 size, ETextureOwner owner);
  bool DeleteVBO(uint32& id);
  void SetActiveVertexBuffer(uint32 id);
  void SetActiveIndexBuffer(uint32 id);
  void ResetActiveVertexBuffer();
  void ResetActiveIndexBuffer();
  uint32 GetActiveVertexBuffer();
  uint32 GetActiveIndexBuffer();

  void ReleasePendingObjects();
  void NotifyContextReset();
  void ReleaseAll();
  void DiscardPendingObjects();
  void RegisterObserver(IOpenGLStatus* observer);
  void UnregisterObserver(IOpenGLStatus* observer);
  void Statistics();

  static const char* OwnerName(int32 owner);
  // Format code of a PVR header (pixel-format flags, bits per pixel), or -1.
  static int32 PVRFormat(uint32 flags, uint32 bitsPerPixel);
  // Bytes of compressed data of a format code and size (0 when not compressed).
  static uint32 CompressedSize(int32 format, uint32 width, uint32 height);
  static uint32 TextureBytes(int32 format, uint32 width, uint32 height);

 private:
  void BindBuffer(uint32 id, EVBOType type, uint32& active, const char* message);
  uint32 LoadEncoded(tq7PStream& stream, EImageFileType type, uint32 bitsPerPixel, const CRenderer::TTextureParam& param,
                     ETextureOwner owner);
  uint32 LoadPVRData(const uint8* header, tq7PStream& stream, uint64 available, ETextureOwner owner);

  template <typename K, typename V>
  using Map = std::map<K, V, std::less<K>, TQ7StdAllocator<std::pair<const K, V>>>;
  template <typename T>
  using Queue = std::vector<T, TQ7StdAllocator<T>>;

  CRenderer* m_pRenderer;
  Map<uint32, TTextureEntry> m_textures;
  Queue<uint32> m_textureQueue;
  Map<uint32, TBufferEntry> m_buffers;
  Queue<uint32> m_bufferQueue;
  std::vector<IOpenGLStatus*, TQ7StdAllocator<IOpenGLStatus*>> m_observers;
  uint32 m_activeTexture = 0xFFFFFFFFu;
  uint32 m_activeVertexBuffer = 0xFFFFFFFFu;
  uint32 m_activeIndexBuffer = 0xFFFFFFFFu;
  uint32 m_bytesInUse = 0;
  uint32 m_peakBytes = 0;
  uint32 m_bytesPending = 0;
  // Other threads delete textures; every table and queue access holds it.
  tq7PCriticalSection m_lock;
};

// JPEG reader and writer over libjpeg (6.2 interface).
#include <cstdio>
// jpeglib.h needs size_t and FILE first.
#include <jpeglib.h>
#include <unistd.h>

#include <csetjmp>
#include <cstring>

#include "Platform/ImageFiles/ImageFiles.h"
#include "Platform/ImageFiles/ImageFilesCommon.h"
#include "Platform/Logger.h"
#include "Platform/Streams/FileStream.h"

using namespace imagefiles;

namespace {

// mgr must stay the first member: libjpeg hands back a pointer to it in cinfo->err, and
// OnJpegError casts that to JumpError to find the jump buffer.
struct JumpError {
  jpeg_error_mgr mgr;
  jmp_buf jump;
};
// libjpeg does not expect error_exit to return, so this leaves by longjmp. Destructors of the
// frames jumped over are not run; objects that own something therefore live outside the functions
// that call setjmp.
void OnJpegError(j_common_ptr cinfo) { longjmp(reinterpret_cast<JumpError*>(cinfo->err)->jump, 1); }
void OnJpegMessage(j_common_ptr) {}

void InstallErrors(JumpError& err, jpeg_common_struct* cinfo) {
  // jpeg_std_error fills in the whole manager, so the two replacements must come after it. The
  // empty message handler keeps libjpeg from printing to stderr.
  cinfo->err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = OnJpegError;
  err.mgr.output_message = OnJpegMessage;
}

// Memory source: at the end of the data (or a skip past it) it hands out an
// end-of-image marker, so that the decoder neither reads past the block nor
// waits for more.
const JOCTET kEndOfImage[2] = {0xFF, JPEG_EOI};
void SourceNothing(j_decompress_ptr) {}
// Runs once the block is used up. Returning TRUE with the two marker bytes makes a cut-off file
// end early instead of suspending the decoder.
boolean FillInput(j_decompress_ptr cinfo) {
  TQ7_LOG(TQ7_LOG_WARNING, "Invalid call of fill_input_buffer function");
  cinfo->src->next_input_byte = kEndOfImage;
  cinfo->src->bytes_in_buffer = 2;
  return TRUE;
}
void SkipInput(j_decompress_ptr cinfo, long n) {
  if (n <= 0) return;
  jpeg_source_mgr* s = cinfo->src;
  if (size_t(n) > s->bytes_in_buffer) {
    s->next_input_byte += s->bytes_in_buffer;
    s->bytes_in_buffer = 0;
    FillInput(cinfo);
    return;
  }
  s->next_input_byte += n;
  s->bytes_in_buffer -= size_t(n);
}

// Memory destination: running out of room is an error, never a write past
// the buffer.
struct MemDest {
  // mgr comes first so that cinfo->dest can be cast back to MemDest. size points at the caller's
  // variable: the buffer's capacity on entry, and the bytes written once DestTerm has run.
  jpeg_destination_mgr mgr;
  uint8* buffer;
  uint32* size;
};
void DestInit(j_compress_ptr cinfo) {
  MemDest* d = reinterpret_cast<MemDest*>(cinfo->dest);
  d->mgr.next_output_byte = d->buffer;
  d->mgr.free_in_buffer = *d->size;
}
boolean DestFull(j_compress_ptr cinfo) {
  cinfo->err->error_exit(reinterpret_cast<j_common_ptr>(cinfo));
  return FALSE;
}
void DestTerm(j_compress_ptr cinfo) {
  // With room for 5000 bytes and 1200 still free, 3800 were written.
  MemDest* d = reinterpret_cast<MemDest*>(cinfo->dest);
  *d->size = uint32(*d->size - d->mgr.free_in_buffer);
}

struct Decode {
  jpeg_decompress_struct cinfo;
  JumpError err;
  bool created = false;
};
}  // namespace

bool LoadJPG(jpeg_decompress_struct& cinfo, uint8* work, tq7POffscreen& image, int32 kind,
             int32 depth, int32 colorType, int32 alignment) {
  jpeg_read_header(&cinfo, TRUE);
  TQ7_LOG(TQ7_LOG_DEBUG, "JPEG image size: W:%ld px x H:%ld px , color components/pixel: %d",
          long(cinfo.image_width), long(cinfo.image_height), cinfo.num_components);
  // Four-component files would be taken as RGB: refuse them.
  if (cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK) {
    Raise(9);
    return false;
  }
  // These settings go between jpeg_read_header, which sets the defaults, and
  // jpeg_start_decompress, which acts on them. At depth 8 libjpeg reduces the picture to a palette
  // of its own making and gives one index byte per pixel.
  cinfo.do_fancy_upsampling = TRUE;
  cinfo.do_block_smoothing = TRUE;
  cinfo.quantize_colors = depth == 8 ? TRUE : FALSE;
  cinfo.dither_mode = JDITHER_FS;
  jpeg_start_decompress(&cinfo);
  const int32 w = int32(cinfo.output_width), h = int32(cinfo.output_height);
  int32 type = colorType;
  if (!MakeTarget(image, kind, w, h, depth, type, alignment)) {
    Raise(1);
    return false;
  }
  const bool grey = cinfo.out_color_space == JCS_GRAYSCALE;
  const int comps = cinfo.output_components;
  const bool swap = type == tq7POffscreen::clrTypeBGR;
  uint32 table[256];
  std::memset(table, 0, sizeof table);
  if (depth == 8 || grey) {
    // Without quantizing, a grey sample is its own index: 128 maps to 0x808080. With it, the
    // entries come from libjpeg's colormap, whose single row for grey files is copied to the three
    // channels.
    if (!cinfo.quantize_colors) {
      for (uint32 i = 0; i < 256; ++i) table[i] = i | i << 8 | i << 16;
    } else {
      int32 n = cinfo.actual_number_of_colors;
      if (n > 256) n = 256;
      for (int32 i = 0; i < n; ++i) {
        if (grey) {
          uint32 v = cinfo.colormap[0][i];
          table[i] = v | v << 8 | v << 16;
        } else {
          table[i] = uint32(cinfo.colormap[0][i]) | uint32(cinfo.colormap[1][i]) << 8 |
                     uint32(cinfo.colormap[2][i]) << 16;
        }
      }
      if (depth == 8 && !grey) FillColorTable(image, table, n, swap);
    }
  }
  // Rows are decoded in bands into the 64 KiB work buffer. A 10000-pixel RGB row takes 30000
  // bytes, so a band of four is cut to 65536 / 30000 = 2. A row that alone exceeds the buffer,
  // above 21845 RGB pixels, is refused.
  int32 band = cinfo.rec_outbuf_height > 0 ? cinfo.rec_outbuf_height : 1;
  const uint64 rowBytes = uint64(comps) * uint32(w);
  if (rowBytes == 0 || rowBytes > kWorkBytes) {
    Raise(9);
    return false;
  }
  if (uint64(band) * rowBytes > kWorkBytes) band = int32(kWorkBytes / rowBytes);
  JSAMPROW rows[16];
  if (band > 16) band = 16;
  for (int32 i = 0; i < band; ++i) rows[i] = work + rowBytes * uint32(i);
  int32 done = 0;
  while (cinfo.output_scanline < cinfo.output_height) {
    // May return fewer rows than asked for, so the next band starts after those really received.
    int32 got = int32(jpeg_read_scanlines(&cinfo, rows, JDIMENSION(band)));
    if (got <= 0) break;
    if (!ConvertRowsInto(image, done, false, got, work, comps == 1 ? 8 : 24, 0,
                         comps == 1 ? table : nullptr, swap)) {
      Raise(9);
      return false;
    }
    done += got;
  }
  jpeg_finish_decompress(&cinfo);
  return true;
}

namespace {
// The function holding setjmp must still be active whenever libjpeg reports an error, so decoding
// runs wholly inside it. d belongs to RunDecode, so created keeps its value across the jump and
// the decompressor can be destroyed there.
bool RunDecodeJumped(Decode& d, uint8* work, void (*setup)(jpeg_decompress_struct&, void*),
                     void* arg, tq7POffscreen& image, int32 kind, int32 depth, int32 colorType,
                     int32 alignment) {
  InstallErrors(d.err, reinterpret_cast<jpeg_common_struct*>(&d.cinfo));
  if (setjmp(d.err.jump)) {
    Raise(31);
    return false;
  }
  jpeg_create_decompress(&d.cinfo);
  d.created = true;
  // The decoder's whole-image stores (a progressive file keeps every
  // coefficient) are held to the size of an image's pixels; a header that
  // claims more is an error, not gigabytes taken.
  d.cinfo.mem->max_memory_to_use = long(tq7POffscreen::kMaxPixelBytes);
  // Comes after jpeg_create_decompress, which clears the structure and would lose a source set
  // earlier.
  setup(d.cinfo, arg);
  if (LoadJPG(d.cinfo, work, image, kind, depth, colorType, alignment)) return true;
  tq7PException* e = tq7PException::GetLast();
  // Keeps the type of the thread's last error, and falls back to 31 when there is none.
  Raise(e && e->type ? e->type : 31);
  return false;
}

// A decode with the thread's work buffer and a jumping error manager; the
// source is installed by setup(cinfo, arg).
bool RunDecode(void (*setup)(jpeg_decompress_struct&, void*), void* arg, tq7POffscreen& image,
               int32 kind, int32 depth, int32 colorType, int32 alignment) {
  ScratchHalf work;
  if (!work.Get()) {
    Raise(1);
    return false;
  }
  Decode d;
  bool ok = RunDecodeJumped(d, work.Get(), setup, arg, image, kind, depth, colorType, alignment);
  if (d.created) jpeg_destroy_decompress(&d.cinfo);
  return ok;
}
}  // namespace

bool LoadJPGFile(const wchar* path, tq7POffscreen& image, int32 kind, int32 depth, int32 colorType,
                 int32 alignment) {
  tq7PBinFile file(path, 2);
  if (!file.IsOpen() || !file.GetHandle()) {
    Raise(3);
    return false;
  }
  bool ok = RunDecode(
      [](jpeg_decompress_struct& c, void* fp) { jpeg_stdio_src(&c, static_cast<FILE*>(fp)); },
      file.GetHandle(), image, kind, depth, colorType, alignment);
  file.Close();
  return ok;
}

bool LoadJPGFromMemory(const uint8* data, uint32 size, tq7POffscreen& image, int32 kind,
                       int32 depth, int32 colorType, int32 alignment) {
  if (!data || !size) {
    Raise(9);
    return false;
  }
  jpeg_source_mgr src;
  std::memset(&src, 0, sizeof src);
  src.init_source = SourceNothing;
  src.term_source = SourceNothing;
  src.fill_input_buffer = FillInput;
  src.skip_input_data = SkipInput;
  src.resync_to_restart = jpeg_resync_to_restart;
  // The bytes are not copied: src points into the caller's data, and both must last until
  // RunDecode returns.
  src.next_input_byte = data;
  src.bytes_in_buffer = size;
  return RunDecode(
      [](jpeg_decompress_struct& c, void* sp) { c.src = static_cast<jpeg_source_mgr*>(sp); }, &src,
      image, kind, depth, colorType, alignment);
}

namespace {
struct Encode {
  jpeg_compress_struct cinfo;
  JumpError err;
  bool created = false;
};

// Writes every row of the image through the compressor whose destination
// is set by `setup`; false after a libjpeg error (type 31 raised).
template <typename Setup>
bool RunEncode(Encode& e, uint8* work, Setup setup, const tq7POffscreen& image, int32 quality) {
  InstallErrors(e.err, reinterpret_cast<jpeg_common_struct*>(&e.cinfo));
  if (setjmp(e.err.jump)) {
    Raise(31);
    return false;
  }
  jpeg_create_compress(&e.cinfo);
  e.created = true;
  setup(e.cinfo);
  e.cinfo.image_width = JDIMENSION(image.GetWidth());
  e.cinfo.image_height = JDIMENSION(image.GetHeight());
  // jpeg_set_defaults derives its settings from the input colour space, so that is set before it;
  // the quality comes after, as the defaults would replace it.
  e.cinfo.input_components = 3;
  e.cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&e.cinfo);
  jpeg_set_quality(&e.cinfo, quality, TRUE);
  jpeg_start_compress(&e.cinfo, TRUE);
  tq7POffscreen& src = const_cast<tq7POffscreen&>(image);
  const bool swap = image.GetColorType() == tq7POffscreen::clrTypeBGR;
  // 8-bit images are read through a full table.
  uint32 table[256];
  // Zeroed first, so that an index beyond a short colour table reads black rather than whatever
  // was on the stack.
  std::memset(table, 0, sizeof table);
  if (image.GetColorTable()) {
    int32 n = image.GetColorTableSize() < 256 ? image.GetColorTableSize() : 256;
    std::memcpy(table, image.GetColorTable(), size_t(n) * 4);
  }
  for (int32 y = 0; y < image.GetHeight(); ++y) {
    TPixelConversion c;
    // The source address is worked out anew for each row from the line size, so the padding needs
    // no row skip.
    c.pSrc = src.GetBits() + int64(y) * image.GetLineSize();
    c.srcDepth = image.GetColorDepth();
    c.srcBytesPerPixel = c.srcDepth / 8;
    c.srcRowSkip = 0;
    c.pSrcColorTable = table;
    c.pDst = work;
    c.dstDepth = 24;
    c.dstBytesPerPixel = 3;
    c.dstRowSkip = 0;
    c.nRows = 1;
    c.nColumns = image.GetWidth();
    c.flipStep = 0;
    c.swap = swap;
    if (!ConvertPixels(c)) {
      jpeg_abort_compress(&e.cinfo);
      return false;
    }
    JSAMPROW row = work;
    jpeg_write_scanlines(&e.cinfo, &row, 1);
  }
  jpeg_finish_compress(&e.cinfo);
  return true;
}

// Called with the image locked and before an encoder exists. A row at three bytes per pixel must
// fit into 64 KiB, which allows widths up to 21845.
bool CheckSavable(const tq7POffscreen& image, ScratchHalf& work) {
  if (!image.HasBits()) {
    Raise(11);
    return false;
  }
  if (image.GetWidth() <= 0 || image.GetHeight() <= 0 || uint64(image.GetWidth()) * 3 > kWorkBytes) {
    Raise(9);
    return false;
  }
  if (!work.Get()) {
    Raise(1);
    return false;
  }
  return true;
}
}  // namespace

bool SaveJPG(const wchar* path, const tq7POffscreen& image, int32 quality) {
  char narrow[1024];
  // Converted before the file is opened, since the narrow form is needed to delete a failed file:
  // a path that does not fit fails while nothing has been created.
  if (!NarrowPath(path, narrow, sizeof narrow)) {
    Raise(9);
    return false;
  }
  tq7PBinFile file(path, 3);
  if (!file.IsOpen() || !file.GetHandle()) {
    Raise(3);
    return false;
  }
  ScratchHalf work;
  bool ok = false;
  const_cast<tq7POffscreen&>(image).Lock();
  if (CheckSavable(image, work)) {
    Encode e;
    FILE* fp = file.GetHandle();
    ok = RunEncode(e, work.Get(), [fp](jpeg_compress_struct& c) { jpeg_stdio_dest(&c, fp); }, image,
                   quality);
    if (e.created) jpeg_destroy_compress(&e.cinfo);
  }
  const_cast<tq7POffscreen&>(image).Unlock();
  // Buffered bytes may fail to reach the file only now, so the save counts as good only after the
  // flush.
  if (ok && file.Flush() != 1) ok = false;
  file.Close();
  if (!ok) unlink(narrow);
  return ok;
}

bool SaveJPGToMemory(uint8* buffer, uint32& size, const tq7POffscreen& image, int32 quality) {
  ScratchHalf work;
  if (!buffer) {
    Raise(9);
    size = 0;
    return false;
  }
  const_cast<tq7POffscreen&>(image).Lock();
  bool ok = false;
  if (CheckSavable(image, work)) {
    Encode e;
    MemDest dest;
    // DestInit sets the output pointers when compression starts, so they can stay unset here.
    dest.mgr.init_destination = DestInit;
    dest.mgr.empty_output_buffer = DestFull;
    dest.mgr.term_destination = DestTerm;
    dest.buffer = buffer;
    dest.size = &size;
    MemDest* dp = &dest;
    ok = RunEncode(e, work.Get(),
                   [dp](jpeg_compress_struct& c) { c.dest = reinterpret_cast<jpeg_destination_mgr*>(dp); },
                   image, quality);
    if (e.created) jpeg_destroy_compress(&e.cinfo);
  }
  const_cast<tq7POffscreen&>(image).Unlock();
  // After an error size may still hold the capacity, which must not pass for a length.
  if (!ok) size = 0;
  return ok;
}

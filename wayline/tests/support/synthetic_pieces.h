// A synthetic icon set for the guidance pictures: pieces of chosen natural
// sizes, either an opaque block of one colour or a shape (a colour for every
// point of the piece in its natural pixels; transparent outside the shape).
// The pieces are written as vector records of a read-only icon database
// file, which a real icon service opens: that service draws each piece at
// whatever size a picture asks and knows its natural size, as it does with
// the artwork shipped with the data. The records are drawn by the process's
// CVG renderer; where the platform has made none (a fixture that starts
// only the platform record), the set makes one and shares it while it lives.
#pragma once
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "CVG/cvg_writer.h"
#include "Icon/IconService.h"
#include "Platform/CVG/CVGRenderer.h"

namespace guidance_test {

class SyntheticPieces {
 public:
  // Colour bytes red, green, blue, alpha packed high to low at a point of the
  // piece given in its natural pixels.
  typedef std::function<uint32(float x, float y)> Shape;
  struct Piece {
    tq7Api::TSize size;
    uint32 rgba;  // colour bytes red, green, blue, alpha packed high to low
    Shape shape;  // when set, takes the place of the one colour
    // Its vector record, made by the first Open that writes it (a piece
    // copied keeps it: sampling a shape is the slow part of an Open).
    std::shared_ptr<const std::vector<uint8>> record = nullptr;
  };
  // Cells per natural pixel, across and down, at which a shape is sampled
  // into the vector record.
  static constexpr int32 kCells = 4;

  SyntheticPieces() {
    static std::atomic<int> sets{0};
    dir = std::filesystem::temp_directory_path() /
          ("synthetic_pieces_" + std::to_string(getpid()) + "_" + std::to_string(sets++));
    if (!CCVGRenderer::GetShared()) {
      renderer.reset(new CCVGRenderer());
      if (renderer->Init())
        CCVGRenderer::SetShared(renderer.get());
      else
        renderer.reset();
    }
  }
  ~SyntheticPieces() {
    services.clear();
    if (renderer && CCVGRenderer::GetShared() == renderer.get()) CCVGRenderer::SetShared(nullptr);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  SyntheticPieces(const SyntheticPieces&) = delete;
  SyntheticPieces& operator=(const SyntheticPieces&) = delete;

  void Add(uint32 id, int32 w, int32 h, uint32 rgba = 0xFFFFFFFFu) { pieces[id] = Piece{{w, h}, rgba, nullptr}; }
  void AddShape(uint32 id, int32 w, int32 h, Shape shape) { pieces[id] = Piece{{w, h}, 0, std::move(shape)}; }

  // Writes the pieces as they are now into a new icon file and opens it with
  // a new icon service, valid for the object's lifetime (pictures bound to
  // an earlier one keep drawing its pieces); null when the file cannot be
  // written or opened.
  tq7Api::Icon::Service* Open() {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::create_directories(dir, ec);
    const std::string file = (dir / ("Icon" + std::to_string(services.size()) + ".db")).string();
    const std::u16string wide(file.begin(), file.end());
    const tq7PWString path(wide.c_str());
    dbDatabase db;
    bool ok = db.Create(path.GetString(), nullptr, 0);
    tq7Api::Icon::DB::Table table(tq7Api::Icon::DB::gReadOnlyResId);
    ok = ok && table.Create(db, u"icons", 15, true, false, 0, 0, false);
    for (auto& entry : pieces) {
      if (!ok) break;
      if (!entry.second.record) {
        std::vector<uint8> made;
        ok = VectorRecord(entry.second, made);
        if (!ok) break;
        entry.second.record = std::make_shared<const std::vector<uint8>>(std::move(made));
      }
      std::vector<uint8> cvg = *entry.second.record;
      tq7PBinMem bytes(cvg.data(), uint32(cvg.size()));
      tq7Api::Icon::DB::WriteRecord record(tq7Api::Icon::DB::kFormatCvg, bytes, uint32(cvg.size()));
      ok = table.Insert(int32(entry.first), record, uint32(cvg.size()) + tq7Api::Icon::DB::Table::kSpareDiskSpace, 0);
    }
    ok = ok && table.Flush();
    table.Close();
    ok = db.Close(true) && ok;
    std::unique_ptr<tq7Api::Icon::Service> service(new tq7Api::Icon::Service());
    if (!ok || service->GetDbLoader().OpenReadOnlyResource(path) != 0) return nullptr;
    services.push_back(std::move(service));
    return services.back().get();
  }

  // The CVG file of a piece: its natural size, then for each colour (most
  // cells first) one path of rectangles over the cells of that colour and
  // of the colours drawn after it, so that a colour lies on a solid layer
  // and no seam shows between the rectangles of one path. Only opaque and
  // fully transparent colours can be written.
  static bool VectorRecord(const Piece& piece, std::vector<uint8>& cvg) {
    const int32 w = piece.size.width, h = piece.size.height;
    cvgtest::Writer out(2);
    out.Size(w, h);
    if (!piece.shape) {
      if ((piece.rgba & 0xFF) != 0 && (piece.rgba & 0xFF) != 0xFF) return false;
      if ((piece.rgba & 0xFF) == 0xFF)
        out.Path(kPathFlags).U8(7).Nums({0, 0}).U8(9).Count(3).Nums({double(w), 0, double(w), double(h), 0, double(h)})
            .U8(19).PathEnd().U32(CvgColour(piece.rgba));
      out.Eof();
      cvg = out.File();
      return true;
    }
    const int32 cw = w * kCells, ch = h * kCells;
    // The colour of every cell, as an index into the piece's colours (-1
    // transparent).
    std::vector<uint32> colours;
    std::vector<int32> cells(size_t(cw) * size_t(ch), -1);
    for (int32 y = 0; y < ch; ++y)
      for (int32 x = 0; x < cw; ++x) {
        const uint32 c = piece.shape((float(x) + 0.5f) / kCells, (float(y) + 0.5f) / kCells);
        if ((c & 0xFF) == 0) continue;
        if ((c & 0xFF) != 0xFF) return false;
        auto at = std::find(colours.begin(), colours.end(), c);
        if (at == colours.end()) at = colours.insert(colours.end(), c);
        cells[size_t(y) * cw + x] = int32(at - colours.begin());
      }
    std::vector<size_t> counts(colours.size(), 0);
    for (int32 c : cells)
      if (c >= 0) ++counts[size_t(c)];
    std::vector<int32> order(colours.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = int32(i);
    std::stable_sort(order.begin(), order.end(), [&](int32 a, int32 b) { return counts[size_t(a)] > counts[size_t(b)]; });
    std::vector<int32> layerOf(colours.size());
    for (size_t i = 0; i < order.size(); ++i) layerOf[size_t(order[i])] = int32(i);
    const double unit = 1.0 / kCells;
    for (size_t layer = 0; layer < order.size(); ++layer) {
      out.Path(kPathFlags);
      // Runs of a row still open, by their columns, with their first row.
      std::map<std::pair<int32, int32>, int32> open;
      auto close = [&](const std::pair<int32, int32>& run, int32 from, int32 to) {
        const double x0 = run.first * unit, x1 = run.second * unit, y0 = from * unit, y1 = to * unit;
        out.U8(7).Nums({x0, y0}).U8(9).Count(3).Nums({x1, y0, x1, y1, x0, y1}).U8(19);
      };
      for (int32 y = 0; y <= ch; ++y) {
        std::map<std::pair<int32, int32>, int32> row;
        for (int32 x = 0; y < ch && x < cw;) {
          const int32 c = cells[size_t(y) * cw + x];
          if (c < 0 || size_t(layerOf[size_t(c)]) < layer) {
            ++x;
            continue;
          }
          int32 end = x + 1;
          while (end < cw) {
            const int32 next = cells[size_t(y) * cw + end];
            if (next < 0 || size_t(layerOf[size_t(next)]) < layer) break;
            ++end;
          }
          const std::pair<int32, int32> run(x, end);
          auto was = open.find(run);
          row[run] = was == open.end() ? y : was->second;
          x = end;
        }
        for (const auto& run : open)
          if (!row.count(run.first)) close(run.first, run.second, y);
        open.swap(row);
      }
      out.PathEnd().U32(CvgColour(colours[size_t(order[layer])]));
    }
    out.Eof();
    cvg = out.File();
    return true;
  }

  std::filesystem::path dir;
  std::map<uint32, Piece> pieces;

 private:
  static constexpr uint16_t kPathFlags = cvgtest::kFillColor | cvgtest::kStrokeNone | cvgtest::kAllDefaults;
  // A CVG colour: red, green, blue from high to low (bits 16-23, 8-15, 0-7).
  static uint32 CvgColour(uint32 rgba) { return rgba >> 8 & 0xFFFFFFu; }

  std::vector<std::unique_ptr<tq7Api::Icon::Service>> services;
  std::unique_ptr<CCVGRenderer> renderer;
};

// A 32-bit client bitmap (bytes blue, green, red, alpha).
class Bitmap32 : public tq7Api::IBitmap {
 public:
  Bitmap32(int32 w, int32 h, uint8 fill = 0x5A) : w(w), h(h), bytes(size_t(w) * h * 4, fill) {}
  int32 GetWidth() const override { return w; }
  int32 GetHeight() const override { return h; }
  int32 GetFormat() const override { return 2; }
  int32 GetRowLength() const override { return w * 4; }
  void* GetBits() override { return bytes.empty() ? nullptr : bytes.data(); }
  // The pixel as 0xAARRGGBB.
  uint32 At(int32 x, int32 y) const {
    const uint8* p = &bytes[(size_t(y) * w + x) * 4];
    return uint32(p[3]) << 24 | uint32(p[2]) << 16 | uint32(p[1]) << 8 | p[0];
  }
  int32 w, h;
  std::vector<uint8> bytes;
};

}  // namespace guidance_test

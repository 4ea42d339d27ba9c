// Writes 3DS chunk trees for the model tests and the fuzz seeds: a chunk is
// its id, its length (header included) and its content, little-endian.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace model_writer {

typedef std::vector<uint8_t> Bytes;

inline void Put16(Bytes& b, uint16_t v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}
inline void Put32(Bytes& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
}
inline Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}
// A chunk; length (when not -1) overrides the true length.
inline Bytes Chunk(uint16_t id, const Bytes& content, int64_t length = -1) {
  Bytes b;
  Put16(b, id);
  Put32(b, uint32_t(length >= 0 ? length : int64_t(content.size() + 6)));
  b.insert(b.end(), content.begin(), content.end());
  return b;
}
inline Bytes Name(const std::string& s) {
  Bytes b(s.begin(), s.end());
  b.push_back(0);
  return b;
}
inline Bytes Colour(uint16_t id, uint8_t r, uint8_t g, uint8_t bl) {
  return Chunk(id, Chunk(0x0011, Bytes{r, g, bl}));
}
inline Bytes TransparencyFloat(float percent) {
  Bytes v(4);
  std::memcpy(v.data(), &percent, 4);
  return Chunk(0xA050, Chunk(0x0031, v));
}
inline Bytes TransparencyInt(uint16_t percent) {
  Bytes v;
  Put16(v, percent);
  return Chunk(0xA050, Chunk(0x0030, v));
}
inline Bytes Texture(const std::string& file) { return Chunk(0xA200, Chunk(0xA300, Name(file))); }
inline Bytes Material(const std::string& name, const Bytes& rest = {}) {
  return Chunk(0xAFFF, Cat({Chunk(0xA000, Name(name)), rest}));
}
inline Bytes Floats(std::initializer_list<float> values) {
  Bytes b(values.size() * 4);
  std::memcpy(b.data(), values.begin(), b.size());
  return b;
}
// A vertex list (0x4110) of (x, y, z) triples.
inline Bytes Positions(std::initializer_list<float> xyz) {
  Bytes b;
  Put16(b, uint16_t(xyz.size() / 3));
  return Chunk(0x4110, Cat({b, Floats(xyz)}));
}
// A texture-coordinate list (0x4140) of (u, v) pairs.
inline Bytes TexCoords(std::initializer_list<float> uv) {
  Bytes b;
  Put16(b, uint16_t(uv.size() / 2));
  return Chunk(0x4140, Cat({b, Floats(uv)}));
}
// A material group (0x4130): its material name and face numbers.
inline Bytes Group(const std::string& material, std::initializer_list<uint16_t> faces) {
  Bytes b = Name(material);
  Put16(b, uint16_t(faces.size()));
  for (uint16_t f : faces) Put16(b, f);
  return Chunk(0x4130, b);
}
// A face list (0x4120) of (a, b, c) triples, followed by its groups.
inline Bytes Faces(std::initializer_list<uint16_t> abc, const Bytes& groups) {
  Bytes b;
  Put16(b, uint16_t(abc.size() / 3));
  const uint16_t* v = abc.begin();
  for (size_t i = 0; i + 2 < abc.size(); i += 3) {
    Put16(b, v[i]);
    Put16(b, v[i + 1]);
    Put16(b, v[i + 2]);
    Put16(b, 7);  // edge flags, not read
  }
  return Chunk(0x4120, Cat({b, groups}));
}
// A triangle mesh whose faces use the named materials (material groups
// with no faces) and one vertex.
inline Bytes Mesh(std::initializer_list<std::string> materials) {
  Bytes groups;
  for (auto& m : materials) groups = Cat({groups, Group(m, {})});
  return Chunk(0x4100, Cat({Positions({0, 0, 0}), Faces({}, groups)}));
}
inline Bytes Object(const std::string& name, const Bytes& children) {
  return Chunk(0x4000, Cat({Name(name), children}));
}
inline Bytes Light() { return Chunk(0x4600, Bytes(12, 0)); }
inline Bytes Model(const Bytes& editorChildren) {
  return Chunk(0x4D4D, Cat({Chunk(0x0002, Bytes{3, 0, 0, 0}), Chunk(0x3D3D, editorChildren)}));
}

// A car: two objects (the wheel with two meshes, the body with a light), then
// the materials, one of them twice.
inline Bytes Car() {
  return Model(Cat({
      Object("Body", Cat({Light(), Mesh({"Paint", "Glass", "Chrome"})})),
      Object("Wheel", Cat({Mesh({"Rubber"}), Mesh({"Paint"})})),
      Material("Paint", Cat({Colour(0xA010, 1, 2, 3), Colour(0xA020, 10, 20, 30), Colour(0xA030, 40, 50, 60),
                             TransparencyFloat(50.0f), Texture("Body/Paint.PNG")})),
      Material("Glass", TransparencyInt(40)),
      Material("Rubber"),
      Material("Paint", Colour(0xA020, 99, 99, 99)),
  }));
}

}  // namespace model_writer

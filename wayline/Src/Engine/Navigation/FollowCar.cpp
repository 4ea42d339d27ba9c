// The following car: loading the car archive, placing the model and
// choosing its lights and parts.
#include "Engine/Navigation/FollowCar.h"

#include <cmath>
#include <cstdio>

#include "Engine/Graphics/Hardware/Mesh.h"
#include "Engine/Graphics/Hardware/OpenGLRenderer.h"
#include "Platform/Files/FileBundle.h"
#include "Platform/Logger.h"
#include "Platform/StrOps.h"
#include "Platform/TQ7Time.h"

namespace {

constexpr uint32 kBlockSize = 92;
constexpr double kPi = 3.141592654;

// Row-major 4 x 4 products as the renderer's matrices are applied.
void Identity(mat4& m) { mat4::SetIdentity(m); }

// The angle is in radians. Matrices act on column vectors, with the translation in elements 3, 7
// and 11, so a positive angle turns +x towards -z.
void RotationY(mat4& m, double a) {
  Identity(m);
  const float c = float(std::cos(a)), s = float(std::sin(a));
  m.m[0] = c;
  m.m[2] = s;
  m.m[8] = -s;
  m.m[10] = c;
}

void RotationX(mat4& m, double a) {
  Identity(m);
  const float c = float(std::cos(a)), s = float(std::sin(a));
  m.m[5] = c;
  m.m[6] = -s;
  m.m[9] = s;
  m.m[10] = c;
}

int64 NowMicroseconds() {
  tq7PTime t;
  t.SetNowUTC();
  return t.GetValue();
}

}  // namespace

void CarProperties::BindFields(AbstractStructureDecoder& d) {
  // The position in this array is the field number less one, so the order is part of the file
  // format. Light offset 3 is field 9 and light offset 2 is field 10.
  double* fields[10] = {&scale,     &sizeX,     &sizeY,        &sizeZ,        &reserved1,
                        &reserved2, &reserved3, &lightOffset1, &lightOffset3, &lightOffset2};
  for (uint16 i = 0; i < 10; ++i) d.BindFixed(uint16(i + 1), fields[i]);
}

CFollowCar::CFollowCar(COpenGLRenderer* renderer) : m_pRenderer(renderer) {
  Identity(m_model);
  for (int32 i = 0; i < kParts; ++i) m_meshPart[i] = -1;
}

CFollowCar::~CFollowCar() { Unload(); }

// Resets the output first, so a null stream also leaves valid at 0. Reading in blocks lets a
// record span several reads; the decoder keeps its state between them. A decoding error clears
// valid even if the record's end was seen.
bool CFollowCar::DecodeProperties(tq7PStream* stream, CarProperties* out) {
  *out = CarProperties();
  if (!stream) return false;
  StructureDecoder<CarProperties> decoder(out);
  uint8 block[kBlockSize];
  for (;;) {
    const uint32 n = stream->Read(block, kBlockSize);
    if (n == 0) break;
    TDecodeInput in{block, block + n};
    if (decoder.Decode(in) == 1 || decoder.HasError()) break;
  }
  if (decoder.HasError()) out->valid = 0;
  return out->valid != 0;
}

void CFollowCar::SetRenderer(COpenGLRenderer* renderer) {
  if (renderer == m_pRenderer) return;
  // Has to run before the pointer changes, because the glow texture is deleted through the
  // renderer that owns it.
  Unload();
  m_pRenderer = renderer;
  if (!m_path.IsEmpty()) m_reload = true;
}

void CFollowCar::SetArchivePath(const tq7PWString& path) {
  const wchar* a = path.IsEmpty() ? u"" : path.GetString();
  const wchar* b = m_path.IsEmpty() ? u"" : m_path.GetString();
  if (TQ7StrCmp(a, b) == 0) return;
  m_path = path;
  m_reload = true;
}

void CFollowCar::Unload() {
  for (uint32 i = 0; i < m_meshes.size(); ++i) delete m_meshes[i];
  m_meshes.clear();
  for (int32 i = 0; i < kParts; ++i) m_meshPart[i] = -1;
  m_hasGlow = false;
  if (m_pRenderer && m_glowTexture != kNoTexture) m_pRenderer->GLDeleteTexture(m_glowTexture);
  m_glowTexture = kNoTexture;
}

bool CFollowCar::Load() {
  // Cleared before anything can fail, so a bad archive is tried once and not again on every
  // Update. A new path or renderer sets it again.
  m_reload = false;
  if (m_path.IsEmpty()) return false;
  if (!m_pRenderer) {
    TQ7_LOG(TQ7_LOG_ERROR, "CFollowCar::LoadFromFile() no renderer available!");
    return false;
  }
  // Failures above this point keep the present meshes; those below leave none loaded.
  Unload();
  const tq7PAString path(m_path);
  CFileBundle bundle;
  if (!bundle.Open(m_path.GetString())) {
    TQ7_LOG(TQ7_LOG_ERROR, "Load 3D model failed. Could not open %s", path.GetString());
    return false;
  }
  CFileReader* info = bundle.FindSection("cars3d.info");
  if (!info) return false;
  CarProperties props;
  DecodeProperties(info, &props);
  delete info;
  if (!props.valid) {
    TQ7_LOG(TQ7_LOG_ERROR, "Loading car model failed. Invalid car properties (%s)", path.GetString());
    return false;
  }
  // The scale is a divisor for all sizes and offsets below.
  if (std::fabs(props.scale) < 1e-6) {
    TQ7_LOG(TQ7_LOG_ERROR, "Loading car model failed. Invalid car scale (%s)", path.GetString());
    return false;
  }
  m_inverseScale = 1.0 / props.scale;
  m_heightOffset = 0.0f;
  // Half sizes are in render units, 32 to a map unit: a size of 4 with scale 2 gives 4 * 32 / 4 =
  // 32. The light offsets below stay without the factor 32, which BuildGlow applies.
  m_halfSize[0] = props.sizeX * 32.0 / (2.0 * props.scale);
  m_halfSize[1] = props.sizeY * 32.0 / (2.0 * props.scale);
  m_halfSize[2] = props.sizeZ * 32.0 / (2.0 * props.scale);
  m_lightOffset[0] = props.lightOffset1 / props.scale;
  // Negated here because BuildGlow's half turn about the x axis negates y once more.
  m_lightOffset[1] = -(props.lightOffset2 / props.scale);
  m_lightOffset[2] = props.lightOffset3 / props.scale;
  m_headingOffset = 0.0;
  m_modelRotation = -kPi / 2.0;
  // The model's up axis turned into the map's, then scaled to render units.
  mat4 rotation, scale, transform;
  RotationX(rotation, m_modelRotation);
  Identity(scale);
  const float s = float(m_inverseScale * 32.0);
  scale.m[0] = scale.m[5] = scale.m[10] = s;
  mat4::Multiply(transform, scale, rotation);

  // The inverted start values let minX > maxX show afterwards that no mesh supplied a box; the box
  // then collapses to the origin.
  float minX = 1e30f, maxX = -1e30f, minY = 1e30f, maxY = -1e30f, minZ = 1e30f, maxZ = -1e30f;
  for (int32 part = 0; part < kParts; ++part) {
    CMesh* mesh = new CMesh(m_pRenderer);
    if (!mesh) {
      TQ7_LOG(TQ7_LOG_ERROR, "Memory allocation error, at mesh %d", part);
      Unload();
      return false;
    }
    char name[32];
    std::snprintf(name, sizeof(name), "part_%d.3ds", part);
    CFileReader* section = bundle.FindSection(name);
    if (!section) {
      delete mesh;
      // Parts 9 and 10 are optional; any other missing part fails the whole load.
      if (part == 9 || part == 10) continue;
      TQ7_LOG(TQ7_LOG_ERROR, "Failed reading mesh file %d", part);
      Unload();
      return false;
    }
    mesh->SetBundlePath(m_path);
    const bool loaded = mesh->Load(section);
    delete section;
    if (!loaded) {
      delete mesh;
      TQ7_LOG(TQ7_LOG_ERROR, "Failed loading mesh %d", part);
      Unload();
      return false;
    }
    // The transform is applied to the mesh once and then set back to identity, so that it does not
    // act again when drawing. The box is read after this and so is in render units.
    mesh->GetTransform() = transform;
    mesh->ApplyTransform();
    mat4::SetIdentity(mesh->GetTransform());
    mesh->GetBoundingBox(minX, maxX, minY, maxY, minZ, maxZ);
    // Runs before push_back, while the size is still the new mesh's index. Index and part differ
    // once a part is skipped: without part 9, mesh 9 is part 10.
    m_meshPart[m_meshes.size()] = part;
    m_meshes.push_back(mesh);
  }
  if (m_meshes.empty() || minX > maxX) {
    minX = maxX = minY = maxY = minZ = maxZ = 0.0f;
  }
  // The bits of i choose the corner: 5 is maximum x, minimum y, maximum z.
  for (int32 i = 0; i < 8; ++i)
    m_box[i] = vec3((i & 1) ? maxX : minX, (i & 2) ? maxY : minY, (i & 4) ? maxZ : minZ);
  m_requestA = m_requestB = false;
  m_turn = vec2i(kNoTurn, kNoTurn);
  m_info.ptPosition = vec2d(kNoPosition, kNoPosition);
  BuildGlow();
  return true;
}

// Builds a shallow fan of 40 triangles with its tip at the light and its rim 25.6 units out and
// 25.6 along z. Vertex 1 is at angle 0, with texture position (0.5, 0); vertex 11 is at 90
// degrees, with (1, 0.5).
void CFollowCar::BuildGlow() {
  vec3 disc[kGlowVertices];
  disc[0] = vec3(0.0f, 0.0f, 0.0f);
  m_glowUV[0] = m_glowUV[1] = 0.5f;
  const double step = 2.0 * kPi / 40.0;
  for (int32 i = 1; i < kGlowVertices; ++i) {
    const double a = (i - 1) * step;
    const double sa = std::sin(a), ca = std::cos(a);
    disc[i] = vec3(float(25.6 * sa), float(25.6 * ca), 25.6f);
    m_glowUV[2 * i] = float((sa + 1.0) / 2.0);
    m_glowUV[2 * i + 1] = float((1.0 - ca) / 2.0);
  }
  for (int32 i = 0; i < kGlowVertices; ++i) {
    uint8* c = m_glowColours + 4 * i;
    c[0] = 255;
    c[1] = 228;
    c[2] = 10;
    // Opaque only at the centre, so the glow fades to nothing at the rim.
    c[3] = i == 0 ? 120 : 0;
  }
  for (int32 t = 0; t < 40; ++t) {
    m_glowIndices[3 * t] = 0;
    m_glowIndices[3 * t + 1] = uint16(1 + t);
    // The modulo closes the fan: the last triangle is 0, 40, 1.
    m_glowIndices[3 * t + 2] = uint16(1 + (t + 1) % 40);
  }
  // Each disc is moved to its light, then turned by pi about the x axis.
  mat4 turn;
  RotationX(turn, kPi);
  const float ox = float(m_lightOffset[0] * 32.0), oy = float(m_lightOffset[1] * 32.0),
              oz = float(m_lightOffset[2] * 32.0);
  for (int32 i = 0; i < kGlowVertices; ++i) {
    // The offset is added before the turn and so is turned too. The two lights mirror each other
    // in x.
    mat4::TransformPoint(m_glowA[i], turn, disc[i] + vec3(ox, oy, oz));
    mat4::TransformPoint(m_glowB[i], turn, disc[i] + vec3(-ox, oy, oz));
  }
  m_hasGlow = true;
}

void CFollowCar::Update(const TFollowCar& info, const vec2i& nextTurn, const TFollowCarTurn& turn,
                        const TFollowCarCamera& camera) {
  if (m_reload) Load();
  // Without a position or a model, the matrix, lights and part list keep their last values.
  if (info.ptPosition.x == kNoPosition || m_meshes.empty()) return;
  m_info = info;
  // Model matrix: rotated about the vertical axis, moved, then scaled.
  const double x = (info.ptPosition.x * 100000.0 - camera.origin.x) * camera.firstScale;
  const double y = info.ptPosition.y * 100000.0 - camera.origin.y;
  mat4 rotation, move, scale, moved;
  RotationY(rotation, info.dHeading + m_headingOffset);
  Identity(move);
  move.m[3] = float(x * 32.0 - camera.offsetX);
  move.m[7] = m_heightOffset * 32.0f;
  move.m[11] = float(y * 32.0 - camera.offsetZ);
  Identity(scale);
  // Applied last, so it stretches the turned model and its x translation alike.
  scale.m[0] = camera.secondScale;
  mat4::Multiply(moved, move, rotation);
  mat4::Multiply(m_model, scale, moved);

  // Runs before the lights are chosen, since the blinking below reads its requests and start time.
  UpdateIndicators(nextTurn, turn, info.dSpeed);

  m_lights &= uint8(~(kSideA | kSideB | kBrakes));
  if (m_requestA || m_requestB) {
    const int64 elapsedMs = (NowMicroseconds() - m_requestStart) / 1000;
    // Lit for 300 ms, dark for 300 ms: 0-299 is on, 300-599 off, 600 on again. A new request
    // therefore starts lit.
    if ((elapsedMs / 300) % 2 == 0) m_lights |= m_requestA ? kSideA : kSideB;
  }
  if (info.dAcceleration <= -0.3 || info.dSpeed < 0.4) m_lights |= kBrakes;

  const bool brakes = (m_lights & kBrakes) != 0;
  // Picks one body, one part per side and one brake part, which fills the four entries. Braking
  // with side A lit gives 0, 4, 6, 10; neither braking nor blinking gives 0, 1, 5, 9.
  m_partCount = 0;
  m_parts[m_partCount++] = 0;
  if (!brakes) {
    m_parts[m_partCount++] = (m_lights & kSideA) ? 3 : 1;
    m_parts[m_partCount++] = (m_lights & kSideB) ? 7 : 5;
    m_parts[m_partCount++] = 9;
  } else {
    m_parts[m_partCount++] = (m_lights & kSideA) ? 4 : 2;
    m_parts[m_partCount++] = (m_lights & kSideB) ? 8 : 6;
    m_parts[m_partCount++] = 10;
  }
}

void CFollowCar::UpdateIndicators(const vec2i& nextTurn, const TFollowCarTurn& turn, double speed) {
  const int32 k = turn.kind;
  // The unsigned difference tests 24 to 39 in one comparison, as smaller kinds wrap to large
  // values.
  const bool turning = uint32(k - 24) < 16u && k != 26 && k != 27 && k != 31 && k != 35 && k != 36 && k != 37;
  if (!turning) {
    m_requestA = m_requestB = false;
    m_turn = vec2i(kNoTurn, kNoTurn);
    return;
  }
  // A turn is remembered only once its indicator is requested. Returning here keeps the start
  // time; restarting it on each update would hold the light on without blinking.
  if (nextTurn == m_turn) return;
  const bool sideA = k == 25 || k == 29 || k == 33 || k == 38 || k == 39;
  // The reach grows with speed but is at least 20: speed 15 gives 150, speed 1 gives 20.
  const double reach = std::fmax(10.0 * speed, 20.0);
  const bool request = turn.distance <= reach && !turn.noIndicator;
  bool& mine = sideA ? m_requestA : m_requestB;
  bool& other = sideA ? m_requestB : m_requestA;
  other = false;
  mine = request;
  // While the turn is out of reach it is not remembered, so the next update tests it again.
  if (request) {
    m_requestStart = NowMicroseconds();
    m_turn = nextTurn;
  }
}

bool CFollowCar::IsPointInside(int32 x, int32 y) const {
  return !m_meshes.empty() && x >= m_screenRect.left && x < m_screenRect.right && y >= m_screenRect.top &&
         y < m_screenRect.bottom;
}

void CFollowCar::OnRenderTime(uint32 elapsedMs) {
  if (elapsedMs >= kSlowRenderMs) m_lighting = false;
}

void CFollowCar::SaveState(TFollowCarState* out) const {
  out->info = m_info;
  out->turn = m_turn;
  out->lights = m_lights;
  out->requestA = m_requestA;
  out->requestB = m_requestB;
  out->requestStart = m_requestStart;
}

// The turn and requests belong together: with both restored, the same turn goes on blinking from
// its old start. A Load afterwards resets them, so a pending reload has to come first.
void CFollowCar::RestoreState(const TFollowCarState& state) {
  m_info = state.info;
  m_turn = state.turn;
  m_lights = state.lights;
  m_requestA = state.requestA;
  m_requestB = state.requestB;
  m_requestStart = state.requestStart;
}

/*
 * Builds the globe's mesh, sets a camera above the map camera's position and draws halo and earth
 * from there. Culling comes first in a frame: through PrepareView it takes the camera, then it
 * computes the matrices, the globe's radius on screen, the halo's corners and the labels' shown
 * flags, which Render, CollectLabels, ProjectPoint and IsOnGlobe read. TransformToWorld goes the
 * other way, from a screen point to the map, and needs only the view that PrepareView leaves.
 * Textures and GPU buffers are made on the first Render that needs them, and again after
 * OnContextReset has dropped their ids.
 */
#include "Engine/MapRes/WorldMap/WorldSphere.h"

#include <algorithm>
#include <cmath>

#include "Platform/Files/FileUtils.h"
#include "Platform/Logger.h"

namespace {

const double kPi = 3.14159265358979323846;
const double kDeg = kPi / 180.0;

// Magnitudes below 1e-5 count as 0.
double Clean(double v) { return std::fabs(v) < 1e-5 ? 0.0 : v; }

// A zero vector comes back unchanged instead of being divided by zero.
vec3 Normalised(const vec3& v) {
  const float l = std::sqrt(vec3::Dot(v, v));
  return l > 0 ? v * (1.0f / l) : v;
}

// out = a * b with matrices stored column by column, so b is applied to a vector first. out must
// not be a or b, whose elements are still read while it is written.
void Multiply(const float a[16], const float b[16], float out[16]) {
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) {
      float s = 0;
      for (int k = 0; k < 4; ++k) s += a[k * 4 + r] * b[c * 4 + k];
      out[c * 4 + r] = s;
    }
}

}  // namespace

// x and y are in 1/100000 degree: x = 9000000, y = 0 is 90 degrees east and gives (1, 0, 0). Clean
// removes the tiny remainder of cos(90 degrees), so the axes come out exact.
vec3 CWorldSphere::Direction(int32 x, int32 y) {
  const double lon = x / 100000.0 * kDeg, lat = y / 100000.0 * kDeg;
  const double sp = Clean(std::sin(lat)), cp = Clean(std::cos(lat)), sl = Clean(std::sin(lon)), cl = Clean(std::cos(lon));
  return vec3(float(cp * sl), float(cp * cl), float(sp));
}

// Makes one triangle strip of n / 2 rings from the south pole up. A ring takes 2 * (n + 1)
// vertices plus 2 that join it to the next, hence 2n + 4: for n = 60 that is 30 rings of 124, or
// 3720 vertices. The count per ring is even, so the rings all start with the same winding.
bool CWorldSphere::GenerateSphere(const vec3& centre, float radius, uint32 n) {
  if (radius <= 0 || n < 4) return false;
  const uint32 rings = n / 2, perRing = 2 * n + 4;
  m_nVertices = perRing * rings;
  m_Positions.assign(size_t(m_nVertices) * 3, 0.0f);
  m_Normals.assign(size_t(m_nVertices) * 3, 0.0f);
  m_TexCoords.assign(size_t(m_nVertices) * 2, 0.0f);
  const double dTheta = 2 * kPi / n, dPhi = kPi / rings;
  size_t v = 0;
  auto put = [&](double phi, double theta, float s, float t) {
    const vec3 normal(float(std::cos(phi) * std::cos(theta)), float(std::cos(phi) * std::sin(theta)), float(std::sin(phi)));
    const vec3 p = centre + normal * radius;
    m_Normals[3 * v] = normal.x, m_Normals[3 * v + 1] = normal.y, m_Normals[3 * v + 2] = normal.z;
    m_Positions[3 * v] = p.x, m_Positions[3 * v + 1] = p.y, m_Positions[3 * v + 2] = p.z;
    m_TexCoords[2 * v] = s, m_TexCoords[2 * v + 1] = t;
    ++v;
  };
  for (uint32 i = 0; i < rings; ++i) {
    const double phi0 = i * dPhi - kPi / 2, phi1 = (i + 1) * dPhi - kPi / 2;
    size_t lastA = 0;
    for (uint32 j = 0; j <= n; ++j) {
      // The ring starts at +y, longitude 0, and runs west while s falls from 1 to 0; 90 degrees
      // east is reached at j = 45 of 60 with s = 0.25. The last column repeats the first one's
      // place but needs its own vertices, because s is 0 there and not 1.
      const double theta = j * dTheta + kPi / 2;
      const float s = 1.0f - float(j) / float(n);
      lastA = v;
      put(phi1, theta, s, 2.0f * float(i + 1) / float(n));
      put(phi0, theta, s, 2.0f * float(i) / float(n));
    }
    // The last a-vertex twice more joins the next ring's strip.
    for (int k = 0; k < 2; ++k) {
      for (int c = 0; c < 3; ++c) m_Positions[3 * v + c] = m_Positions[3 * lastA + c], m_Normals[3 * v + c] = m_Normals[3 * lastA + c];
      for (int c = 0; c < 2; ++c) m_TexCoords[2 * v + c] = m_TexCoords[2 * lastA + c];
      ++v;
    }
  }
  return v == m_nVertices;
}

// Checks only that an earth texture file exists and notes which one; Render loads it. The full
// file wins over the low-quality one when both are there.
bool CWorldSphere::Init(IScene* scene) {
  m_pScene = scene;
  if (!scene) return false;
  // With vertex buffers the mesh is built when it is uploaded.
  if (!scene->UsesVertexBuffers() && !GenerateSphere(vec3(0, 0, 0), m_fRadius, kSegments)) return false;
  tq7PWString folder;
  scene->GetResourceBase(folder);
  // An empty base path is only logged; the search goes on with the relative path "Data/Res/".
  if (folder.GetLength() == 0) TQ7_LOG(TQ7_LOG_ERROR, "Path to sphere texture is empty!");
  folder.Append(u"Data/Res/");
  tq7PWString earth = folder, low = folder;
  earth.Append(u"earth.stx");
  low.Append(u"earth_lq.stx");
  if (tq7PFiles::Exists(earth.GetString())) {
    m_bLowQuality = false;
  } else if (tq7PFiles::Exists(low.GetString())) {
    m_bLowQuality = true;
  } else {
    TQ7_LOG(TQ7_LOG_ERROR, "Opening sphere texture file failed!");
    scene->SetEngineError(kTextureError);
    return false;
  }
  return true;
}

void CWorldSphere::SetActive(bool on) {
  if (on) {
    // Activations are counted, and the labels are dropped when the count returns to 0. Switching
    // off at 0 leaves the count alone, so it can't wrap.
    ++m_nActivations;
  } else if (m_nActivations > 0 && --m_nActivations == 0) {
    m_Labels.clear();
  }
  m_bActive = on;
}

// The new labels start with no flags, so they stay hidden until the next Culling has projected
// them.
bool CWorldSphere::SetLabels(const CSquareData::TNodes& nodes) {
  m_Labels.clear();
  for (const CSquareData::TNode& n : nodes) {
    TLabel l;
    l.x = n.x;
    l.y = n.y;
    l.name = n.name;
    l.population = n.population;
    m_Labels.push_back(l);
  }
  return true;
}

// Sets the eye's distance from the globe's centre, or returns false and keeps the old one when the
// camera is below the globe altitude.
bool CWorldSphere::CameraStep() {
  if (!m_pScene || !m_pScene->HasController()) return false;
  const double T = m_pScene->GlobeAltitude(), A = m_pScene->Altitude(), Amax = m_pScene->MaxAltitude();
  if (Amax < T || A < T) return false;
  float up, down;
  m_pScene->HalfAngles(up, down);
  const double f = (up + down) / 2.0 * kDeg;
  if (std::tan(f) <= 0) return false;
  // 2 * T * tan(f) is the stretch of flat map seen at the globe altitude T, and 36000000 units are
  // the full circle, so a is half the angle that stretch covers on the globe. With T = 4500000 and
  // f = 45 degrees, the stretch is 9000000 and a is 45 degrees.
  const double a = kPi * (2 * T * std::tan(f)) / 36000000.0;
  const double R = m_fRadius;
  // The eye moves back by 0 at the globe altitude and by up to 400 at the greatest altitude. The
  // test avoids a division by zero when the two are equal.
  const double recede = Amax > T ? (A - T) / (Amax - T) * 400.0 : 0.0;
  // The first two terms put the edge of the arc a exactly on the edge of the field of view: for a
  // = f = 45 degrees and R = 50 they are 35.4 + 35.4 = 70.7.
  m_fEyeDistance = float(R * std::cos(a) + R * std::sin(a) / std::tan(f) + recede);
  return true;
}

bool CWorldSphere::PrepareView() {
  if (!CameraStep()) return false;
  m_Viewport = m_pScene->Viewport();
  const vec2i c = m_pScene->CameraPosition();
  m_ViewDir = Direction(c.x, c.y);
  m_Eye = m_ViewDir * m_fEyeDistance;
  m_Forward = m_ViewDir * -1.0f;
  const double lon = c.x / 100000.0 * kDeg;
  // East depends on the longitude alone, so it stays defined at the poles, where a cross product
  // with the north axis would vanish.
  const vec3 east(float(Clean(std::cos(lon))), float(-Clean(std::sin(lon))), 0.0f);
  const vec3 up = Normalised(vec3::Cross(m_Forward, east));
  // The camera's rotation turns east and up about the forward axis.
  const float angle = -m_pScene->RotationAngle(), ca = std::cos(angle), sa = std::sin(angle);
  m_East = east * ca + up * sa;
  m_Up = up * ca - east * sa;
  // The view matrix: translation by -eye, then the rotation whose rows are
  // east, up and backward (GL's column order in m_View).
  const vec3 e = m_East, u = m_Up, fw = m_Forward;
  // Direction's axes are left-handed (+x east, +y longitude 0, +z north), so these rows mirror as
  // well as rotate. That puts east on the right of the screen, and it also reverses the winding of
  // triangles there.
  const float view[16] = {e.x, u.x, -fw.x, 0, e.y, u.y, -fw.y, 0, e.z, u.z, -fw.z, 0,
                          -vec3::Dot(e, m_Eye), -vec3::Dot(u, m_Eye), vec3::Dot(fw, m_Eye), 1};
  std::copy(view, view + 16, m_View);
  mat4 rows;  // the same matrix, row by row
  for (int r = 0; r < 4; ++r)
    for (int col = 0; col < 4; ++col) rows.m[r * 4 + col] = m_View[col * 4 + r];
  mat3 rotation;
  mat3::FromMat4(rotation, rows);
  return mat3::Invert(rotation, m_ViewToGlobe, 1e-5f);
}

bool CWorldSphere::Culling() {
  if (!PrepareView()) return false;
  const float R = m_fRadius, D = m_fEyeDistance;
  float halfUp, halfDown;
  m_pScene->HalfAngles(halfUp, halfDown);
  const float W = float(m_Viewport.Width()), H = float(std::abs(m_Viewport.Height()));
  const float fovy = float((halfUp + halfDown) * kDeg), aspect = H > 0 ? W / H : 1.0f;
  const float nearZ = 1.0f, farZ = 1000.0f, focal = 1.0f / std::tan(fovy / 2);
  const float proj[16] = {focal / aspect, 0, 0, 0, 0, focal, 0, 0, 0, 0, (farZ + nearZ) / (nearZ - farZ), -1,
                          0, 0, 2 * farZ * nearZ / (nearZ - farZ), 0};
  std::copy(proj, proj + 16, m_Projection);
  Multiply(m_Projection, m_View, m_ViewProjection);
  m_pScene->SetMatrices(m_Projection, m_View);
  // The rim of the visible cap and the globe's radius on screen.
  m_fHorizonRadius = R / D * std::sqrt(std::max(0.0f, D * D - R * R));
  m_fHorizonDistance = R / D * R;
  float tl, tr, tu, td;
  m_pScene->HalfAngleTangents(tl, tr, tu, td);
  const float t = (tu + td) / 2;
  const float r = m_fHorizonRadius, h = m_fHorizonDistance;
  // Perspective size of that circle in pixels: with the numbers above, t = 1 and H = 800, it is
  // 43.3 / 75 * 400 = 231. It is smaller than projecting R at the centre's distance would suggest
  // only in the plane used, as the rim lies nearer to the eye.
  m_nScreenRadius = t > 0 && D > h ? int32(std::lround(r / ((D - h) * t) * H * 0.5f)) : 0;
  // The halo behind the globe, in the plane beyond its centre.
  const float s = (r - r * (0.2f * r) / (D - h)) * 1.3f, z = -h - 0.2f * r;
  const float corners[4][2] = {{s, s}, {-s, s}, {-s, -s}, {s, -s}};
  // The corners are given along the view's axes and turned into globe coordinates, so the quad
  // faces the viewer wherever the camera stands.
  for (int i = 0; i < 4; ++i) mat3::Transform(m_Atmosphere[i], m_ViewToGlobe, vec3(corners[i][0], corners[i][1], z));
  const int32 smaller = int32(std::min(W, H));
  m_bLabelsShown = m_nScreenRadius > int32(0.6 * smaller);
  // Labels with a population value below 3 wait until the globe's radius exceeds 0.9 of the map
  // view's height.
  const bool all = m_nScreenRadius > 0.9f * m_pScene->MapViewHeight();
  for (TLabel& l : m_Labels) {
    const bool shown = m_bLabelsShown && (all || l.population >= 3) && ProjectLabel(l);
    l.flags = shown ? l.flags | kShown : l.flags & ~uint32(kShown);
  }
  return true;
}

bool CWorldSphere::ProjectLabel(TLabel& l) const {
  const vec3 n = Direction(l.x, l.y);
  const float facing = vec3::Dot(n, m_ViewDir);
  // A dot product above 0.5 means less than 60 degrees from the centre of the view, whatever the
  // eye's distance. The upper bound leaves room for rounding, and the negated form also rejects
  // NaN.
  if (!(facing > 0.5f && facing <= 1.0001f)) return false;
  const float p[4] = {std::round(n.x * m_fRadius), std::round(n.y * m_fRadius), std::round(n.z * m_fRadius), 1};
  float q[4];
  for (int r = 0; r < 4; ++r) q[r] = m_ViewProjection[r] * p[0] + m_ViewProjection[4 + r] * p[1] + m_ViewProjection[8 + r] * p[2] + m_ViewProjection[12 + r];
  if (q[3] <= 0) return false;
  const float W = float(m_Viewport.Width()), H = float(std::abs(m_Viewport.Height()));
  l.sx = W * (1 + q[0] / q[3]) / 2;
  // Clip-space y points up and screen y down, hence the minus; the centre of the view lands on W /
  // 2, H / 2.
  l.sy = H * (1 - q[1] / q[3]) / 2;
  return true;
}

// Borrows a temporary label to share ProjectLabel's arithmetic. It uses the matrix of the last
// Culling; PrepareView alone doesn't renew it. On false, screen is left untouched.
bool CWorldSphere::ProjectPoint(const vec2i& map, vec2& screen) const {
  TLabel l;
  l.x = map.x;
  l.y = map.y;
  if (!ProjectLabel(l)) return false;
  screen = vec2(l.sx, l.sy);
  return true;
}

bool CWorldSphere::GenerateVBO() {
  // The first id stands for all three, which holds because a failed upload resets every id below.
  if (m_Buffers[0] != kNoBuffer) return true;
  int32 failure = 0;
  if (!GenerateSphere(vec3(0, 0, 0), m_fRadius, kSegments)) {
    failure = 1;
  } else {
    const float* arrays[3] = {m_Positions.data(), m_Normals.data(), m_TexCoords.data()};
    const uint32 bytes[3] = {m_nVertices * 12, m_nVertices * 12, m_nVertices * 8};
    for (int i = 0; i < 3 && !failure; ++i) {
      m_Buffers[i] = m_pScene->CreateVertexBuffer(arrays[i], bytes[i]);
      if (m_Buffers[i] == kNoBuffer) failure = 2 + i;
    }
  }
  if (failure) {
    m_pScene->RecordEngineError(kBufferErrorType);
    TQ7_LOG(TQ7_LOG_ERROR, "GenerateVBO failed! Error %i", failure);
    // Buffers uploaded before the failure go too: the next frame starts
    // again from the mesh instead of drawing a partial set.
    for (int32& id : m_Buffers)
      if (id != kNoBuffer) {
        m_pScene->DeleteVertexBuffer(id);
        id = kNoBuffer;
      }
  }
  // Swapping with an empty vector gives the memory back, which clear() wouldn't. m_nVertices
  // stays, since Render needs it to draw from the buffers.
  std::vector<float>().swap(m_Positions);
  std::vector<float>().swap(m_Normals);
  std::vector<float>().swap(m_TexCoords);
  return failure == 0;
}

bool CWorldSphere::Render() {
  if (!m_pScene) return false;
  const bool buffers = m_pScene->UsesVertexBuffers();
  if (!buffers && !m_nVertices) return false;
  tq7PWString folder;
  m_pScene->GetResourceBase(folder);
  folder.Append(u"Data/Res/");
  // The test covers both "not loaded" and "load failed", so a failed texture is tried again on the
  // next Render. The file is tried as JPEG first, then as PNG.
  if (m_nEarthTexture < 0) {
    tq7PWString path = folder;
    path.Append(m_bLowQuality ? u"earth_lq.stx" : u"earth.stx");
    m_nEarthTexture = m_pScene->LoadTextureFile(path, false, 24);
    if (m_nEarthTexture < 0) m_nEarthTexture = m_pScene->LoadTextureFile(path, true, 24);
    if (m_nEarthTexture < 0) return false;
  }
  if (m_nAtmosphereTexture < 0) {
    tq7PWString path = folder;
    path.Append(u"atm_128.stx");
    m_nAtmosphereTexture = m_pScene->LoadTextureFile(path, true, 32);
    if (m_nAtmosphereTexture < 0) return false;
  }
  m_pScene->SetMatrices(m_Projection, m_View);
  vec3 light = m_pScene->LightDirection();
  // SetLight wants the direction towards the light, the opposite of what the scene gives.
  light.Negate();
  // The halo first: the earth covers its middle.
  m_pScene->SetLight(false, light);
  m_pScene->BindTexture(m_nAtmosphereTexture);
  // Two triangles sharing the diagonal 1-3, in the corner order Culling used.
  static const uint16 kQuad[6] = {0, 1, 3, 1, 2, 3};
  const vec2 uv[4] = {vec2(0, 0), vec2(1, 0), vec2(1, 1), vec2(0, 1)};
  m_pScene->DrawTriangles(m_Atmosphere, uv, kQuad, 6);
  m_pScene->SetLight(true, light);
  m_pScene->BindTexture(m_nEarthTexture);
  if (buffers) {
    if (!GenerateVBO()) return false;
    m_pScene->DrawBufferStrip(m_Buffers[0], m_Buffers[1], m_Buffers[2], m_nVertices);
  } else {
    m_pScene->DrawStrip(m_Positions.data(), m_Normals.data(), m_TexCoords.data(), m_nVertices);
  }
  m_pScene->SetLight(false, light);
  return true;
}

// Relies on the flags of the last Culling. A label's index in m_Labels is the number it is handed
// over with.
void CWorldSphere::CollectLabels() {
  if (!m_pScene) return;
  if (!m_bLabelsShown) {
    m_pScene->CleanLabels();
    return;
  }
  for (uint32 i = 0; i < m_Labels.size(); ++i) {
    TLabel& l = m_Labels[i];
    if (!(l.flags & kShown) || (l.flags & kHanded)) continue;
    m_pScene->AddLabel(i, l.name, l.population);
    l.flags |= kHanded;
  }
}

// Returns true even when the ray misses the globe; callers must compare the result with
// kNoPosition.
bool CWorldSphere::TransformToWorld(const vec2i& screen, vec2i& world) const {
  world = vec2i(kNoPosition, kNoPosition);
  if (!m_pScene) return true;
  float tl, tr, tu, td;
  m_pScene->HalfAngleTangents(tl, tr, tu, td);
  const float W = float(m_Viewport.Width()), H = float(std::abs(m_Viewport.Height()));
  // The tangents may differ from side to side: x = 0 gives -tl and x = W gives tr, just as y runs
  // from tu down to -td.
  const float u = W != 0 ? (tl + tr) * float(screen.x) / W - tl : 0.0f;
  const float v = H != 0 ? tu - (tu + td) * float(screen.y) / H : 0.0f;
  // The ray's direction in view space looks down -z.
  vec3 dir;
  mat3::Transform(dir, m_ViewToGlobe, vec3(u, v, -1.0f));
  const vec3 o = m_Eye + dir, far = m_Eye + dir * 1000.0f, ray = far - o;
  const double A = vec3::Dot(ray, ray), B = vec3::Dot(ray, o), C = double(vec3::Dot(o, o)) - double(m_fRadius) * m_fRadius;
  const double disc = B * B - A * C;
  if (disc < 0 || A <= 0) return true;
  // Of the two crossings, the smaller root is the one nearer the eye, on the visible side.
  const double t = (-B - std::sqrt(disc)) / A;
  const double px = o.x + t * ray.x, py = o.y + t * ray.y, pz = o.z + t * ray.z;
  const double len = std::sqrt(px * px + py * py + pz * pz);
  // The inverse of Direction, so x comes before y in atan2: the point (50, 0, 0) gives 90 degrees,
  // or 9000000.
  world.x = int32(std::lround(std::atan2(px, py) / kDeg * 100000.0));
  // The clamp keeps rounding near the poles from giving acos a value outside its range, which
  // would yield NaN. pz / len = 0.5 is 60 degrees from the north pole, so latitude 30, or 3000000.
  const double polar = std::acos(std::max(-1.0, std::min(1.0, pz / len))) / kDeg;
  world.y = int32(std::lround((90.0 - polar) * 100000.0));
  return true;
}

bool CWorldSphere::IsOnGlobe(const vec2i& screen) const {
  const int64 cx = (int64(m_Viewport.left) + m_Viewport.right) / 2, cy = (int64(m_Viewport.top) + m_Viewport.bottom) / 2;
  const int64 dx = screen.x - cx, dy = screen.y - cy;
  // Compares squares in 64 bits, which needs no root and can't overflow for screen coordinates.
  // Before the first Culling the radius is 0 and just the centre point passes.
  return dx * dx + dy * dy <= int64(m_nScreenRadius) * m_nScreenRadius;
}

// The ids are forgotten without deletion, as they belonged to the lost context. The negative
// values make Render load the textures again and GenerateVBO rebuild the mesh, whose arrays were
// freed after the upload.
void CWorldSphere::OnContextReset() {
  m_nEarthTexture = kNoTexture;
  m_nAtmosphereTexture = kNoTexture;
  for (int32& id : m_Buffers) id = kNoBuffer;
}

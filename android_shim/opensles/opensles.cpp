// The audio output stand-in. Objects are plain C++ records behind the
// interface tables; an audio player reads its descriptor range when paused,
// probes it with libmpg123, decodes it into the recording sink when it starts
// playing, and sends its events from a thread of its own, as the handset does.
#include <mpg123.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "SLES/OpenSLES.h"
#include "SLES/OpenSLES_Android.h"
#include "SLES/OpenSLES_Testing.h"

namespace {

// The address of each record is its identity; the exported SL_IID_ constants near the end of the
// file point to these.
const SLInterfaceID_ kEngineId{"ENGINE"};
const SLInterfaceID_ kPlayId{"PLAY"};
const SLInterfaceID_ kVolumeId{"VOLUME"};
const SLInterfaceID_ kPrefetchId{"PREFETCHSTATUS"};
const SLInterfaceID_ kReverbId{"ENVIRONMENTALREVERB"};

using Clock = std::chrono::steady_clock;

// An interface handle points at vtbl; owner finds the object behind it.
template <class V>
struct Handle {
  // Has to stay the first member: callers receive the address of this field as their handle, and
  // Owner casts that address back to a Handle.
  const V* vtbl;
  void* owner;
};
template <class T, class H>
T* Owner(H handle) {
  // Reading through Handle<void> works because every Handle is the same pair of pointers. The
  // owner is stored as void*, so fetching a Player or Mix as Object relies on Object being its
  // first base, at offset zero. A null handle gives null.
  return handle ? static_cast<T*>(reinterpret_cast<const Handle<void>*>(handle)->owner) : nullptr;
}

enum Kind { kEngine, kMix, kPlayer };

// Common part of the three kinds. kind is set at creation and decides which downcast is valid; the
// virtual destructor lets ObjDestroy delete through an Object pointer.
struct Object {
  Handle<SLObjectItf_> object;
  Kind kind;
  bool realized = false;
  virtual ~Object() {}
};

struct Engine : Object {
  Handle<SLEngineItf_> engine;
};
struct Mix : Object {};

struct Player : Object {
  Handle<SLPlayItf_> play;
  Handle<SLVolumeItf_> volume;
  Handle<SLPrefetchStatusItf_> prefetch;
  // Borrowed from the caller. It must stay open until the first pause or play has read the range;
  // from then on the bytes in data are used.
  int fd = -1;
  int64_t offset = 0, length = 0;
  SLuint32 state = SL_PLAYSTATE_STOPPED;
  slPlayCallback playCallback = nullptr;
  void* playContext = nullptr;
  SLuint32 playMask = 0;
  slPrefetchCallback prefetchCallback = nullptr;
  void* prefetchContext = nullptr;
  SLuint32 prefetchMask = 0;
  SLuint32 status = SL_PREFETCHSTATUS_UNDERFLOW;
  SLpermille fill = 0;
  SLmillibel level = 0;
  // probed means that the range was read and examined, whatever the outcome; decodable, that it
  // holds MP3; started, that the sound was recorded. None of them goes back to false, so a player
  // reads its data and records its sound at most once.
  bool probed = false, decodable = false, started = false;
  std::vector<unsigned char> data;
  SLuint32 durationMs = 0;
};

struct Event {
  Player* player;
  Clock::time_point due;
  bool prefetch;  // else a play event
  SLuint32 flags;
};

// Everything below is guarded by mu; callbacks run on the event thread
// without it, and a player is not freed while its callback runs.
struct State {
  std::mutex mu;
  std::condition_variable cv;
  std::map<std::string, SLresult> failures;
  bool underflow = false, unknownDuration = false;
  double speed = 0;
  std::vector<sles_testing::PlayedSound> played;
  std::set<Player*> players;
  std::vector<Event> events;
  // The player whose event is being delivered, null between deliveries. ObjDestroy and WaitIdle
  // wait on it.
  Player* running = nullptr;
  std::thread::id eventThread;
  bool stop = false;
  std::thread thread;
  int wavCount = 0;

  ~State() {
    {
      // The flag changes under the lock so that the event thread cannot test it, miss the
      // notification and then sleep, which would leave the join below waiting forever.
      std::lock_guard<std::mutex> g(mu);
      stop = true;
    }
    cv.notify_all();
    if (thread.joinable()) thread.join();
  }
};

State& S() {
  // Built on first use. Its destructor, run at normal process exit, stops and joins the event
  // thread.
  static State s;
  return s;
}

// Delivers due events one at a time, the earliest first. While nothing is due it sleeps on cv, and
// each wake-up starts the search over, because events may have been added or removed meanwhile.
void EventLoop() {
  State& s = S();
  std::unique_lock<std::mutex> l(s.mu);
  while (!s.stop) {
    Clock::time_point next = Clock::time_point::max();
    size_t pick = s.events.size();
    // The strict comparison lets the event posted first win among equal due times. Without events
    // pick stays at size(), which the next test takes as the sign to sleep.
    for (size_t i = 0; i < s.events.size(); ++i)
      if (s.events[i].due < next) next = s.events[i].due, pick = i;
    if (pick == s.events.size()) {
      s.cv.wait(l);
      continue;
    }
    if (next > Clock::now()) {
      s.cv.wait_until(l, next);
      continue;
    }
    Event e = s.events[pick];
    s.events.erase(s.events.begin() + long(pick));
    Player* p = e.player;
    s.running = p;
    // Function and context are copied under the lock, so a registration on another thread cannot
    // pair a new function with an old context.
    slPlayCallback pc = p->playCallback;
    void* pctx = p->playContext;
    slPrefetchCallback fc = p->prefetchCallback;
    void* fctx = p->prefetchContext;
    l.unlock();
    // A callback may destroy its own player, so p must not be read after it returns. Both lines
    // test e.prefetch first, and pc and fc are local copies, so the second line does not touch p
    // after a prefetch callback.
    if (e.prefetch && fc) fc(reinterpret_cast<SLPrefetchStatusItf>(&p->prefetch), fctx, e.flags);
    if (!e.prefetch && pc) pc(reinterpret_cast<SLPlayItf>(&p->play), pctx, e.flags);
    l.lock();
    // Wakes an ObjDestroy that waits for this player, and a WaitIdle.
    s.running = nullptr;
    s.cv.notify_all();
  }
}

// Under mu.
void Post(Player* p, bool prefetch, SLuint32 flags, Clock::time_point due) {
  State& s = S();
  // The thread starts with the first event. It blocks on mu until the caller lets go, so
  // eventThread is set before a callback can run.
  if (!s.thread.joinable()) {
    s.thread = std::thread(EventLoop);
    s.eventThread = s.thread.get_id();
  }
  s.events.push_back(Event{p, due, prefetch, flags});
  s.cv.notify_all();
}

// Answers the result planned with FailCall for this name, or success when there is none. It locks
// mu itself and the mutex is not recursive, so callers must ask before they take the lock.
SLresult Failure(const std::string& call) {
  State& s = S();
  std::lock_guard<std::mutex> g(s.mu);
  auto it = s.failures.find(call);
  return it == s.failures.end() ? SL_RESULT_SUCCESS : it->second;
}

const char* KindName(Kind k) { return k == kEngine ? "Engine" : k == kMix ? "Mix" : "Player"; }

// --- MP3 data through libmpg123, read from memory ---

struct Memory {
  // Borrowed: the vector must outlive the mpg123 handle that reads from it.
  const std::vector<unsigned char>* bytes;
  size_t pos;
};
ssize_t MemRead(void* h, void* buf, size_t n) {
  Memory* m = static_cast<Memory*>(h);
  // Cannot wrap around, because pos starts at 0 and MemSeek refuses positions beyond the end. At
  // the end the result is 0, which mpg123 takes as end of data.
  size_t left = m->bytes->size() - m->pos;
  if (n > left) n = left;
  if (n) std::memcpy(buf, m->bytes->data() + m->pos, n);
  m->pos += n;
  return ssize_t(n);
}
off_t MemSeek(void* h, off_t off, int whence) {
  Memory* m = static_cast<Memory*>(h);
  // Any whence other than SEEK_SET and SEEK_CUR counts from the end: with 1000 bytes, an offset of
  // -128 leads to 872.
  off_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? off_t(m->pos) : off_t(m->bytes->size());
  off_t to = base + off;
  if (to < 0 || to > off_t(m->bytes->size())) return -1;
  m->pos = size_t(to);
  return to;
}

// Probes (and with pcm, decodes) the data; false when it is not MP3.
bool Mp3(const std::vector<unsigned char>& bytes, SLuint32* durationMs, sles_testing::PlayedSound* out) {
  static std::once_flag once;
  // Library setup runs once per process, even when players are probed on different threads.
  std::call_once(once, [] { mpg123_init(); });
  if (bytes.empty()) return false;
  int err = 0;
  mpg123_handle* mh = mpg123_new(nullptr, &err);
  if (!mh) return false;
  mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
  // Clears all output formats, then allows only signed 16-bit ones, mono and stereo, at each
  // supported rate. The decoding below depends on this when it reads the buffer as shorts.
  mpg123_format_none(mh);
  const long* rates = nullptr;
  size_t count = 0;
  mpg123_rates(&rates, &count);
  for (size_t i = 0; i < count; ++i) mpg123_format(mh, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
  Memory mem{&bytes, 0};
  bool ok = mpg123_replace_reader_handle(mh, MemRead, MemSeek, nullptr) == MPG123_OK &&
            mpg123_open_handle(mh, &mem) == MPG123_OK;
  long rate = 0;
  int channels = 0, encoding = 0;
  off_t samples = MPG123_ERR;
  if (ok) {
    // Goes through the whole stream so that the length is counted; without the scan mpg123_length
    // may only be an estimate.
    mpg123_scan(mh);
    samples = mpg123_length(mh);
    ok = mpg123_getformat(mh, &rate, &channels, &encoding) == MPG123_OK && samples > 0 && rate > 0;
  }
  // The length counts samples per channel, so stereo does not double it: 441000 samples at 44100
  // Hz give 10000 ms. A 32-bit product would overflow after about 48 seconds of sound at that
  // rate.
  if (ok && durationMs) *durationMs = SLuint32(int64_t(samples) * 1000 / rate);
  if (ok && out) {
    out->rate = rate;
    out->channels = channels;
    mpg123_seek(mh, 0, SEEK_SET);
    unsigned char buf[16384];
    size_t done = 0;
    int r;
    do {
      r = mpg123_read(mh, buf, sizeof buf, &done);
      const short* p = reinterpret_cast<const short*>(buf);
      // done is in bytes, two per sample. The insert comes before the loop test, so data delivered
      // together with the final return code is kept too.
      out->pcm.insert(out->pcm.end(), p, p + done / 2);
    } while (r == MPG123_OK || r == MPG123_NEW_FORMAT);
  }
  mpg123_close(mh);
  mpg123_delete(mh);
  return ok;
}

void Put32(FILE* f, uint32_t v) { std::fwrite(&v, 4, 1, f); }
void Put16(FILE* f, uint16_t v) { std::fwrite(&v, 2, 1, f); }

// Into $OPENSLES_WAV_DIR when it is set.
void WriteWav(const sles_testing::PlayedSound& snd, int n) {
  const char* dir = std::getenv("OPENSLES_WAV_DIR");
  if (!dir || !*dir) return;
  std::string path = std::string(dir) + "/sound_" + std::to_string(n) + ".wav";
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return;
  uint32_t bytes = uint32_t(snd.pcm.size() * 2);
  std::fwrite("RIFF", 1, 4, f);
  // 36 is everything between this field and the samples: 4 bytes for WAVE, 24 for the fmt chunk
  // with its header and 8 for the header of the data chunk.
  Put32(f, 36 + bytes);
  std::fwrite("WAVEfmt ", 1, 8, f);
  Put32(f, 16);
  Put16(f, 1);
  Put16(f, uint16_t(snd.channels));
  Put32(f, uint32_t(snd.rate));
  // Bytes per second, then bytes per frame: 44100 Hz stereo gives 176400 and 4.
  Put32(f, uint32_t(snd.rate * snd.channels * 2));
  Put16(f, uint16_t(snd.channels * 2));
  Put16(f, 16);
  std::fwrite("data", 1, 4, f);
  Put32(f, bytes);
  std::fwrite(snd.pcm.data(), 2, snd.pcm.size(), f);
  std::fclose(f);
}

// --- objects ---

SLresult ObjRealize(SLObjectItf self, SLboolean) {
  Object* o = Owner<Object>(self);
  if (!o) return SL_RESULT_PARAMETER_INVALID;
  // A planned failure returns before realized changes, so the object can still be realized after
  // Reset.
  if (SLresult r = Failure(std::string(KindName(o->kind)) + ".Realize")) return r;
  if (o->realized) return SL_RESULT_PRECONDITIONS_VIOLATED;
  o->realized = true;
  return SL_RESULT_SUCCESS;
}

SLresult ObjGetInterface(SLObjectItf self, const SLInterfaceID iid, void* out) {
  Object* o = Owner<Object>(self);
  if (!o || !iid || !out) return SL_RESULT_PARAMETER_INVALID;
  if (SLresult r = Failure(std::string(KindName(o->kind)) + ".GetInterface(" + iid->name + ")")) return r;
  if (!o->realized) return SL_RESULT_PRECONDITIONS_VIOLATED;
  // The handle will be the address of a member of the object, so it becomes invalid when the
  // object is destroyed. If it is still null after these tests, this kind does not offer the
  // interface.
  const void* handle = nullptr;
  if (o->kind == kEngine && iid == &kEngineId) handle = &static_cast<Engine*>(o)->engine;
  if (o->kind == kPlayer) {
    Player* p = static_cast<Player*>(o);
    if (iid == &kPlayId) handle = &p->play;
    if (iid == &kVolumeId) handle = &p->volume;
    if (iid == &kPrefetchId) handle = &p->prefetch;
  }
  if (!handle) return SL_RESULT_FEATURE_UNSUPPORTED;
  *static_cast<const void**>(out) = handle;
  return SL_RESULT_SUCCESS;
}

void ObjDestroy(SLObjectItf self) {
  Object* o = Owner<Object>(self);
  if (!o) return;
  if (o->kind == kPlayer) {
    Player* p = static_cast<Player*>(o);
    State& s = S();
    std::unique_lock<std::mutex> l(s.mu);
    // Drops the pending events of this player. The index advances only when nothing was erased,
    // because erasing moves the next event into place i.
    for (size_t i = 0; i < s.events.size();)
      if (s.events[i].player == p) s.events.erase(s.events.begin() + long(i));
      else ++i;
    // Waits until a running callback of this player has returned. When the call comes from within
    // a callback, this is the event thread itself and the wait would never end.
    if (std::this_thread::get_id() != s.eventThread) s.cv.wait(l, [&] { return s.running != p; });
    s.players.erase(p);
  }
  delete o;  // the descriptor belongs to the caller and stays open
}

const SLObjectItf_ kObjectTable{ObjRealize, ObjGetInterface, ObjDestroy};

// --- engine ---

bool Requested(const SLInterfaceID* ids, SLuint32 n, const SLInterfaceID want) {
  for (SLuint32 i = 0; ids && i < n; ++i)
    if (ids[i] == want) return true;
  return false;
}

SLresult CreateOutputMix(SLEngineItf self, SLObjectItf* out, SLuint32 n, const SLInterfaceID* ids,
                         const SLboolean* required) {
  if (!Owner<Engine>(self) || !out) return SL_RESULT_PARAMETER_INVALID;
  if (SLresult r = Failure("Engine.CreateOutputMix")) return r;
  // Only an interface marked as required can make creation fail; an unsupported optional one is
  // passed over.
  for (SLuint32 i = 0; i < n; ++i)
    if (required && required[i] && ids[i] != &kVolumeId && ids[i] != &kReverbId) return SL_RESULT_FEATURE_UNSUPPORTED;
  Mix* m = new Mix();
  m->object = {&kObjectTable, m};
  m->kind = kMix;
  *out = &m->object.vtbl;
  return SL_RESULT_SUCCESS;
}

// Declared ahead because kPlayTable needs its address before the definition further down.
SLresult PlaySetPlayState(SLPlayItf self, SLuint32 state);
SLresult PlayGetPlayState(SLPlayItf self, SLuint32* out) {
  Player* p = Owner<Player>(self);
  if (!p || !out) return SL_RESULT_PARAMETER_INVALID;
  if (SLresult r = Failure("Play.GetPlayState")) return r;
  std::lock_guard<std::mutex> g(S().mu);
  *out = p->state;
  return SL_RESULT_SUCCESS;
}
SLresult PlayGetDuration(SLPlayItf self, SLmillisecond* out) {
  Player* p = Owner<Player>(self);
  if (!p || !out) return SL_RESULT_PARAMETER_INVALID;
  if (SLresult r = Failure("Play.GetDuration")) return r;
  // The duration is known once the first pause or play has probed the data. Before that, and for
  // data that is not MP3, the call succeeds with SL_TIME_UNKNOWN.
  std::lock_guard<std::mutex> g(S().mu);
  *out = (!p->decodable || S().unknownDuration) ? SL_TIME_UNKNOWN : p->durationMs;
  return SL_RESULT_SUCCESS;
}
SLresult PlayRegisterCallback(SLPlayItf self, slPlayCallback cb, void* ctx) {
  Player* p = Owner<Player>(self);
  if (!p) return SL_RESULT_PARAMETER_INVALID;
  if (SLresult r = Failure("Play.RegisterCallback")) return r;
  std::lock_guard<std::mutex> g(S().mu);
  p->playCallback = cb;
  p->playContext = ctx;
  return SL_RESULT_SUCCESS;
}
SLresult PlaySetMask(SLPlayItf self, SLuint32 mask) {
  Player* p = Owner<Player>(self);
  if (!p) return SL_RESULT_PARAMETER_INVALID;
  if (SLresult r = Failure("Play.SetCallbackEventsMask")) return r;
  std::lock_guard<std::mutex> g(S().mu);
  // Consulted when the sound starts and by EndNow. If the end bit is missing at the start, no end
  // event is scheduled for that sound.
  p->playMask = mask;
  return SL_RESULT_SUCCESS;
}
const SLPlayItf_ kPlayTable{PlaySetPlayState, PlayGetPlayState, PlayGetDuration, PlayRegisterCallback, PlaySetMask};

SLresult VolumeSet(SLVolumeItf self, SLmillibel level) {
  Player* p = Owner<Player>(self);
  if (!p) return SL_RESULT_PARAMETER_INVALID;
  if (SLresult r = Failure("Volume.SetVolumeLevel")) return r;
  // Only attenuation is accepted; 0 is full level.
  if (level > 0) return SL_RESULT_PARAMETER_INVALID;
  std::lock_guard<std::mutex> g(S().mu);
  p->level = level;
  return SL_RESULT_SUCCESS;
}
SLresult VolumeGet(SLVolumeItf self, SLmillibel* out) {
  Player* p = Owner<Player>(self);
  if (!p || !out) return SL_RESULT_PARAMETER_INVALID;
  std::lock_guard<std::mutex> g(S().mu);
  *out = p->level;
  return SL_RESULT_SUCCESS;
}
const SLVolumeItf_ kVolumeTable{VolumeSet, VolumeGet};

SLresult PrefetchStatus(SLPrefetchStatusItf self, SLuint32* out) {
  Player* p = Owner<Player>(self);
  if (!p || !out) return SL_RESULT_PARAMETER_INVALID;
  std::lock_guard<std::mutex> g(S().mu);
  *out = p->status;
  return SL_RESULT_SUCCESS;
}
SLresult PrefetchFill(SLPrefetchStatusItf self, SLpermille* out) {
  Player* p = Owner<Player>(self);
  if (!p || !out) return SL_RESULT_PARAMETER_INVALID;
  std::lock_guard<std::mutex> g(S().mu);
  *out = p->fill;
  return SL_RESULT_SUCCESS;
}
SLresult PrefetchRegister(SLPrefetchStatusItf self, slPrefetchCallback cb, void* ctx) {
  Player* p = Owner<Player>(self);
  if (!p) return SL_RESULT_PARAMETER_INVALID;
  if (SLresult r = Failure("Prefetch.RegisterCallback")) return r;
  std::lock_guard<std::mutex> g(S().mu);
  p->prefetchCallback = cb;
  p->prefetchContext = ctx;
  return SL_RESULT_SUCCESS;
}
SLresult PrefetchMask(SLPrefetchStatusItf self, SLuint32 mask) {
  Player* p = Owner<Player>(self);
  if (!p) return SL_RESULT_PARAMETER_INVALID;
  if (SLresult r = Failure("Prefetch.SetCallbackEventsMask")) return r;
  std::lock_guard<std::mutex> g(S().mu);
  // Must be set before the first pause or play, because the player's one prefetch event is posted
  // there with the bits this mask allows at that time.
  p->prefetchMask = mask;
  return SL_RESULT_SUCCESS;
}
SLresult PrefetchPeriod(SLPrefetchStatusItf self, SLpermille period) {
  // The period is checked but not stored: the fill level goes from 0 to 1000 in one step.
  if (!Owner<Player>(self) || period <= 0 || period > 1000) return SL_RESULT_PARAMETER_INVALID;
  return Failure("Prefetch.SetFillUpdatePeriod");
}
const SLPrefetchStatusItf_ kPrefetchTable{PrefetchStatus, PrefetchFill, PrefetchRegister, PrefetchMask, PrefetchPeriod};

// The first pause or play reads and probes the data, and the first play also decodes and records
// it; both may post an event. Only then is the new state stored. Data that is not MP3 still
// answers success here and shows itself in the status, the fill level and the duration.
SLresult PlaySetPlayState(SLPlayItf self, SLuint32 state) {
  Player* p = Owner<Player>(self);
  if (!p || state < SL_PLAYSTATE_STOPPED || state > SL_PLAYSTATE_PLAYING) return SL_RESULT_PARAMETER_INVALID;
  if (SLresult r = Failure("Play.SetPlayState(" + std::to_string(state) + ")")) return r;
  State& s = S();
  if (state != SL_PLAYSTATE_STOPPED && !p->probed) {
    // The whole range, read once; the descriptor itself is left alone.
    std::vector<unsigned char> bytes(size_t(p->length > 0 ? p->length : 0));
    size_t got = 0;
    // pread takes its own offset, so the caller's file position does not move. It may return less
    // than asked, hence the loop; end of file or an error ends it, and the bytes read so far are
    // used.
    while (got < bytes.size()) {
      ssize_t n = pread(p->fd, bytes.data() + got, bytes.size() - got, off_t(p->offset + int64_t(got)));
      if (n <= 0) break;
      got += size_t(n);
    }
    bytes.resize(got);
    SLuint32 ms = 0;
    // Runs without mu, so probing a long file holds up neither the event thread nor other players.
    bool ok = Mp3(bytes, &ms, nullptr);
    std::lock_guard<std::mutex> g(s.mu);
    p->probed = true;
    p->decodable = ok;
    p->durationMs = ms;
    p->data.swap(bytes);
    // While underflow is on, status and fill keep their initial values and no event is posted. The
    // player still counts as probed, so switching underflow off later does not make up for them.
    if (!s.underflow) {
      p->status = ok ? SL_PREFETCHSTATUS_SUFFICIENTDATA : SL_PREFETCHSTATUS_UNDERFLOW;
      p->fill = ok ? 1000 : 0;
      // Both changes travel in one event: mask 3 gives flags 3, mask 1 gives 1, mask 0 posts
      // nothing. Undecodable data posts it too, so the callback has to query the status to tell
      // the cases apart.
      SLuint32 events = (SL_PREFETCHEVENT_STATUSCHANGE | SL_PREFETCHEVENT_FILLLEVELCHANGE) & p->prefetchMask;
      if (events) Post(p, true, events, Clock::now());
    }
  }
  if (state == SL_PLAYSTATE_PLAYING && !p->started && p->decodable) {
    sles_testing::PlayedSound snd;
    Mp3(p->data, nullptr, &snd);
    std::lock_guard<std::mutex> g(s.mu);
    p->started = true;
    snd.volume = p->level;
    WriteWav(snd, ++s.wavCount);
    s.played.push_back(std::move(snd));
    // Milliseconds times 1000 are microseconds: 1500 ms at speed 0.5 gives 750000, so the event is
    // due in 0.75 s. Speed 0 makes it due now, and a negative speed leaves the end to EndNow.
    if ((p->playMask & SL_PLAYEVENT_HEADATEND) && s.speed >= 0)
      Post(p, false, SL_PLAYEVENT_HEADATEND,
           Clock::now() + std::chrono::microseconds(int64_t(p->durationMs * 1000.0 * s.speed)));
  }
  std::lock_guard<std::mutex> g(s.mu);
  // Only the end event is withdrawn; a prefetch event already posted is still delivered.
  if (state == SL_PLAYSTATE_STOPPED) {
    for (size_t i = 0; i < s.events.size();)
      if (s.events[i].player == p && !s.events[i].prefetch) s.events.erase(s.events.begin() + long(i));
      else ++i;
  }
  p->state = state;
  return SL_RESULT_SUCCESS;
}

SLresult CreateAudioPlayer(SLEngineItf self, SLObjectItf* out, SLDataSource* src, SLDataSink* sink, SLuint32 n,
                           const SLInterfaceID* ids, const SLboolean* required) {
  if (!Owner<Engine>(self) || !out || !src || !sink || !src->pLocator || !sink->pLocator)
    return SL_RESULT_PARAMETER_INVALID;
  if (SLresult r = Failure("Engine.CreateAudioPlayer")) return r;
  const SLDataLocator_AndroidFD* fd = static_cast<const SLDataLocator_AndroidFD*>(src->pLocator);
  const SLDataFormat_MIME* fmt = static_cast<const SLDataFormat_MIME*>(src->pFormat);
  const SLDataLocator_OutputMix* mix = static_cast<const SLDataLocator_OutputMix*>(sink->pLocator);
  // The type field is tested first, because the other fields have this meaning only in a
  // descriptor locator.
  if (fd->locatorType != SL_DATALOCATOR_ANDROIDFD || fd->fd < 0 || fd->offset < 0 || fd->length < 0)
    return SL_RESULT_PARAMETER_INVALID;
  if (!fmt || fmt->formatType != SL_DATAFORMAT_MIME || fmt->containerType != SL_CONTAINERTYPE_UNSPECIFIED)
    return SL_RESULT_CONTENT_UNSUPPORTED;
  // The handle is fetched as a plain Object so that kind can be examined; an engine or a player
  // given as the sink is refused, as is a mix not yet realized.
  Object* mixObj = mix->locatorType == SL_DATALOCATOR_OUTPUTMIX ? Owner<Object>(mix->outputMix) : nullptr;
  if (!mixObj || mixObj->kind != kMix || !mixObj->realized) return SL_RESULT_PARAMETER_INVALID;
  for (SLuint32 i = 0; i < n; ++i)
    if (required && required[i] && ids[i] != &kPlayId && ids[i] != &kVolumeId && ids[i] != &kPrefetchId)
      return SL_RESULT_FEATURE_UNSUPPORTED;
  // Play has to be in the list, even if it is marked as optional there.
  if (!Requested(ids, n, &kPlayId)) return SL_RESULT_FEATURE_UNSUPPORTED;
  Player* p = new Player();
  p->object = {&kObjectTable, p};
  p->kind = kPlayer;
  p->play = {&kPlayTable, p};
  p->volume = {&kVolumeTable, p};
  p->prefetch = {&kPrefetchTable, p};
  p->fd = fd->fd;
  p->offset = fd->offset;
  p->length = fd->length;
  {
    std::lock_guard<std::mutex> g(S().mu);
    // Lets EndNow and LivePlayers find the player; ObjDestroy takes it out again.
    S().players.insert(p);
  }
  *out = &p->object.vtbl;
  return SL_RESULT_SUCCESS;
}

const SLEngineItf_ kEngineTable{CreateAudioPlayer, CreateOutputMix};

}  // namespace

extern "C" {

// The extern declarations in OpenSLES.h give these constants external linkage; without them const
// would keep them private to this file.
const SLInterfaceID SL_IID_ENGINE = &kEngineId;
const SLInterfaceID SL_IID_PLAY = &kPlayId;
const SLInterfaceID SL_IID_VOLUME = &kVolumeId;
const SLInterfaceID SL_IID_PREFETCHSTATUS = &kPrefetchId;
const SLInterfaceID SL_IID_ENVIRONMENTALREVERB = &kReverbId;

SLresult slCreateEngine(SLObjectItf* out, SLuint32 numOptions, const void* options, SLuint32 numInterfaces,
                        const SLInterfaceID*, const SLboolean*) {
  // Options are not evaluated, but a count without an array is refused. Interfaces cannot be
  // requested here; the engine interface comes from GetInterface after Realize.
  if (!out || (numOptions && !options)) return SL_RESULT_PARAMETER_INVALID;
  if (SLresult r = Failure("slCreateEngine")) return r;
  if (numInterfaces) return SL_RESULT_FEATURE_UNSUPPORTED;
  Engine* e = new Engine();
  e->object = {&kObjectTable, e};
  e->kind = kEngine;
  e->engine = {&kEngineTable, e};
  *out = &e->object.vtbl;
  return SL_RESULT_SUCCESS;
}

}  // extern "C"

namespace sles_testing {

// Existing players, their pending events and the WAV counter are left alone, so file numbers
// continue across resets.
void Reset() {
  State& s = S();
  std::lock_guard<std::mutex> g(s.mu);
  s.failures.clear();
  s.underflow = s.unknownDuration = false;
  s.speed = 0;
  s.played.clear();
}
void FailCall(const std::string& call, SLresult result) {
  std::lock_guard<std::mutex> g(S().mu);
  // A later call for the same name replaces the earlier result, so planning SL_RESULT_SUCCESS
  // cancels a single failure.
  S().failures[call] = result;
}
void StayUnderflow(bool on) {
  std::lock_guard<std::mutex> g(S().mu);
  S().underflow = on;
}
void StayUnknownDuration(bool on) {
  std::lock_guard<std::mutex> g(S().mu);
  S().unknownDuration = on;
}
void SetSpeed(double factor) {
  std::lock_guard<std::mutex> g(S().mu);
  S().speed = factor;
}
void EndNow() {
  State& s = S();
  std::lock_guard<std::mutex> g(s.mu);
  for (Player* p : s.players)
    if (p->state == SL_PLAYSTATE_PLAYING && (p->playMask & SL_PLAYEVENT_HEADATEND)) {
      // A scheduled end event is removed first; otherwise the callback would get both that one and
      // the one posted below.
      for (size_t i = 0; i < s.events.size();)
        if (s.events[i].player == p && !s.events[i].prefetch) s.events.erase(s.events.begin() + long(i));
        else ++i;
      Post(p, false, SL_PLAYEVENT_HEADATEND, Clock::now());
    }
}
void WaitIdle() {
  State& s = S();
  std::unique_lock<std::mutex> l(s.mu);
  // Events scheduled for later do not count as due. EventLoop notifies cv after each callback,
  // which makes this test run again. It must not be called from a callback, because running stays
  // set until that callback returns.
  s.cv.wait(l, [&] {
    if (s.running) return false;
    for (const Event& e : s.events)
      if (e.due <= Clock::now()) return false;
    return true;
  });
}
std::vector<PlayedSound> Played() {
  // The result is copied under the lock, so the caller can read it while other sounds are being
  // recorded.
  std::lock_guard<std::mutex> g(S().mu);
  return S().played;
}
int LivePlayers() {
  std::lock_guard<std::mutex> g(S().mu);
  return int(S().players.size());
}

}  // namespace sles_testing

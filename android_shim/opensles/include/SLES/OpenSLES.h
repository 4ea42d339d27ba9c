// Audio output interfaces of the handset, the part the engine's MP3 player
// uses: objects (realize, interfaces, destroy), the engine (output mix, audio
// player), play, volume and prefetch status. On this host they are served by
// a stand-in that decodes MP3 data into a recording sink (OpenSLES_Testing.h).
#pragma once
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef uint8_t SLuint8;
typedef int16_t SLint16;
typedef uint16_t SLuint16;
typedef int32_t SLint32;
typedef uint32_t SLuint32;
// Four bytes wide, so an array of C++ bool cannot be passed as one of the pInterfaceRequired lists
// below.
typedef SLuint32 SLboolean;
typedef SLuint32 SLresult;
// Hundredths of a decibel: -600 is -6 dB, and the 16-bit range ends at -327.68 dB.
typedef SLint16 SLmillibel;
typedef SLint16 SLpermille;
typedef SLuint32 SLmillisecond;
typedef SLuint8 SLchar;

#define SL_BOOLEAN_FALSE ((SLboolean)0)
#define SL_BOOLEAN_TRUE ((SLboolean)1)

// Zero is the one success value, so a result can be tested directly as a condition: nonzero means
// failure.
#define SL_RESULT_SUCCESS ((SLresult)0)
#define SL_RESULT_PRECONDITIONS_VIOLATED ((SLresult)1)
#define SL_RESULT_PARAMETER_INVALID ((SLresult)2)
#define SL_RESULT_MEMORY_FAILURE ((SLresult)3)
#define SL_RESULT_RESOURCE_ERROR ((SLresult)4)
#define SL_RESULT_RESOURCE_LOST ((SLresult)5)
#define SL_RESULT_IO_ERROR ((SLresult)6)
#define SL_RESULT_BUFFER_INSUFFICIENT ((SLresult)7)
#define SL_RESULT_CONTENT_CORRUPTED ((SLresult)8)
#define SL_RESULT_CONTENT_UNSUPPORTED ((SLresult)9)
#define SL_RESULT_CONTENT_NOT_FOUND ((SLresult)10)
#define SL_RESULT_PERMISSION_DENIED ((SLresult)11)
#define SL_RESULT_FEATURE_UNSUPPORTED ((SLresult)12)
#define SL_RESULT_INTERNAL_ERROR ((SLresult)13)
#define SL_RESULT_UNKNOWN_ERROR ((SLresult)14)
#define SL_RESULT_OPERATION_ABORTED ((SLresult)15)
#define SL_RESULT_CONTROL_LOST ((SLresult)16)

#define SL_MILLIBEL_MIN ((SLmillibel)(-32768))
// Also the largest value an SLmillisecond can hold, so a duration has to be compared with it
// before it is used in arithmetic.
#define SL_TIME_UNKNOWN ((SLuint32)0xFFFFFFFF)

#define SL_DATALOCATOR_OUTPUTMIX ((SLuint32)0x00000004)
#define SL_DATAFORMAT_MIME ((SLuint32)0x00000001)
#define SL_CONTAINERTYPE_UNSPECIFIED ((SLuint32)0x00000001)

// The three states are consecutive from 1, which lets opensles.cpp check a state by its range; 0
// is not a state.
#define SL_PLAYSTATE_STOPPED ((SLuint32)0x00000001)
#define SL_PLAYSTATE_PAUSED ((SLuint32)0x00000002)
#define SL_PLAYSTATE_PLAYING ((SLuint32)0x00000003)
#define SL_PLAYEVENT_HEADATEND ((SLuint32)0x00000001)

#define SL_PREFETCHSTATUS_UNDERFLOW ((SLuint32)0x00000001)
#define SL_PREFETCHSTATUS_SUFFICIENTDATA ((SLuint32)0x00000002)
// Event values are single bits. A mask of 1 | 2 = 3 selects both changes, and one callback can
// then report both in its event argument.
#define SL_PREFETCHEVENT_STATUSCHANGE ((SLuint32)0x00000001)
#define SL_PREFETCHEVENT_FILLLEVELCHANGE ((SLuint32)0x00000002)

// An interface is identified by the address of such a record. opensles.cpp compares pointers, so
// another record with the same name does not match.
struct SLInterfaceID_ {
  const char* name;
};
typedef const struct SLInterfaceID_* SLInterfaceID;

extern const SLInterfaceID SL_IID_ENGINE;
extern const SLInterfaceID SL_IID_PLAY;
extern const SLInterfaceID SL_IID_VOLUME;
extern const SLInterfaceID SL_IID_PREFETCHSTATUS;
extern const SLInterfaceID SL_IID_ENVIRONMENTALREVERB;

struct SLObjectItf_;
// A handle points to a pointer to the function table, so a call dereferences it once and passes it
// again: (*obj)->Realize(obj, SL_BOOLEAN_FALSE).
typedef const struct SLObjectItf_* const* SLObjectItf;
struct SLObjectItf_ {
  SLresult (*Realize)(SLObjectItf self, SLboolean async);
  // pInterface is the address of the caller's interface variable, for example an SLPlayItf*. It is
  // untyped, so the compiler cannot notice an iid that does not fit the variable.
  SLresult (*GetInterface)(SLObjectItf self, const SLInterfaceID iid, void* pInterface);
  void (*Destroy)(SLObjectItf self);
};

// Both pointers are untyped. The receiver recognizes a locator or a format by its first 32-bit
// field, so that field must be set.
typedef struct SLDataSource_ {
  void* pLocator;
  void* pFormat;
} SLDataSource;
typedef struct SLDataSink_ {
  void* pLocator;
  void* pFormat;
} SLDataSink;
typedef struct SLDataFormat_MIME_ {
  SLuint32 formatType;
  SLchar* mimeType;
  SLuint32 containerType;
} SLDataFormat_MIME;
typedef struct SLDataLocator_OutputMix_ {
  SLuint32 locatorType;
  SLObjectItf outputMix;
} SLDataLocator_OutputMix;

struct SLEngineItf_;
typedef const struct SLEngineItf_* const* SLEngineItf;
struct SLEngineItf_ {
  // pInterfaceIds and pInterfaceRequired run in parallel with numInterfaces entries each: entry i
  // of the second says whether creation has to fail when interface i is not supported.
  SLresult (*CreateAudioPlayer)(SLEngineItf self, SLObjectItf* pPlayer, SLDataSource* pAudioSrc,
                                SLDataSink* pAudioSnk, SLuint32 numInterfaces, const SLInterfaceID* pInterfaceIds,
                                const SLboolean* pInterfaceRequired);
  SLresult (*CreateOutputMix)(SLEngineItf self, SLObjectItf* pMix, SLuint32 numInterfaces,
                              const SLInterfaceID* pInterfaceIds, const SLboolean* pInterfaceRequired);
};

struct SLPlayItf_;
typedef const struct SLPlayItf_* const* SLPlayItf;
// pContext comes back as it was registered. opensles.cpp calls this on its event thread, so data
// shared with other threads needs its own locking.
typedef void (*slPlayCallback)(SLPlayItf caller, void* pContext, SLuint32 event);
struct SLPlayItf_ {
  SLresult (*SetPlayState)(SLPlayItf self, SLuint32 state);
  SLresult (*GetPlayState)(SLPlayItf self, SLuint32* pState);
  SLresult (*GetDuration)(SLPlayItf self, SLmillisecond* pMsec);
  SLresult (*RegisterCallback)(SLPlayItf self, slPlayCallback callback, void* pContext);
  SLresult (*SetCallbackEventsMask)(SLPlayItf self, SLuint32 eventFlags);
};

struct SLVolumeItf_;
typedef const struct SLVolumeItf_* const* SLVolumeItf;
struct SLVolumeItf_ {
  SLresult (*SetVolumeLevel)(SLVolumeItf self, SLmillibel level);
  SLresult (*GetVolumeLevel)(SLVolumeItf self, SLmillibel* pLevel);
};

struct SLPrefetchStatusItf_;
typedef const struct SLPrefetchStatusItf_* const* SLPrefetchStatusItf;
typedef void (*slPrefetchCallback)(SLPrefetchStatusItf caller, void* pContext, SLuint32 event);
struct SLPrefetchStatusItf_ {
  SLresult (*GetPrefetchStatus)(SLPrefetchStatusItf self, SLuint32* pStatus);
  SLresult (*GetFillLevel)(SLPrefetchStatusItf self, SLpermille* pLevel);
  SLresult (*RegisterCallback)(SLPrefetchStatusItf self, slPrefetchCallback callback, void* pContext);
  SLresult (*SetCallbackEventsMask)(SLPrefetchStatusItf self, SLuint32 eventFlags);
  SLresult (*SetFillUpdatePeriod)(SLPrefetchStatusItf self, SLpermille period);
};

SLresult slCreateEngine(SLObjectItf* pEngine, SLuint32 numOptions, const void* pEngineOptions,
                        SLuint32 numInterfaces, const SLInterfaceID* pInterfaceIds,
                        const SLboolean* pInterfaceRequired);

#ifdef __cplusplus
}
#endif

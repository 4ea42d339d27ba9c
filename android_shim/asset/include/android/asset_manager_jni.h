#pragma once
#include <android/asset_manager.h>
#include <jni.h>

#ifdef __cplusplus
extern "C" {
#endif

// The native manager of a Java android.content.res.AssetManager stand-in,
// taken from its String field "root". One manager per root for the life of
// the process (the caller never frees it); null when the object has no root.
AAssetManager* AAssetManager_fromJava(JNIEnv* env, jobject assetManager);

#ifdef __cplusplus
}
#endif

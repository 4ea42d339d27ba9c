// Exchange of PipelineParams with the Java class of the same name, field by
// field. The stored crop (hasStoredCrop and storedCrop*) exists only on the
// native side and is never read from or written to Java.
#ifndef PICTORN_EDITING_MOBILE_JNI_PIPELINE_PARAMS_JNI_H_
#define PICTORN_EDITING_MOBILE_JNI_PIPELINE_PARAMS_JNI_H_

#include <jni.h>

#include "editing/mobile/pipeline_params.h"

namespace orvane_editing_mobile_jni {

// Binary name of the Java mirror.
extern const char kPipelineParamsClass[];

// A default record with every Java field of `params` copied in; the stored
// crop keeps its defaults. A null object gives the defaults.
orvane_editing_mobile::PipelineParams PipelineParamsFromJava(JNIEnv* env, jobject params);

// A new Java PipelineParams (local reference) holding the record's Java
// fields; null when the class or its constructor cannot be had.
jobject PipelineParamsToJava(JNIEnv* env, const orvane_editing_mobile::PipelineParams& params);

}  // namespace orvane_editing_mobile_jni

#endif  // PICTORN_EDITING_MOBILE_JNI_PIPELINE_PARAMS_JNI_H_

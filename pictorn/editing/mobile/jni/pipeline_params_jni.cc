/*
 * Copies a PipelineParams record to and from its Java counterpart by walking one table of field
 * rows. Each row ties a Java field name and JNI type to a pointer to the native member, so both
 * directions handle the same fields in the same order. Reading begins with a default record and
 * overwrites the fields the Java class has; writing constructs a Java object and sets the fields
 * it has. Field identifiers are looked up anew on each call, so no state is kept between calls.
 */
#include "editing/mobile/jni/pipeline_params_jni.h"

#include <cstdint>

namespace orvane_editing_mobile_jni {

using orvane_editing_mobile::PipelineParams;

const char kPipelineParamsClass[] = "com/zembra/android/apps/vellumcraft/renderer/PipelineParams";

namespace {

// One Java field: its name, its JNI type and the native member it mirrors.
struct JavaField {
  const char* name;
  const char* type;  // "F", "Z" or "I"
  // One of the three member pointers is set in each row and must agree with the type letter. The
  // copy loops test f, then z, and take i for whatever remains, so a row with none set would go
  // through a null member pointer.
  float PipelineParams::*f;
  bool PipelineParams::*z;
  int32_t PipelineParams::*i;
};

// The parameter type ties the letter to the member: giving F a bool member does not compile.
constexpr JavaField F(const char* name, float PipelineParams::*m) { return {name, "F", m, nullptr, nullptr}; }
constexpr JavaField Z(const char* name, bool PipelineParams::*m) { return {name, "Z", nullptr, m, nullptr}; }
constexpr JavaField I(const char* name, int32_t PipelineParams::*m) { return {name, "I", nullptr, nullptr, m}; }

// The exchange order.
constexpr JavaField kFields[] = {
    F("lightStrength", &PipelineParams::lightStrength),
    F("colorStrength", &PipelineParams::colorStrength),
    F("popStrength", &PipelineParams::popStrength),
    F("vignetteStrength", &PipelineParams::vignetteStrength),
    F("vignetteCenterX", &PipelineParams::vignetteCenterX),
    F("vignetteCenterY", &PipelineParams::vignetteCenterY),
    Z("applyCrop", &PipelineParams::applyCrop),
    F("rotateAngle", &PipelineParams::rotateAngle),
    F("straightenAngle", &PipelineParams::straightenAngle),
    F("cropLeft", &PipelineParams::cropLeft),
    F("cropTop", &PipelineParams::cropTop),
    F("cropRight", &PipelineParams::cropRight),
    F("cropBottom", &PipelineParams::cropBottom),
    I("look", &PipelineParams::look),
    F("lookIntensity", &PipelineParams::lookIntensity),
    F("zoomScale", &PipelineParams::zoomScale),
    F("zoomCenterX", &PipelineParams::zoomCenterX),
    F("zoomCenterY", &PipelineParams::zoomCenterY),
    F("ruleOfThirdsOpacity", &PipelineParams::ruleOfThirdsOpacity),
    I("ruleOfThirdsCount", &PipelineParams::ruleOfThirdsCount),
    F("bannerOpacity", &PipelineParams::bannerOpacity),
    F("cropAngle", &PipelineParams::cropAngle),
    F("marginLeft", &PipelineParams::marginLeft),
    F("marginTop", &PipelineParams::marginTop),
    F("marginRight", &PipelineParams::marginRight),
    F("marginBottom", &PipelineParams::marginBottom),
    Z("easterEggShow", &PipelineParams::easterEggShow),
    F("easterEggX", &PipelineParams::easterEggX),
    F("easterEggY", &PipelineParams::easterEggY),
    F("easterEggAngle", &PipelineParams::easterEggAngle),
    I("easterEggFrame", &PipelineParams::easterEggFrame),
};

// The field's identifier, or null (with the lookup's exception cleared) when
// the class lacks it; such a field keeps its default.
jfieldID FieldId(JNIEnv* env, jclass cls, const JavaField& field) {
  jfieldID id = env->GetFieldID(cls, field.name, field.type);
  // A failed GetFieldID leaves a Java exception pending, and the next row's lookup may not be made
  // until it is cleared.
  if (!id) env->ExceptionClear();
  return id;
}

}  // namespace

PipelineParams PipelineParamsFromJava(JNIEnv* env, jobject params) {
  PipelineParams result;
  if (!env || !params) return result;
  jclass cls = env->GetObjectClass(params);
  if (!cls) return result;
  for (const JavaField& field : kFields) {
    jfieldID id = FieldId(env, cls, field);
    if (!id) continue;
    // For the row "look", f and z are null, so the last branch runs and GetIntField fills
    // result.look.
    if (field.f) {
      result.*field.f = env->GetFloatField(params, id);
    } else if (field.z) {
      result.*field.z = env->GetBooleanField(params, id) != JNI_FALSE;
    } else {
      result.*field.i = env->GetIntField(params, id);
    }
  }
  // Released here because a native caller that loops would otherwise pile up local references
  // until it returns to Java.
  env->DeleteLocalRef(cls);
  return result;
}

jobject PipelineParamsToJava(JNIEnv* env, const PipelineParams& params) {
  if (!env) return nullptr;
  // FindClass uses the class loader of the calling Java method; on a thread attached from native
  // code it sees just the system classes, and this application class is not found.
  jclass cls = env->FindClass(kPipelineParamsClass);
  if (!cls) {
    env->ExceptionClear();
    return nullptr;
  }
  jmethodID init = env->GetMethodID(cls, "<init>", "()V");
  // A missing constructor and a failed construction both end with a null object, so the one branch
  // below clears the exception for either.
  jobject object = init ? env->NewObject(cls, init) : nullptr;
  if (!object) {
    env->ExceptionClear();
    env->DeleteLocalRef(cls);
    return nullptr;
  }
  for (const JavaField& field : kFields) {
    jfieldID id = FieldId(env, cls, field);
    if (!id) continue;
    if (field.f) {
      env->SetFloatField(object, id, params.*field.f);
    } else if (field.z) {
      env->SetBooleanField(object, id, params.*field.z ? JNI_TRUE : JNI_FALSE);
    } else {
      env->SetIntField(object, id, params.*field.i);
    }
  }
  env->DeleteLocalRef(cls);
  return object;
}

}  // namespace orvane_editing_mobile_jni

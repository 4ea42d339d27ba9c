/*
 * Keeps the current table of GL entry points: the linked functions by default, or a caller's
 * table, held by pointer, until Install(nullptr).
 */
#include "Engine/Graphics/Hardware/GLFunctions.h"

const TGLFunctions& TGLFunctions::System() {
  static const TGLFunctions table = {
#define TQ7_GL_ENTRY(ret, name, params, args) &::name,
      TQ7_GL_FUNCTIONS(TQ7_GL_ENTRY)
#undef TQ7_GL_ENTRY
  };
  return table;
}

const TGLFunctions* TGLFunctions::s_pCurrent = &TGLFunctions::System();

void TGLFunctions::Install(const TGLFunctions* table) {
  s_pCurrent = table ? table : &System();
}

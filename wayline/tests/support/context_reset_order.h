// A GL context's observer that writes its id into a shared log when it is
// told of a context reset, so that a test sees the order of the
// notifications.
#pragma once
#include <vector>

#include "Engine/Graphics/OpenGLStatus.h"

namespace wayline_test {

class ContextResetOrder : public IOpenGLStatus {
 public:
  ContextResetOrder(std::vector<int>* log, int id) : m_log(log), m_id(id) {}
  void OnContextReset() override { m_log->push_back(m_id); }
  std::vector<int>* m_log;
  int m_id;
};

}  // namespace wayline_test

// The outside readers of the exchange documents the tests write: Python's
// ElementTree through lmx_check.py (its lines: "ERROR ..." per problem,
// then one line per landmark) and xmllint against lmx.xsd.in, a schema of
// the document as written, with the writer's namespace name put in.
#pragma once
#include <string>

#include "Engine/JSR293/Landmarks/LMX/LmxElements.h"
#include "landmark_fixture.h"

namespace landmarks_test {

inline std::string LmxCheck(const std::string& file) {
  return RunCommand("python3 " WAYLINE_LMX_CHECK " '" + std::string(kLmxNamespace) + "' '" + file + "'");
}

// xmllint's complaints (empty when the document is valid); the schema is
// made in folder.
inline std::string LmxValidate(const std::string& file, const std::string& folder) {
  const std::string schema = folder + "lmx.xsd";
  RunCommand("sed 's|@NAMESPACE@|" + std::string(kLmxNamespace) + "|g' " WAYLINE_LMX_XSD " > '" + schema + "'");
  std::string out = RunCommand("xmllint --noout --schema '" + schema + "' '" + file + "' 2>&1");
  const std::string ok = file + " validates\n";
  return out == ok ? "" : out;
}

}  // namespace landmarks_test

/*
 * Takes a path from the environment if its variable is set and not empty, else from the build's
 * macros.
 */
#include "support/Paths.h"

#include <cstdlib>

namespace golf::testing {
namespace {

std::string overridden(const char* name, const char* built) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? value : built;
}

}  // namespace

std::string binDir() { return overridden("GOLF_BIN_DIR", GOLF_BIN_DIR); }

std::string sourceDir() {
  return overridden("GOLF_SOURCE_DIR", GOLF_SOURCE_DIR);
}

std::string projectVersion() { return GOLF_VERSION; }

std::string packageDir() {
  // Follows a GOLF_SOURCE_DIR override too; the temporary default lives until the call has copied
  // it.
  return overridden("GOLF_PACKAGE_DIR",
                    (sourceDir() + "/build-package").c_str());
}

}  // namespace golf::testing

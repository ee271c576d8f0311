// Where the build put the programs and where the repository lies, for the
// test programs that run the real thing. Both are fixed when the tests are
// built; GOLF_BIN_DIR and GOLF_SOURCE_DIR in the environment override them.
#pragma once

#include <string>

namespace golf::testing {

std::string binDir();     // the build's bin directory
std::string sourceDir();  // the repository
// The version the project declares, as the launcher and the package give it.
std::string projectVersion();
// Where ./package leaves the Debian package; GOLF_PACKAGE_DIR overrides it.
std::string packageDir();

}  // namespace golf::testing

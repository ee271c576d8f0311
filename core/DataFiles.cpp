/*
 * Passes both data file names to the platform's temporary-file cleanup.
 */
#include "core/DataFiles.h"

#include "platform/Platform.h"

namespace golf {

void removeStaleTemporaries(Platform& platform) {
  platform.removeStaleTemporaries({configFileName, courseRecordFileName});
}

}  // namespace golf

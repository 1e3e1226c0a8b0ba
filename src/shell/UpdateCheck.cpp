#include "shell/UpdateCheck.h"

#include <maya/MGlobal.h>
#include <maya/MString.h>

void checkForUpdates() {
  // The status is not examined: the host reports a script error itself.
  MGlobal::executePythonCommand(
      "import marlox.marloxUpdate\n"
      "marlox.marloxUpdate.checkForUpdates()",
      false, false);
}

#pragma once
// The update check run at every load of the plug-in: asks the maker's
// endpoint for the latest published version and offers to download and
// start its installer once the installer's signature has been verified.
// The work is done by the script package's marlox.marloxUpdate module; its
// settings (endpoint, signing key, timeout) are documented there.

// Runs the check through the host's Python, display and undo off. Returns
// nothing: a failed fetch ends it quietly, any other failure is reported by
// the host in the Script Editor.
void checkForUpdates();

#pragma once
// The process-wide state that the plug-in's test fixtures start from and
// leave behind: the host session, the render thread (this thread the main
// one), the renderer stand-in, the error dialog's rate, the device list, the
// plug-in's folder caches and the machine's video controllers (none while a
// test runs, the real ones after). One place, so that a fixture cannot
// forget a piece that another test leaves set.

#include <optional>
#include <vector>

#include <mayahost/Session.h>

#include <TolvanePelorin/qel_testing.h>

#include "context/Scope.h"
#include "shell/MarloxThread.h"
#include "shell/PluginFolders.h"
#include "shell/RenderDevices.h"
#include "shell/os/VideoControllers.h"
#include "wrapper/MarloxError.h"

// At the start of a test.
inline void resetPluginTestState() {
  mayahost::Session::current().reset();
  Galvor::MarloxThread::reset();
  Galvor::MarloxThread::setMainThread();
  qeltest::reset();
  MarloxError::resetDialogState();
  resetRenderDeviceList();
  resetPluginFolderCaches();
  resetPluginSubfolderCaches();
  os::setVideoControllersForTesting(std::vector<os::VideoController>{});
}

// At the end of a test.
inline void clearPluginTestState() {
  mayahost::Session::current().reset();
  Galvor::MarloxThread::reset();
  qeltest::reset();
  resetRenderDeviceList();
  resetPluginFolderCaches();
  resetPluginSubfolderCaches();
  os::setVideoControllersForTesting(std::nullopt);
}

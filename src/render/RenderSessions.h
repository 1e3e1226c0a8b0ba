#pragma once
// The render sessions that outlive the command that started them: the one
// global IPR and the one global production render (MarloxProduction). The
// render command owns them through these pointers; destroyRenderSessions
// ends both when the plug-in unloads or the host quits. The IPR is
// MarloxIpr (MarloxIpr.h).

#include <memory>

class MarloxIpr;
class MarloxProduction;

// The global IPR and production render; empty when there is none.
std::shared_ptr<MarloxIpr>& globalIpr();
std::shared_ptr<MarloxProduction>& globalProduction();

// Deletes the IPR, then the production render, and clears both pointers.
// Their destructors end their render loops. Main thread.
void destroyRenderSessions();

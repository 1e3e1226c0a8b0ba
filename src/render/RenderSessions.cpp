/*
 * Keeps two shared pointers private to this file and hands them out by reference, so callers can
 * fill or replace them.
 */
#include "render/RenderSessions.h"

namespace {

std::shared_ptr<MarloxIpr> ipr;
std::shared_ptr<MarloxProduction> production;

}  // namespace

std::shared_ptr<MarloxIpr>& globalIpr() { return ipr; }

std::shared_ptr<MarloxProduction>& globalProduction() { return production; }

void destroyRenderSessions() {
  ipr.reset();
  production.reset();
}

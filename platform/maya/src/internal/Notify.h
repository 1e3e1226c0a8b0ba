#pragma once
// Firing the node, graph and DAG messages on the edits that cause them.
// Internal to the host library.

#include <string>

#include "internal/Host.h"

namespace mayahost {
namespace detail {

struct PlugRef;

void notifyAttributeSet(Host& h, const PlugRef& p);
void notifyConnection(Host& h, const PlugRef& src, const PlugRef& dst, bool made);
void notifyNodeAdded(Host& h, const NodePtr& node);
void notifyNodeRemoved(Host& h, const NodePtr& node);
void notifyRenamed(Host& h, const NodePtr& node, const std::string& oldName);
void notifyAttributeAddedOrRemoved(Host& h, const NodePtr& node, const AttributeData* attr, bool added);
// The node moved in the DAG: every instance below it has a new world matrix.
void notifyDagChanged(Host& h, const NodePtr& node);
// The current time changed: what animation curves drive is dirty, and the
// transforms they drive have new world matrices.
void notifyTimeChanged(Host& h);

}  // namespace detail
}  // namespace mayahost

#pragma once
// The bookkeeping of the translation under way in a scope: the outermost
// request empties the state when it returns, and each node being translated
// is marked for the cycle test while it is.

#include <string>

#include <maya/MObject.h>

#include "context/Scope.h"

namespace Galvor {

class Scope::TranslationScope {
 public:
  explicit TranslationScope(Scope::Data& data) : data_(data) { ++data_.translation.depth; }
  ~TranslationScope() {
    if (--data_.translation.depth > 0) return;
    data_.translation.values.clear();
    data_.translation.active.clear();
    data_.translation.activeIndex.clear();
  }
  TranslationScope(const TranslationScope&) = delete;
  TranslationScope& operator=(const TranslationScope&) = delete;

 private:
  Scope::Data& data_;
};

// Marks the node, under its key, as being translated for its lifetime.
class ActiveNode {
 public:
  ActiveNode(Scope::Data& data, const std::string& key, const MObject& node) : data_(data) {
    Scope::Translation& t = data_.translation;
    t.activeIndex.emplace(key, t.active.size());
    t.active.emplace_back(key, node);
  }
  ~ActiveNode() {
    Scope::Translation& t = data_.translation;
    t.activeIndex.erase(t.active.back().first);
    t.active.pop_back();
  }
  ActiveNode(const ActiveNode&) = delete;
  ActiveNode& operator=(const ActiveNode&) = delete;

 private:
  Scope::Data& data_;
};

}  // namespace Galvor

#pragma once
// Base of a plug-in locator: a DAG shape that draws itself in the viewport
// and is never rendered. Created under a transform of its own; its nodes
// have the locator type's attributes ("localPosition", "localScale").

#include <maya/M3dView.h>
#include <maya/MBoundingBox.h>
#include <maya/MPxNode.h>
#include <maya/MTypes.h>

class MDagPath;

class OPENMAYA_EXPORT MPxLocatorNode : public MPxNode {
 public:
  MPxLocatorNode();
  ~MPxLocatorNode() override;

  Type type() const override;
  // The legacy viewport's drawing; between view.beginGL() and view.endGL().
  virtual void draw(M3dView& view, const MDagPath& path, M3dView::DisplayStyle style,
                    M3dView::DisplayStatus status);
  virtual bool isBounded() const;
  virtual MBoundingBox boundingBox() const;
};

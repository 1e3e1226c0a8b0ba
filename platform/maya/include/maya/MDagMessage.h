#pragma once
// Callbacks on the DAG: world matrices of an instance changing.

#include <maya/MDagPath.h>
#include <maya/MMessage.h>

class OPENMAYA_EXPORT MDagMessage : public MMessage {
 public:
  enum MatrixModifiedFlags {
    kScaleX = 1 << 0,
    kScaleY = 1 << 1,
    kScaleZ = 1 << 2,
    kShearXY = 1 << 3,
    kShearXZ = 1 << 4,
    kShearYZ = 1 << 5,
    kRotateX = 1 << 6,
    kRotateY = 1 << 7,
    kRotateZ = 1 << 8,
    kRotateOrientX = 1 << 9,
    kRotateOrientY = 1 << 10,
    kRotateOrientZ = 1 << 11,
    kRotateOrder = 1 << 12,
    kTranslateX = 1 << 13,
    kTranslateY = 1 << 14,
    kTranslateZ = 1 << 15,
    kParentMatrix = 1 << 16,
    kScale = kScaleX | kScaleY | kScaleZ,
    kShear = kShearXY | kShearXZ | kShearYZ,
    kRotation = kRotateX | kRotateY | kRotateZ | kRotateOrder,
    kTranslation = kTranslateX | kTranslateY | kTranslateZ,
    kAll = (1 << 17) - 1
  };

  typedef void (*MWorldMatrixModifiedFunction)(MObject& transformNode, MDagMessage::MatrixModifiedFlags& modified,
                                                void* clientData);

  // Called when the world matrix of this instance changes: a transform on
  // the path changed, or the path was reparented. transformNode is the
  // transform that changed.
  static MCallbackId addWorldMatrixModifiedCallback(MDagPath& instance, MWorldMatrixModifiedFunction func,
                                                    void* clientData = nullptr, MStatus* status = nullptr);
};

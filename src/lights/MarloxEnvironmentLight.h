#pragma once
// The plain environment light, "QELEnvLight": an intensity, a colour and a
// portal connection, read by the scene translation. It draws nothing.

#include <maya/MObject.h>
#include <maya/MPxLocatorNode.h>
#include <maya/MStatus.h>
#include <maya/MString.h>
#include <maya/MTypeId.h>

class MarloxEnvironmentLight : public MPxLocatorNode {
 public:
  static constexpr unsigned int kTypeIdValue = 0x126C5D;
  static const MTypeId id;
  static const MString kTypeName;  // "QELEnvLight"

  MarloxEnvironmentLight() = default;
  ~MarloxEnvironmentLight() override;

  static void* creator();
  static MStatus initialize();

  static MObject intensity;
  static MObject display;
  static MObject portal;
  static MObject color;
};

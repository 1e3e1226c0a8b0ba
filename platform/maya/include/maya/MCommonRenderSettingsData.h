#pragma once
// The render settings every renderer shares, read from the scene's
// "defaultRenderGlobals" and "defaultResolution" nodes
// (MRenderUtil::getCommonRenderSettings), and the image file names they give.

#include <maya/MObject.h>
#include <maya/MStatus.h>
#include <maya/MString.h>
#include <maya/MTime.h>
#include <maya/MTypes.h>

class OPENMAYA_EXPORT MCommonRenderSettingsData {
 public:
  // Where getImageName puts a file: relative to the images folder, in the
  // workspace's images folder, or in its "tmp" folder for renders that are
  // only looked at.
  enum MpathType { kRelativePath = 0, kFullPathImage = 1, kFullPathTmp = 2 };
  // How a file name is made of the prefix, the frame number (#) and the
  // extension. The first two name single frames.
  enum MnamingScheme {
    kName = 0,               // name
    kNameExt = 1,            // name.ext
    kNameFrameExt = 2,       // name.#.ext
    kNameExtFrame = 3,       // name.ext.#
    kNameFrame = 4,          // name.#
    kNameFrameNoDotExt = 5,  // name#.ext
    kNameUnderFrameExt = 6,  // name_#.ext
  };

  MCommonRenderSettingsData();
  virtual ~MCommonRenderSettingsData();

  // The frames of an animation are rendered (a naming scheme with a frame).
  bool isAnimated() const;
  // The image file of one frame: the prefix (or sceneName when there is
  // none) with its tokens expanded (<Scene>, <Camera>, <RenderLayer>,
  // <Version>), the frame number padded to framePadding, and the
  // extension of fileFormat, or of the image format when that is empty.
  // With createDirectory the file's folder is made.
  MString getImageName(MpathType pathType, const MTime& frame, const MString& sceneName, const MString& cameraName,
                       const MString& fileFormat, const MObject& layer, bool createDirectory = false,
                       MStatus* status = nullptr) const;

  unsigned int width = 640;
  unsigned int height = 480;
  float pixelAspectRatio = 1.0f;
  float deviceAspectRatio = 1.333f;
  MTime frameStart;
  MTime frameEnd;
  MTime frameBy;
  bool enableDefaultLight = true;
  MString name;  // the image file prefix
  MString preMel;
  MString postMel;
  MString preRenderLayerMel;
  MString postRenderLayerMel;
  MString preRenderMel;   // before each frame
  MString postRenderMel;  // after each frame
  unsigned int imageFormat = 7;
  MString imfPluginKey;
  MString customExt;
  unsigned int framePadding = 1;
  MnamingScheme namingScheme = kNameExt;
  bool skipExistingFrames = false;
  bool renderAll = true;
};

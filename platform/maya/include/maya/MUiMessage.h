#pragma once
// Messages of the host's user interface: per model panel, when its renderer
// or render override changes, its camera changes, its 3D view is destroyed
// and after each frame drawn in it. The callbacks run on the main thread.

#include <maya/MMessage.h>
#include <maya/MObject.h>
#include <maya/MStatus.h>
#include <maya/MString.h>
#include <maya/MTypes.h>

class OPENMAYA_EXPORT MUiMessage : public MMessage {
 public:
  // (panel name, old name, new name, client data)
  typedef void (*MStringStringStringFunction)(const MString& panelName, const MString& oldName,
                                             const MString& newName, void* clientData);
  // (panel name, camera node, client data)
  typedef void (*MCameraChangedFunction)(const MString& panelName, MObject& camera, void* clientData);

  // Each fails with kInvalidParameter for a null function or a panel that
  // is not a model panel.
  static MCallbackId add3dViewDestroyMsgCallback(const MString& panelName, MMessage::MStringFunction func,
                                                 void* clientData = nullptr, MStatus* status = nullptr);
  static MCallbackId add3dViewPostRenderMsgCallback(const MString& panelName, MMessage::MStringFunction func,
                                                    void* clientData = nullptr, MStatus* status = nullptr);
  static MCallbackId add3dViewRendererChangedCallback(const MString& panelName, MStringStringStringFunction func,
                                                      void* clientData = nullptr, MStatus* status = nullptr);
  static MCallbackId add3dViewRenderOverrideChangedCallback(const MString& panelName,
                                                            MStringStringStringFunction func,
                                                            void* clientData = nullptr, MStatus* status = nullptr);
  static MCallbackId addCameraChangedCallback(const MString& panelName, MCameraChangedFunction func,
                                              void* clientData = nullptr, MStatus* status = nullptr);
};

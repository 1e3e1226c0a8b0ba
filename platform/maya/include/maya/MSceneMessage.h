/*
 * Lets a caller pick one scene-wide event and have a plain function run for it. The events are
 * values of one enum, and a single static call ties an event to a function and returns the
 * MCallbackId for that registration.
 */
#pragma once
// Callbacks on scene-wide events: new scene, open, save, exit.

#include <maya/MMessage.h>

class OPENMAYA_EXPORT MSceneMessage : public MMessage {
 public:
  // The values are written out, so a new entry in the middle shifts none of the others. kLast has
  // no value of its own and follows the highest, 35, so it is 36.
  enum Message {
    kSceneUpdate = 0,
    kBeforeNew = 1,
    kAfterNew = 2,
    kBeforeImport = 3,
    kAfterImport = 4,
    kBeforeOpen = 5,
    kAfterOpen = 6,
    kBeforeFileRead = 7,
    kAfterFileRead = 8,
    kAfterSceneReadAndRecordEdits = 9,
    kBeforeExport = 10,
    kExportStarted = 11,
    kAfterExport = 12,
    kBeforeSave = 13,
    kAfterSave = 14,
    kBeforeReference = 15,
    kAfterReference = 16,
    kBeforeRemoveReference = 17,
    kAfterRemoveReference = 18,
    kBeforeImportReference = 19,
    kAfterImportReference = 20,
    kBeforeExportReference = 21,
    kAfterExportReference = 22,
    kBeforeUnloadReference = 23,
    kAfterUnloadReference = 24,
    kBeforeSoftwareRender = 25,
    kAfterSoftwareRender = 26,
    kBeforeSoftwareFrameRender = 27,
    kAfterSoftwareFrameRender = 28,
    kSoftwareRenderInterrupted = 29,
    kMayaExiting = 30,
    kMayaInitialized = 31,
    kBeforePluginLoad = 32,
    kAfterPluginLoad = 33,
    kBeforePluginUnload = 34,
    kAfterPluginUnload = 35,
    kLast
  };

  // Static, so no MSceneMessage object is needed to register.
  static MCallbackId addCallback(Message message, MMessage::MBasicFunction func, void* clientData = nullptr,
                                 MStatus* status = nullptr);
};

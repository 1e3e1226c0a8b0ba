#pragma once
// The shadow catcher, node type "QELShadowCatcherMaterial": a surface for
// geometry that stands in for the background. It shows the shadows the
// scene casts on it (and, optionally, a colour of its own), so that a
// rendered object can be laid over a backplate.
//
// For the renderer it is an uber material of the material-support library
// with only a few keys: the background colour, weight and transparency
// (only while bgIsEnv is off; with it on the environment is seen through
// the catcher), the normal map and the displacement map. The shadow
// settings go into the shader record's shadow-catcher block, which marks
// the shapes it is attached to as catchers and feeds the render context's
// shadow compositing:
//   shadowColor   (shadowColor r, g, b, shadowTransp) when shadowColor is a
//                 constant (a driven shadowTransp gives 0); a driven colour
//                 leaves the default (0, 0, 0, 0)
//   shadowWeight  shadowWeight when it is a constant, else 1
//   backgroundIsEnvironment  bgIsEnv
//
// Attributes, in their order; every input but swatchIterations affects
// outColor, which the node never computes:
//   outColor          oc    colour          output
//   swatchIterations  swi   integer 4, 1 to 64   input
//   bgWeight          bgw   float 1, 0 to 1      input
//   bgTransparency    bgt   float 0, 0 to 1      input
//   shadowTransp      st    float 0, 0 to 1      input
//   shadowWeight      sw    float 1, 0 to 1      input
//   bgIsEnv           bgie  boolean true         input
//   useNormalMap      unm   boolean false        input
//   useDispMap        udm   boolean false        input
//   disableSwatch     ds    boolean false        input
//   bgColor           bgc   colour (0, 0, 0)     input
//   shadowColor       sc    colour (0, 0, 0)     input
//   normalMap         nm    colour (0, 0, 0)     input
//   dispMap           dm    colour (0, 0, 0)     input

#include <maya/MDataBlock.h>
#include <maya/MObject.h>
#include <maya/MPlug.h>
#include <maya/MStatus.h>

#include "context/ShadingNode.h"
#include "wrapper/Shader.h"

namespace Galvor {

class ShadowCatcherMaterial : public ShaderNode {
 public:
  static constexpr unsigned int kTypeIdValue = 0x126C5E;

  static void* creator();
  static MStatus initialize();

  // The file-loaded hook of the base (the node has nothing to repair).
  void postConstructor() override;
  // outColor (or a child): success, nothing written; any other plug:
  // kUnknownParameter.
  MStatus compute(const MPlug& plug, MDataBlock& dataBlock) override;
  // A new, uncommitted uber material marked as a shadow catcher. Throws
  // MarloxException "Unable to create qelx material" when it cannot be made.
  mxo::Shader getShader(Scope& scope) override;
  // With useDispMap on, the node that feeds dispMap (the first source);
  // else, or with none, the null object.
  MObject getDisplacementNode() override;

  static MObject outColor;
  static MObject swatchIterations;
  static MObject bgWeight;
  static MObject bgTransparency;
  static MObject shadowTransp;
  static MObject shadowWeight;
  static MObject bgIsEnv;
  static MObject useNormalMap;
  static MObject useDispMap;
  static MObject disableSwatch;
  static MObject bgColor;
  static MObject shadowColor;
  static MObject normalMap;
  static MObject dispMap;
};

}  // namespace Galvor

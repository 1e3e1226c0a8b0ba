#pragma once
// The arithmetic value node, "QELArithmetic": one of the renderer's
// arithmetic operations on two inputs, evaluated by the renderer. In the
// order they are added:
//
//   inputA     a    point (0, 0, 0)          input
//   inputB     b    point (0, 0, 0)          input
//   operation  fn   enum, default "Add"      setting
//   out        o    point                    output
//
// The fields of "operation" carry the renderer's operation codes as their
// values, which go to the renderer unchanged: "Add" 0, "Subtract" 1,
// "Multiply" 2, "Divide" 3, "Absolute" 25, "Magnitude" 13, "Pow" 15,
// "Mix" 20, "Dot Product" 11, "Cross Product" 12, "Sin" 4, "Cos" 5, "Tan" 6,
// "ArcSin" 17, "ArcCos" 16, "ArcTan" 18, "Select X" 7, "Select Y" 8,
// "Select Z" 9, "Combine" 10, "Brightness" 19.
//
// The node never computes "out" inside the host; it exists to be translated.

#include <maya/MObject.h>
#include <maya/MStatus.h>

#include "context/ShadingNode.h"

namespace Galvor {

class Arithmetic : public ValueNode {
 public:
  static constexpr unsigned int kTypeIdValue = 0x126C4A;

  static void* creator();
  static MStatus initialize();

  // A new ARITHMETIC node of the operation on the two inputs (what feeds
  // them, else their own values). Constants are not folded here: the
  // operation is the user's choice and the node is always made.
  mxo::Value getValue(Scope& scope) override;

  static MObject inputA;
  static MObject inputB;
  static MObject operation;
  static MObject out;
};

}  // namespace Galvor

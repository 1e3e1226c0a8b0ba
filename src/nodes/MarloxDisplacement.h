#pragma once
// The displacement node type, "QELDisplacement" (class Galvor::Displacement,
// declared with its settings reader in context/Displacement.h, where the
// mesh translation and the materials meet it). Its set-up is defined here
// with the plug-in's other shading nodes. In the order they are added:
//
//   map           m    colour (0.644, 0.644, 0.644)                   input
//   minHeight     miH  float 0, at least 0, slider to 1000, at most 9999999   input
//   maxHeight     maH  float 0, at least 0, slider to 1000, at most 9999999   input
//   subdivision   sub  integer 0, at least 0, slider to 10            input
//   creaseWeight  cw   float 6, at least 0, slider to 1000, at most 9999999   input
//   boundary      b    enum "Edge" 1, "Edge And Corner" 0 (default)   setting
//   outColor      oc   colour                                         output
//
// Every input and the setting affect outColor, which the node never
// computes. Only a connected map displaces: its own colour is never used.

#include "context/Displacement.h"

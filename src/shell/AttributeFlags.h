#pragma once
// The flag sets that every attribute of the plug-in's node types receives,
// applied to the function set of a freshly created attribute.
//
//                                     keyable storable readable writable connectable
//   makeInputAttribute                  yes     yes      no       yes     (as created)
//   makeNonConnectableInputAttribute    no      yes      no       yes      no
//   makeOutputAttribute                 no      no       yes      no      (as created)
//
// A flag that cannot be set is reported in the host's way and the next one
// is still set.

class MFnAttribute;

void makeInputAttribute(MFnAttribute& attribute);
void makeNonConnectableInputAttribute(MFnAttribute& attribute);
void makeOutputAttribute(MFnAttribute& attribute);

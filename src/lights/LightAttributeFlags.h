#pragma once
// The flag set of the light locators' attributes: keyable, storable,
// readable and writable, set in that order. A flag that cannot be set is
// reported in the host's way and the next one is still set.

class MFnAttribute;

void setLightAttributeFlags(MFnAttribute& attribute);

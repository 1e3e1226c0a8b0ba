#pragma once
// The kind table behind MObject::apiType and hasFn: every MFn kind the host
// stand-in knows, the kind it derives from and its name ("kMesh"). Internal
// to the host library.

#include <string>
#include <vector>

#include <maya/MFn.h>

namespace mayahost {
namespace detail {

// Whether an object of kind `actual` answers hasFn(`query`): `query` is
// `actual` or one of the kinds it derives from.
bool fnIsA(MFn::Type actual, MFn::Type query);
// The kind's name as the host prints it ("kMesh"), "kUnknownType" for a
// number the table does not have.
const char* fnName(MFn::Type type);
// The kind followed by every kind it derives from, up to kBase; empty for
// kInvalid and for numbers the table does not have.
std::vector<MFn::Type> kindChain(MFn::Type type);
// Every kind of the table, in table order.
std::vector<MFn::Type> allKinds();
// The kind of a host node type by its type name ("blinn" is kBlinn,
// "animCurveTL" kAnimCurveTimeToDistance); kInvalid for a type name the
// table does not have.
MFn::Type kindOfNodeType(const std::string& typeName);

}  // namespace detail
}  // namespace mayahost

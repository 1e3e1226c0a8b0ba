// A small plug-in module for the Python tests: one MPxCommand with a syntax,
// called from maya.cmds like any plug-in command.
//   pyPluginEcho [-name string] [-position double double double] [-verbose]
//                [-tag string (multi-use)] [-fail] words...
// Its result is a description of what it received.

#include <cstdio>
#include <string>

#include <maya/MArgDatabase.h>
#include <maya/MArgList.h>
#include <maya/MFnPlugin.h>
#include <maya/MObject.h>
#include <maya/MPxCommand.h>
#include <maya/MString.h>
#include <maya/MStringArray.h>
#include <maya/MSyntax.h>

namespace {

// Registers one command that turns its parsed arguments into a single string, so a script can
// compare what it passed with what arrived. Loading the plug-in hands Maya the creator and the
// syntax function; a call then runs doIt, which parses with that same syntax and appends a
// semicolon-ended piece for each thing found. The pieces come in a fixed order whatever the order
// of the flags: name, position, verbose, tags, objects. Nothing is kept between calls.
class PyPluginEcho : public MPxCommand {
 public:
  static void* creator() { return new PyPluginEcho; }
  static MSyntax newSyntax() {
    MSyntax s;
    s.addFlag("-n", "-name", MSyntax::kString);
    s.addFlag("-p", "-position", MSyntax::kDouble, MSyntax::kDouble, MSyntax::kDouble);
    s.addFlag("-v", "-verbose");
    s.addFlag("-t", "-tag", MSyntax::kString);
    s.makeFlagMultiUse("-tag");
    s.addFlag("-f", "-fail");
    // Words that belong to no flag are taken as plain strings, so they need not name anything in
    // the scene.
    s.setObjectType(MSyntax::kStringObjects);
    return s;
  }

  MStatus doIt(const MArgList& args) override {
    MStatus status;
    MArgDatabase db(newSyntax(), args, &status);
    if (!status) return status;
    // Tested before anything is gathered, so -fail wins over the other flags and no result is set.
    if (db.isFlagSet("-fail")) {
      displayError("pyPluginEcho: failing as asked");
      return MS::kFailure;
    }
    std::string out;
    if (db.isFlagSet("-name")) out += "name=" + db.flagArgumentString("-name", 0).str() + ";";
    if (db.isFlagSet("-position")) {
      out += "position=";
      for (unsigned int i = 0; i < 3; ++i) {
        char number[32];
        // The comma follows the last number too: 1 2.5 3 gives "position=1,2.5,3,;". With %g's six
        // significant digits the text fits the buffer.
        std::snprintf(number, sizeof number, "%g,", db.flagArgumentDouble("-position", i));
        out += number;
      }
      out += ";";
    }
    if (db.isFlagSet("-verbose")) out += "verbose;";
    // A multi-use flag is read one use at a time, each with its own argument list whose first
    // entry is the tag.
    for (unsigned int i = 0; i < db.numberOfFlagUses("-tag"); ++i) {
      MArgList use;
      db.getFlagArgumentList("-tag", i, use);
      out += "tag=" + use.asString(0).str() + ";";
    }
    MStringArray objects;
    db.getObjects(objects);
    for (unsigned int i = 0; i < objects.length(); ++i) out += "object=" + objects[i].str() + ";";
    setResult(MString(out));
    return MS::kSuccess;
  }
};

}  // namespace

extern "C" {
__attribute__((visibility("default"))) const char* MApiVersion = "201700";
}

PLUGIN_EXPORT MStatus initializePlugin(MObject obj) {
  MFnPlugin plugin(obj, "Tests", "1.0", "Any");
  return plugin.registerCommand("pyPluginEcho", PyPluginEcho::creator, PyPluginEcho::newSyntax);
}

PLUGIN_EXPORT MStatus uninitializePlugin(MObject obj) {
  MFnPlugin plugin(obj);
  // The name must match the one given to registerCommand.
  return plugin.deregisterCommand("pyPluginEcho");
}

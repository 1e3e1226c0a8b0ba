// MPxCommand, and running registered commands from the command table.
#include <maya/MPxCommand.h>

#include <maya/MArgParser.h>
#include <maya/MGlobal.h>
#include <maya/MSyntax.h>

#include "internal/Host.h"
#include "internal/Plugins.h"

using namespace mayahost::detail;

MPxCommand::MPxCommand() = default;
MPxCommand::~MPxCommand() = default;

// The base versions succeed and do nothing, so a command that overrides none of them runs with an
// empty result.
MStatus MPxCommand::doIt(const MArgList&) { return MS::kSuccess; }
MStatus MPxCommand::undoIt() { return MS::kSuccess; }
MStatus MPxCommand::redoIt() { return MS::kSuccess; }
bool MPxCommand::isUndoable() const { return undoable_; }
// makePluginCommand does not ask this; it parses arguments only when the command's record has a
// syntax function.
bool MPxCommand::hasSyntax() const { return true; }

MStatus MPxCommand::setUndoable(bool state) {
  undoable_ = state;
  return MS::kSuccess;
}

MStatus MPxCommand::setCommandString(const MString& s) {
  commandString_ = s;
  return MS::kSuccess;
}

void MPxCommand::displayInfo(const MString& text) { MGlobal::displayInfo(text); }
void MPxCommand::displayWarning(const MString& text, bool) { MGlobal::displayWarning(text); }
void MPxCommand::displayError(const MString& text, bool) { MGlobal::displayError(text); }

namespace {

// There is one result slot for the whole session, not one per command object. makePluginCommand
// clears it before doIt and puts the caller's value back afterwards, which keeps nested commands
// apart.
mel::Value& result() { return host().commandResult; }

// Grows the result into an array and widens its type when the new value does not fit.
void appendValue(const mel::Value& v) {
  mel::Value& r = result();
  if (r.isVoid()) {
    // A first appended value already makes an array.
    switch (v.type()) {
      case mel::Type::Int: r = mel::Value::fromIntArray({v.asInt()}); break;
      case mel::Type::Float: r = mel::Value::fromFloatArray({v.asFloat()}); break;
      default: r = mel::Value::fromStringArray({v.asString()}); break;
    }
    return;
  }
  switch (r.type()) {
    case mel::Type::Int:
    case mel::Type::IntArray:
      // Only an int keeps an int result as ints. Appending 2.5 to {1} leaves this switch and turns
      // the whole result into strings.
      if (v.type() == mel::Type::Int) {
        auto a = r.asIntArray();
        a.push_back(v.asInt());
        r = mel::Value::fromIntArray(a);
        return;
      }
      break;
    case mel::Type::Float:
    case mel::Type::FloatArray:
      // Any number fits a float result: appending the int 2 to 1.5 gives the floats {1.5, 2}.
      if (v.isNumeric()) {
        auto a = r.asFloatArray();
        a.push_back(v.asFloat());
        r = mel::Value::fromFloatArray(a);
        return;
      }
      break;
    default: break;
  }
  // The fallback for mixed types: the values already there are converted to strings along with the
  // new one.
  auto a = r.asStringArray();
  a.push_back(v.asString());
  r = mel::Value::fromStringArray(a);
}

}  // namespace

void MPxCommand::clearResult() { result() = mel::Value(); }
void MPxCommand::setResult(bool v) { result() = mel::Value::fromInt(v ? 1 : 0); }
void MPxCommand::setResult(int v) { result() = mel::Value::fromInt(v); }
void MPxCommand::setResult(unsigned int v) { result() = mel::Value::fromInt(static_cast<int>(v)); }
void MPxCommand::setResult(float v) { result() = mel::Value::fromFloat(v); }
void MPxCommand::setResult(double v) { result() = mel::Value::fromFloat(v); }
void MPxCommand::setResult(const MString& v) { result() = mel::Value::fromString(v.str()); }
// A null pointer becomes an empty string, since building a std::string from null is undefined.
void MPxCommand::setResult(const char* v) { result() = mel::Value::fromString(v ? v : ""); }

void MPxCommand::setResult(const MStringArray& v) {
  std::vector<std::string> a;
  for (const auto& s : v) a.push_back(s.str());
  result() = mel::Value::fromStringArray(a);
}

void MPxCommand::setResult(const MIntArray& v) { result() = mel::Value::fromIntArray(v.vec()); }
void MPxCommand::setResult(const MDoubleArray& v) { result() = mel::Value::fromFloatArray(v.vec()); }
void MPxCommand::appendToResult(int v) { appendValue(mel::Value::fromInt(v)); }
void MPxCommand::appendToResult(double v) { appendValue(mel::Value::fromFloat(v)); }
void MPxCommand::appendToResult(const MString& v) { appendValue(mel::Value::fromString(v.str())); }
void MPxCommand::appendToResult(const char* v) { appendValue(mel::Value::fromString(v ? v : "")); }

void MPxCommand::appendToResult(const MStringArray& v) {
  // An empty array appends nothing, so a void result stays void instead of becoming an empty
  // array.
  for (const auto& s : v) appendToResult(s);
}

bool MPxCommand::isCurrentResultArray() { return result().isArray(); }

MPxCommand::MResultType MPxCommand::currentResultType() {
  // Scalars and arrays of one type give the same answer; isCurrentResultArray() tells them apart.
  switch (result().type()) {
    case mel::Type::Int:
    case mel::Type::IntArray: return kLong;
    case mel::Type::Float:
    case mel::Type::FloatArray: return kDouble;
    case mel::Type::Void: return kNoArg;
    default: return kString;
  }
}

MStatus MPxCommand::getCurrentResult(int& v) {
  if (result().isVoid()) return MS::kFailure;
  // An array gives its first element, and an empty one gives 0 with success. A void result fails
  // above and leaves v untouched.
  v = result().isArray() ? (result().size() ? result().asIntArray()[0] : 0) : result().asInt();
  return MS::kSuccess;
}

MStatus MPxCommand::getCurrentResult(double& v) {
  if (result().isVoid()) return MS::kFailure;
  v = result().isArray() ? (result().size() ? result().asFloatArray()[0] : 0) : result().asFloat();
  return MS::kSuccess;
}

MStatus MPxCommand::getCurrentResult(MString& v) {
  if (result().isVoid()) return MS::kFailure;
  // An array is joined into its display text, unlike the numeric versions, which take the first
  // element.
  v = MString(result().isArray() ? result().toDisplayString() : result().asString());
  return MS::kSuccess;
}

MStatus MPxCommand::getCurrentResult(MStringArray& v) {
  v.clear();
  if (result().isVoid()) return MS::kFailure;
  for (const auto& s : result().asStringArray()) v.append(MString(s));
  return MS::kSuccess;
}

// The value is returned even on failure, and is then the empty string; the int and double versions
// return 0.
MString MPxCommand::currentStringResult(MStatus* status) {
  MString v;
  MStatus s = getCurrentResult(v);
  if (status) *status = s;
  return v;
}

int MPxCommand::currentIntResult(MStatus* status) {
  int v = 0;
  MStatus s = getCurrentResult(v);
  if (status) *status = s;
  return v;
}

double MPxCommand::currentDoubleResult(MStatus* status) {
  double v = 0;
  MStatus s = getCurrentResult(v);
  if (status) *status = s;
  return v;
}

// ---- The command table ----------------------------------------------------------------

namespace mayahost {
namespace detail {

MArgList argListOf(const mel::CommandCall& call) {
  MArgList args;
  for (const auto& a : call.args) {
    if (a.isFlag) {
      // The dash is added back because the argument list marks flags by it, while flagName() gives
      // the bare name.
      args.addFlag(MString("-" + a.flagName()));
      continue;
    }
    const mel::Value& v = a.value;
    switch (v.type()) {
      case mel::Type::Int: args.addArg(v.asInt()); break;
      case mel::Type::Float: args.addArg(v.asFloat()); break;
      case mel::Type::Vector: {
        mel::Vec3 p = v.asVector();
        // A vector is spread into three separate numbers and a matrix into its entries row by row,
        // whereas an array stays a single argument made of strings.
        args.addArg(p.x).addArg(p.y).addArg(p.z);
        break;
      }
      case mel::Type::Matrix:
        for (const auto& row : v.matrixRows())
          for (double d : row) args.addArg(d);
        break;
      case mel::Type::IntArray:
      case mel::Type::FloatArray:
      case mel::Type::StringArray:
      case mel::Type::VectorArray: {
        MStringArray elems;
        for (const auto& s : v.asStringArray()) elems.append(MString(s));
        args.addArray(elems);
        break;
      }
      case mel::Type::Void: break;
      default: args.addArg(MString(v.asString())); break;
    }
  }
  return args;
}

// Tells the MEL side how many values follow each flag, under both its short and its long name.
mel::CommandSyntax commandSyntaxOf(const MSyntax& syntax) {
  mel::CommandSyntax out;
  for (const auto& f : syntax.flags()) {
    int n = static_cast<int>(f.args.size());
    if (!f.shortName.empty()) out.flagArgCount[f.shortName] = n;
    if (!f.longName.empty()) out.flagArgCount[f.longName] = n;
  }
  if (syntax.canQuery()) {
    // emplace does not replace an existing entry, so a flag the syntax itself declares as q or
    // query keeps its own argument count.
    out.flagArgCount.emplace("q", 0);
    out.flagArgCount.emplace("query", 0);
  }
  if (syntax.canEdit()) {
    out.flagArgCount.emplace("e", 0);
    out.flagArgCount.emplace("edit", 0);
  }
  return out;
}

mel::CommandFn makePluginCommand(const std::string& name) {
  // Only the name is captured, and the table is searched on each call. A command removed later
  // therefore gives the usual error instead of using an old record.
  return [name](mel::CommandCall& call) -> mel::Value {
    auto& h = host();
    auto it = h.commands.find(name);
    if (it == h.commands.end() || !it->second.creator) throw mel::CommandError("Cannot find procedure \"" + name + "\".");
    // Copied, so the creator and syntax stay usable even if the command changes the table while it
    // runs.
    CommandRec rec = it->second;
    MArgList args = argListOf(call);
    if (rec.syntax) {
      MSyntax syntax = rec.syntax();
      MStatus s;
      MArgParser parser(syntax, args, &s);
      // Bad arguments are turned away before the creator is called, so no command object exists
      // yet that would need deleting.
      if (!s) throw mel::CommandError(parser.errorText().str());
    }
    MPxCommand* cmd = static_cast<MPxCommand*>(rec.creator());
    if (!cmd) throw mel::CommandError("The creator of command " + name + " returned nothing");
    // Kept for the command that may be calling this one; its partly built result would otherwise
    // be lost.
    mel::Value saved = h.commandResult;
    h.commandResult = mel::Value();
    MStatus status;
    std::string exception;
    // Nothing thrown by doIt may leave here directly, or the saved result would not be restored
    // and the command object would leak.
    try {
      status = cmd->doIt(args);
    } catch (const std::exception& e) {
      status = MS::kFailure;
      exception = e.what();
    } catch (...) {
      status = MS::kFailure;
      exception = "unknown exception";
    }
    // The new result must be taken out before the saved one overwrites it, and both the restore
    // and the delete come before the throws below.
    mel::Value value = h.commandResult;
    h.commandResult = saved;
    delete cmd;
    // An exception's text takes precedence over the status. One with empty text still fails,
    // through the status set in the handler.
    if (!exception.empty()) throw mel::CommandError(name + ": " + exception);
    if (!status) throw mel::CommandError(name + ": " + status.errorString().str());
    return value;
  };
}

}  // namespace detail
}  // namespace mayahost

// Command syntax and arguments: MSyntax, MArgList, MArgParser, MArgDatabase.
#include <maya/MSyntax.h>

#include <cctype>
#include <cmath>
#include <limits>
#include <cstring>

#include <maya/MArgDatabase.h>
#include <maya/MArgList.h>
#include <maya/MArgParser.h>
#include <maya/MGlobal.h>
#include <maya/MMatrix.h>
#include <maya/MPoint.h>
#include <maya/MVector.h>

namespace {

// Removes one leading dash, so "-x" and "x" compare as equal; null becomes an empty name.
std::string bare(const char* name) {
  std::string s = name ? name : "";
  if (!s.empty() && s[0] == '-') s.erase(0, 1);
  return s;
}

// Words are tried first, in any letter case, then numbers, where non-zero is true: "Off" and "0.0"
// are false, "2" is true. Other text gives false too, so only the valid output tells it apart from
// a real "off".
bool textToBool(const MString& s, bool* valid = nullptr) {
  std::string t = s.toLowerCase().str();
  bool v = false, ok = true;
  if (t == "true" || t == "on" || t == "yes") v = true;
  else if (t == "false" || t == "off" || t == "no") v = false;
  else if (s.isDouble()) v = s.asDouble() != 0;
  else ok = false;
  if (valid) *valid = ok;
  return v;
}

// Words the type for the parser's error messages. The grouping of types follows fits, so a type
// given a new rule there needs its wording here.
const char* typeWord(MSyntax::MArgType t) {
  switch (t) {
    case MSyntax::kBoolean: return "a boolean";
    case MSyntax::kLong:
    case MSyntax::kUnsigned: return "an int";
    case MSyntax::kDouble:
    case MSyntax::kDistance:
    case MSyntax::kAngle:
    case MSyntax::kTime: return "a float";
    default: return "a string";
  }
}

// Whole-number types take fractions as well, because the getters cut them: "2.7" passes here and
// is later read as 2. Types not listed accept any text.
bool fits(MSyntax::MArgType t, const MString& v) {
  switch (t) {
    case MSyntax::kBoolean: {
      bool ok = false;
      textToBool(v, &ok);
      return ok;
    }
    case MSyntax::kLong:
    case MSyntax::kUnsigned: return v.isInt() || v.isDouble();
    case MSyntax::kDouble:
    case MSyntax::kDistance:
    case MSyntax::kAngle:
    case MSyntax::kTime: return v.isDouble();
    default: return true;
  }
}

}  // namespace

// ---- MSyntax ----------------------------------------------------------------------

MStatus MSyntax::addFlag(const char* shortName, const char* longName, MArgType a1, MArgType a2, MArgType a3,
                         MArgType a4, MArgType a5, MArgType a6) {
  Flag f;
  f.shortName = bare(shortName);
  f.longName = bare(longName);
  if (f.shortName.empty() && f.longName.empty()) return MS::kInvalidParameter;
  // Each name is checked against both names of every earlier flag. findFlag returns null for an
  // empty name, so a flag with just one name does not clash on the missing one.
  if (findFlag(f.shortName) || findFlag(f.longName)) return MS::kFailure;
  // Unused slots are skipped and the rest packed together, so a position in this list is the index
  // that getFlagArgument takes.
  for (MArgType t : {a1, a2, a3, a4, a5, a6})
    if (t != kNoArg && t != kInvalidArgType) f.args.push_back(t);
  flags_.push_back(f);
  return MS::kSuccess;
}

// The pointer refers into flags_, so a later addFlag can leave it dangling. MArgParser turns it
// into an index by its distance from the first flag.
const MSyntax::Flag* MSyntax::findFlag(const std::string& nameIn) const {
  std::string name = nameIn;
  if (!name.empty() && name[0] == '-') name.erase(0, 1);
  if (name.empty()) return nullptr;
  for (const auto& f : flags_)
    if (f.shortName == name || f.longName == name) return &f;
  return nullptr;
}

MStatus MSyntax::makeFlagMultiUse(const char* flagName) {
  // findFlag is const so that the parser can share it; casting that away is valid because this
  // method works on a non-const object.
  auto* f = const_cast<Flag*>(findFlag(bare(flagName)));
  if (!f) return MS::kInvalidParameter;
  f->multiUse = true;
  return MS::kSuccess;
}

// Lets the parser read this flag's arguments after -q; without it, a flag in query mode takes
// none.
MStatus MSyntax::makeFlagQueryWithFullArgs(const char* flagName, bool) {
  auto* f = const_cast<Flag*>(findFlag(bare(flagName)));
  if (!f) return MS::kInvalidParameter;
  f->queryWithArgs = true;
  return MS::kSuccess;
}

// Command arguments are positional: the parser fills them in the order they were added here,
// before it takes any objects.
MStatus MSyntax::addArg(MArgType arg) {
  if (arg == kNoArg || arg == kInvalidArgType) return MS::kInvalidParameter;
  args_.push_back(arg);
  return MS::kSuccess;
}

// With the format at kNone the parser takes no objects at all and ignores both limits.
MStatus MSyntax::setObjectType(MObjectFormat format, unsigned int minimumObjects, unsigned int maximumObjects) {
  objectFormat_ = format;
  minObjects_ = minimumObjects;
  maxObjects_ = maximumObjects;
  return MS::kSuccess;
}

MStatus MSyntax::setMinObjects(unsigned int n) {
  minObjects_ = n;
  return MS::kSuccess;
}

MStatus MSyntax::setMaxObjects(unsigned int n) {
  maxObjects_ = n;
  return MS::kSuccess;
}

// ---- MArgList ----------------------------------------------------------------------

unsigned int MArgList::length(MStatus* status) const {
  if (status) *status = MS::kSuccess;
  return static_cast<unsigned int>(items_.size());
}

bool MArgList::asBool(unsigned int index, MStatus* status) const {
  bool ok = index < items_.size();
  // textToBool overwrites ok, so an index past the end and unreadable text both give false with
  // kInvalidParameter.
  bool v = ok ? textToBool(items_[index], &ok) : false;
  if (status) *status = ok ? MS::kSuccess : MS::kInvalidParameter;
  return v;
}

// Cuts the fraction toward zero, so "-2.9" gives -2.
int MArgList::asInt(unsigned int index, MStatus* status) const {
  bool ok = index < items_.size() && items_[index].isDouble();
  double v = ok ? std::trunc(items_[index].asDouble()) : 0.0;
  // The range is tested while the value is still a double, since casting NaN or an oversized value
  // to int is undefined. NaN fails both comparisons.
  ok = ok && v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max();
  if (status) *status = ok ? MS::kSuccess : MS::kInvalidParameter;
  return ok ? static_cast<int>(v) : 0;
}

double MArgList::asDouble(unsigned int index, MStatus* status) const {
  bool ok = index < items_.size() && items_[index].isDouble();
  if (status) *status = ok ? MS::kSuccess : MS::kInvalidParameter;
  return ok ? items_[index].asDouble() : 0.0;
}

MString MArgList::asString(unsigned int index, MStatus* status) const {
  bool ok = index < items_.size();
  if (status) *status = ok ? MS::kSuccess : MS::kInvalidParameter;
  return ok ? items_[index] : MString();
}

// The index moves on only when every read succeeded, so after a failure the caller can try another
// reading from the same place. Components not read keep the default MVector values.
MVector MArgList::asVector(unsigned int& index, unsigned int numElements, MStatus* status) const {
  MVector v;
  MStatus s;
  for (unsigned int i = 0; i < numElements && i < 3 && s; ++i) v[i] = asDouble(index + i, &s);
  if (s) index += numElements;
  if (status) *status = s;
  return v;
}

// Works like asVector, with room for four values. Given three, the last component keeps what the
// MPoint constructor set.
MPoint MArgList::asPoint(unsigned int& index, unsigned int numElements, MStatus* status) const {
  MPoint p;
  MStatus s;
  for (unsigned int i = 0; i < numElements && i < 4 && s; ++i) p[i] = asDouble(index + i, &s);
  if (s) index += numElements;
  if (status) *status = s;
  return p;
}

MMatrix MArgList::asMatrix(unsigned int& index, MStatus* status) const {
  MMatrix m;
  MStatus s;
  // Values fill the matrix row by row: the one at offset 6 goes to row 1, column 2.
  for (unsigned int i = 0; i < 16 && s; ++i) m.matrix[i / 4][i % 4] = asDouble(index + i, &s);
  if (s) index += 16;
  if (status) *status = s;
  return m;
}

// Reads a single position, which may hold a whole array, and moves the index by one however many
// elements come out. A plain value gives an array of one.
MStringArray MArgList::asStringArray(unsigned int& index, MStatus* status) const {
  MStringArray out;
  if (index >= items_.size()) {
    if (status) *status = MS::kInvalidParameter;
    return out;
  }
  if (!arrays_[index].empty()) {
    for (const auto& e : arrays_[index]) out.append(e);
  } else {
    out.append(items_[index]);
  }
  ++index;
  if (status) *status = MS::kSuccess;
  return out;
}

// Elements are converted without a check, so "abc" becomes 0 and the status still reports success.
MIntArray MArgList::asIntArray(unsigned int& index, MStatus* status) const {
  MIntArray out;
  MStringArray s = asStringArray(index, status);
  for (const auto& e : s) out.append(e.asInt());
  return out;
}

MDoubleArray MArgList::asDoubleArray(unsigned int& index, MStatus* status) const {
  MDoubleArray out;
  MStringArray s = asStringArray(index, status);
  for (const auto& e : s) out.append(e.asDouble());
  return out;
}

// Only positions added through addFlag are compared, so a plain string value that looks like "-x"
// is not taken for a flag. The first match wins.
unsigned int MArgList::flagIndex(const char* shortFlag, const char* longFlag) const {
  std::string s = bare(shortFlag), l = bare(longFlag);
  for (unsigned int i = 0; i < items_.size(); ++i) {
    if (!flag_[i]) continue;
    std::string n = bare(items_[i].asChar());
    if ((!s.empty() && n == s) || (!l.empty() && n == l)) return i;
  }
  return kInvalidArgIndex;
}

MArgList& MArgList::addArg(bool arg) { return addArg(MString(arg ? "true" : "false")); }
MArgList& MArgList::addArg(int arg) { return addArg(MString(std::to_string(arg))); }

// The number passes through text with 15 significant digits, so a value that needs more comes back
// slightly rounded.
MArgList& MArgList::addArg(double arg) {
  MString s;
  s.set(arg);
  return addArg(s);
}

// items_, flag_ and arrays_ run in parallel, and readers use one index for all three. Any method
// that adds to one must add to the others.
MArgList& MArgList::addArg(const MString& arg) {
  items_.push_back(arg);
  flag_.push_back(false);
  arrays_.emplace_back();
  return *this;
}

void MArgList::addFlag(const MString& name) {
  items_.push_back(name);
  flag_.push_back(true);
  arrays_.emplace_back();
}

// Keeps the array in two forms: joined with spaces for readers of a single string, and element by
// element for asStringArray.
void MArgList::addArray(const MStringArray& elements) {
  std::string joined;
  for (const auto& e : elements) joined += (joined.empty() ? "" : " ") + e.str();
  items_.push_back(MString(joined));
  flag_.push_back(false);
  arrays_.emplace_back(elements.begin(), elements.end());
  // An empty entry marks a plain value, so an empty array is stored as one empty string instead.
  // The parser skips empty strings when it collects objects.
  if (arrays_.back().empty()) arrays_.back().push_back(MString());
}

// ---- MArgParser ----------------------------------------------------------------------

MArgParser::MArgParser(const MSyntax& syntax, const MArgList& args, MStatus* status) : syntax_(syntax) {
  // Records the message and status but does not stop the parse, so each use is followed by a
  // return. What was read up to then stays in the members.
  auto fail = [&](const std::string& msg) {
    error_ = msg;
    if (status) *status = MS::kInvalidParameter;
  };
  // One pass from left to right: a flag takes its arguments at once, and loose values fill the
  // command arguments first and then the objects. With a string flag -n, one int argument and
  // objects allowed, "3 -n a b" gives argument 3, -n with "a", and object "b".
  unsigned int n = args.length();
  unsigned int i = 0;
  while (i < n) {
    if (args.isFlag(i)) {
      std::string name = bare(args.asString(i).asChar());
      // The built-in query flag applies only if the syntax allows queries and defines no flag of
      // that name itself; a flag of its own is handled as an ordinary one.
      if (syntax.canQuery() && (name == "q" || name == "query") && !syntax.findFlag(name)) {
        // Takes effect from this point on, so position matters: in "-n a -q" the flag has already
        // taken "a", while in "-q -n" it takes nothing.
        query_ = true;
        ++i;
        continue;
      }
      if (syntax.canEdit() && (name == "e" || name == "edit") && !syntax.findFlag(name)) {
        edit_ = true;
        ++i;
        continue;
      }
      const MSyntax::Flag* f = syntax_.findFlag(name);
      if (!f) { fail("Invalid flag '-" + name + "'"); return; }
      ++i;
      Use use;
      // Short and long names lead to the same index, so findUse counts "-n" and "-name" as uses of
      // one flag if the syntax pairs them.
      use.flag = static_cast<size_t>(f - syntax_.flags().data());
      // In query mode a flag takes no arguments unless the syntax says so.
      bool takesArgs = !query_ || f->queryWithArgs;
      if (takesArgs) {
        for (MSyntax::MArgType t : f->args) {
          // Another flag ends the arguments early, unless a string is expected: then even a token
          // marked as a flag is taken as the value.
          if (i >= n || (args.isFlag(i) && t != MSyntax::kString))
            { fail("Flag '-" + name + "' must be passed " + typeWord(t) + " argument"); return; }
          MString v = args.asString(i);
          if (!fits(t, v)) { fail("Flag '-" + name + "' must be passed " + typeWord(t) + " argument"); return; }
          use.args.push_back(v);
          ++i;
        }
      }
      // Reached only once all the arguments have fitted, so a recorded use is never half filled.
      // In query mode it may hold none, and reading an argument from it then fails.
      uses_.push_back(use);
      continue;
    }
    if (commandArgs_.size() < syntax_.commandArgs().size()) {
      // The count of arguments stored so far is also the index of the next one to fill.
      MSyntax::MArgType t = syntax_.commandArgs()[commandArgs_.size()];
      MString v = args.asString(i);
      if (!fits(t, v)) { fail("Argument " + std::to_string(commandArgs_.size() + 1) + " must be " + typeWord(t)); return; }
      commandArgs_.push_back(v);
    } else if (syntax_.objectFormat() != MSyntax::kNone) {
      // asStringArray moves the index it is given, so it gets a copy; i itself advances once at
      // the end of the loop. One array can supply several objects.
      unsigned int k = i;
      MStringArray elems = args.asStringArray(k);
      for (const auto& e : elems)
        if (!e.isEmpty()) objects_.push_back(e);
    } else {
      { fail("Too many arguments: " + args.asString(i).str()); return; }
    }
    ++i;
  }
  // Checked after the loop because flags and loose values may come in any order.
  if (commandArgs_.size() < syntax_.commandArgs().size()) { fail("Not enough arguments"); return; }
  if (syntax_.objectFormat() != MSyntax::kNone) {
    if (objects_.size() > syntax_.maxObjects()) { fail("Too many objects or values."); return; }
    // Too few objects are let through when the selection can stand in for them;
    // MArgDatabase::getObjects reads it when no names were given.
    if (objects_.size() < syntax_.minObjects() && !syntax_.usesSelectionAsDefault())
      { fail("Not enough objects or values."); return; }
  }
  if (status) *status = MS::kSuccess;
}

MArgParser::~MArgParser() = default;

const MArgParser::Use* MArgParser::findUse(const char* flagName, unsigned int useIndex) const {
  const MSyntax::Flag* f = syntax_.findFlag(bare(flagName));
  if (!f) return nullptr;
  size_t index = static_cast<size_t>(f - syntax_.flags().data());
  unsigned int k = 0;
  for (const auto& u : uses_)
    if (u.flag == index && k++ == useIndex) return &u;
  return nullptr;
}

// For the built-in query and edit flags the answer comes from the mode, as they are not recorded
// in uses_. A name unknown to the syntax gives false with kInvalidParameter, which sets it apart
// from a known flag that was not passed.
bool MArgParser::isFlagSet(const char* flagName, MStatus* status) const {
  if (status) *status = MS::kSuccess;
  std::string n = bare(flagName);
  if (syntax_.canQuery() && (n == "q" || n == "query") && !syntax_.findFlag(n)) return query_;
  if (syntax_.canEdit() && (n == "e" || n == "edit") && !syntax_.findFlag(n)) return edit_;
  if (!syntax_.findFlag(n) && status) *status = MS::kInvalidParameter;
  return findUse(flagName) != nullptr;
}

bool MArgParser::isEdit(MStatus* status) const {
  if (status) *status = MS::kSuccess;
  return edit_;
}

bool MArgParser::isQuery(MStatus* status) const {
  if (status) *status = MS::kSuccess;
  return query_;
}

unsigned int MArgParser::numberOfFlagsUsed() const { return static_cast<unsigned int>(uses_.size()); }

// Asks findUse for use 0, 1, 2 and so on until it returns null, so an unknown flag counts as 0.
unsigned int MArgParser::numberOfFlagUses(const char* flagName) const {
  unsigned int n = 0;
  while (findUse(flagName, n)) ++n;
  return n;
}

namespace {

// Writes the output only on success. The flagArgument methods rely on this: their starting value
// is what the caller gets after a failure.
template <class T, class F>
MStatus flagValue(const MArgParser::Use* u, unsigned int index, T& out, F convert) {
  if (!u || index >= u->args.size()) return MS::kFailure;
  out = convert(u->args[index]);
  return MS::kSuccess;
}

// An integer flag argument: numbers are read as the host reads them (a
// fraction is cut), and a value the integer type cannot hold (a negative
// number for an unsigned flag, NaN, out of range) is refused instead of
// being converted, which would be undefined.
template <class T>
MStatus integralFlagValue(const MArgParser::Use* u, unsigned int index, T& out) {
  if (!u || index >= u->args.size()) return MS::kFailure;
  double v = std::trunc(u->args[index].asDouble());
  // Written as a negated range test because NaN makes both comparisons false and so ends up
  // refused. For an unsigned flag, -0.5 is cut to zero and passes, while -1 does not.
  if (!(v >= static_cast<double>(std::numeric_limits<T>::min()) &&
        v <= static_cast<double>(std::numeric_limits<T>::max())))
    return MS::kInvalidParameter;
  out = static_cast<T>(v);
  return MS::kSuccess;
}

}  // namespace

MStatus MArgParser::getFlagArgument(const char* flagName, unsigned int index, bool& result) const {
  return flagValue(findUse(flagName), index, result, [](const MString& s) { return textToBool(s); });
}
MStatus MArgParser::getFlagArgument(const char* flagName, unsigned int index, int& result) const {
  return integralFlagValue(findUse(flagName), index, result);
}
MStatus MArgParser::getFlagArgument(const char* flagName, unsigned int index, unsigned int& result) const {
  return integralFlagValue(findUse(flagName), index, result);
}
MStatus MArgParser::getFlagArgument(const char* flagName, unsigned int index, double& result) const {
  return flagValue(findUse(flagName), index, result, [](const MString& s) { return s.asDouble(); });
}
MStatus MArgParser::getFlagArgument(const char* flagName, unsigned int index, MString& result) const {
  return flagValue(findUse(flagName), index, result, [](const MString& s) { return s; });
}

// This and the three methods below return the value directly, so a missing flag and a real false,
// 0 or empty string look alike unless the status is read.
bool MArgParser::flagArgumentBool(const char* flagName, unsigned int index, MStatus* status) const {
  bool v = false;
  MStatus s = getFlagArgument(flagName, index, v);
  if (status) *status = s;
  return v;
}
int MArgParser::flagArgumentInt(const char* flagName, unsigned int index, MStatus* status) const {
  int v = 0;
  MStatus s = getFlagArgument(flagName, index, v);
  if (status) *status = s;
  return v;
}
double MArgParser::flagArgumentDouble(const char* flagName, unsigned int index, MStatus* status) const {
  double v = 0;
  MStatus s = getFlagArgument(flagName, index, v);
  if (status) *status = s;
  return v;
}
MString MArgParser::flagArgumentString(const char* flagName, unsigned int index, MStatus* status) const {
  MString v;
  MStatus s = getFlagArgument(flagName, index, v);
  if (status) *status = s;
  return v;
}

// The list holds just the arguments of that use, without the flag's name, so its indices start at
// 0. If there is no such use, the caller's list is left alone.
MStatus MArgParser::getFlagArgumentList(const char* flagName, unsigned int useIndex, MArgList& args) const {
  const Use* u = findUse(flagName, useIndex);
  if (!u) return MS::kFailure;
  args = MArgList();
  for (const auto& a : u->args) args.addArg(a);
  return MS::kSuccess;
}

MStatus MArgParser::getCommandArgument(unsigned int index, bool& result) const {
  if (index >= commandArgs_.size()) return MS::kFailure;
  result = textToBool(commandArgs_[index]);
  return MS::kSuccess;
}
// The constructor checked the text against the type in the syntax, not the type asked for here, so
// a string argument "abc" reads as 0 with success. Fractions are cut, and values beyond int are
// refused.
MStatus MArgParser::getCommandArgument(unsigned int index, int& result) const {
  if (index >= commandArgs_.size()) return MS::kFailure;
  double v = std::trunc(commandArgs_[index].asDouble());
  if (!(v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max())) return MS::kInvalidParameter;
  result = static_cast<int>(v);
  return MS::kSuccess;
}
MStatus MArgParser::getCommandArgument(unsigned int index, double& result) const {
  if (index >= commandArgs_.size()) return MS::kFailure;
  result = commandArgs_[index].asDouble();
  return MS::kSuccess;
}
MStatus MArgParser::getCommandArgument(unsigned int index, MString& result) const {
  if (index >= commandArgs_.size()) return MS::kFailure;
  result = commandArgs_[index];
  return MS::kSuccess;
}
// As with the flag versions, an index past the end gives false, 0 or an empty string, and only the
// status shows the failure.
bool MArgParser::commandArgumentBool(unsigned int index, MStatus* status) const {
  bool v = false;
  MStatus s = getCommandArgument(index, v);
  if (status) *status = s;
  return v;
}
int MArgParser::commandArgumentInt(unsigned int index, MStatus* status) const {
  int v = 0;
  MStatus s = getCommandArgument(index, v);
  if (status) *status = s;
  return v;
}
double MArgParser::commandArgumentDouble(unsigned int index, MStatus* status) const {
  double v = 0;
  MStatus s = getCommandArgument(index, v);
  if (status) *status = s;
  return v;
}
MString MArgParser::commandArgumentString(unsigned int index, MStatus* status) const {
  MString v;
  MStatus s = getCommandArgument(index, v);
  if (status) *status = s;
  return v;
}

// Gives the names as they were passed, without looking them up or falling back to the selection.
MStatus MArgParser::getObjects(MStringArray& result) const {
  result.clear();
  for (const auto& o : objects_) result.append(o);
  return MS::kSuccess;
}

// ---- MArgDatabase ----------------------------------------------------------------------

MArgDatabase::MArgDatabase(const MSyntax& syntax, const MArgList& args, MStatus* status)
    : MArgParser(syntax, args, status) {}

MArgDatabase::~MArgDatabase() = default;

// Resolves the names into nodes, paths or plugs. One pattern can match several nodes, so the
// result may be longer than the object limit, which the parser applied to the names. Names that
// lead to the same item give one entry.
MStatus MArgDatabase::getObjects(MSelectionList& result) const {
  result.clear();
  if (objects_.empty() && syntax_.usesSelectionAsDefault()) return MGlobal::getActiveSelectionList(result);
  for (const auto& o : objects_) {
    MStatus s = result.add(o);
    // Stops at the first name that does not resolve; the items added before it stay in the result.
    if (!s) return s;
  }
  return MS::kSuccess;
}

MStatus MArgDatabase::getFlagArgument(const char* flagName, unsigned int index, MSelectionList& result) const {
  MString name;
  // Calls the base class by name to read the argument as a string before it is resolved.
  MStatus s = MArgParser::getFlagArgument(flagName, index, name);
  if (!s) return s;
  // Cleared only after the flag was read, so a missing flag leaves the caller's list as it was,
  // while a name that does not resolve leaves it empty.
  result.clear();
  return result.add(name);
}

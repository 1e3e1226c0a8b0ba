#pragma once
// Maya ASCII (.ma) scene files: reading them statement by statement, the
// state of a read (for the commands that behave differently inside one), and
// the references a scene holds. Internal to the host library.
//
// A .ma file is MEL. The host's own files use a small set of command forms
// (requires, currentUnit, fileInfo, file -r, createNode, rename -uid,
// addAttr, setAttr, connectAttr, relationship, select -ne, parent, lockNode);
// those are read with a light tokenizer and sent straight to the command
// table. Any other statement goes through the MEL interpreter. A failing
// statement is reported as "file: PATH line N: message" and the read goes on.

#include <map>
#include <set>
#include <string>
#include <vector>

#include "internal/Host.h"

namespace mayahost {
namespace detail {

struct MaReadContext {
  std::string path;           // the file being read, as opened
  std::string ns;             // the namespace of its nodes ("" for the scene's own)
  std::string referenceNode;  // the reference node it is read through ("" for the scene)
  int depth = 0;              // 0 for the scene, 1 for its references, ...
  int line = 0;               // the first line of the statement being run
  int errors = 0;             // statements that failed
  MaReadContext* parent = nullptr;
  // Set on the outermost read: what is reported once per open.
  std::set<std::string> unknownTypes;
  std::map<std::string, std::set<std::string>> keptAttributes;  // type -> attributes
  std::set<std::string> deferredReferences;                     // reference nodes named by file -rdi
  std::set<std::string> missingPlugins;
  int referencesRead = 0;
  std::set<const void*> reusedDefaults;  // default nodes that a createNode of the file stood for
  // What one read may spell out from short text: elements of index ranges
  // that carry no values, and component indices ("f[0:99999]").
  double spelledBudget = 1 << 24;

  MaReadContext& root() { return parent ? parent->root() : *this; }
};

// How deep references may nest: deeper ones (or a file that references
// itself) are refused, and reported.
constexpr int kMaxReferenceDepth = 8;
// Bounds on what a hostile file can make the reader do: files read in one
// open (references, imports, sourced scenes), braces and parentheses in one statement, attributes kept on one
// node.
constexpr int kMaxReferencesPerRead = 256;
constexpr int kMaxStatementNesting = 256;
constexpr size_t kMaxKeptAttributes = 4096;

// Reads the statements of a .ma file into the scene as it is. False only when
// the file cannot be read at all (error set); failing statements are
// reported to the log and counted in ctx.errors.
bool readMaFile(Host& h, const std::string& path, MaReadContext& ctx, std::string* error);

// Runs .ma text (the bytes of a file) as if read from path.
void readMaText(Host& h, const std::string& text, MaReadContext& ctx);

// Makes the host's default node of that name ("time1", "defaultRenderGlobals"
// ...) when the scene does not have it yet; false when the name is not one.
bool ensureDefaultNode(Host& h, const std::string& name);

// The stand-in's node type for a type name that it does not know: an unknown
// transform, an unknown DAG node or an unknown dependency node.
std::string unknownTypeFor(const std::string& typeName, bool hasParent);

// file -r: reads a referenced scene into namespace ns through the reference
// node rfn. Found beside the scene (sceneDir) or as given; only .ma files.
// False with the reason when it is not read.
bool loadReference(Host& h, const std::string& path, const std::string& ns, const std::string& rfn, std::string* error);

// A plug named in a file statement: relative names (".t") are of the first
// selected node; inside a read, attributes that the node's type does not have
// are made as kept attributes (and noted for the read's report).
bool filePlug(Host& h, const std::string& text, PlugRef& out, std::string* error);

}  // namespace detail
}  // namespace mayahost

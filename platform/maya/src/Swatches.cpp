// The host's swatch loop (mayahost/Swatches.h) and the swatchImage command.
#include <mayahost/Swatches.h>

#include <chrono>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <thread>

#include <maya/MImage.h>
#include <maya/MObject.h>
#include <maya/MString.h>
#include <maya/MSwatchRenderBase.h>
#include <maya/MSwatchRenderRegister.h>

#include "internal/Builtins.h"
#include "internal/Graph.h"
#include "internal/Swatches.h"
#include "internal/Ui.h"

namespace mayahost {

namespace {

// One swatch being rendered or already ended. The renderer object exists exactly while the state
// is Pending; retire ends both together.
struct Request {
  std::string node;
  std::string renderer;  // the swatch renderer's registered name
  std::string plugin;    // the plug-in that registered it
  std::unique_ptr<MSwatchRenderBase> object;
  SwatchState state = SwatchState::Pending;
  // Counts completed doIteration calls, including the one that threw, unless the request was
  // dropped during the call.
  int iterations = 0;
  // What the renderer itself reported through isParallelRenderFinished, read when doIteration
  // returned true.
  bool markedFinal = false;
  SwatchImage image;
  std::string failure;
};

struct SwatchLoop {
  std::map<int, Request> requests;  // by id, so in request order
  // Starts at 1 because requestSwatch returns 0 for failure.
  int nextId = 1;
  bool iterating = false;  // a round is running (guards against nesting)
};

SwatchLoop& loop() {
  static SwatchLoop state;
  return state;
}

// The pointer stays valid while other requests are added, but not once this one is erased.
Request* find(int id) {
  auto it = loop().requests.find(id);
  return it == loop().requests.end() ? nullptr : &it->second;
}

// Null also for a request that has ended, so a non-null result is certain to own a renderer
// object.
Request* pending(int id) {
  Request* r = find(id);
  return r && r->state == SwatchState::Pending ? r : nullptr;
}

// The renderer name of a classification: the part "swatch/<name>" among the
// ':'-separated parts; "" when none.
std::string swatchRendererOf(const std::string& classification) {
  std::size_t start = 0;
  while (start <= classification.size()) {
    std::size_t end = classification.find(':', start);
    if (end == std::string::npos) end = classification.size();
    const std::string part = classification.substr(start, end - start);
    // The 7 is the length of "swatch/": a part "swatch/Foo" gives "Foo". The first such part wins.
    if (part.rfind("swatch/", 0) == 0) return part.substr(7);
    start = end + 1;
  }
  return std::string();
}

// The renderer's image as bytes in the host's order, bottom row first.
bool takeImage(MImage& image, SwatchImage& out) {
  unsigned int w = 0, h = 0;
  if (!image.getSize(w, h) || w == 0 || h == 0) return false;
  // Float pixels are converted in place, since the copy below counts four one-byte channels per
  // pixel.
  if (image.pixelType() == MImage::kFloat && !image.convertPixelFormat(MImage::kByte)) return false;
  const unsigned char* p = image.pixels();
  if (!p) return false;
  out.width = w;
  out.height = h;
  // A 2 by 3 image copies 2 * 3 * 4 = 24 bytes. The output is first written here, after the
  // checks, so a refused image leaves it as it was.
  out.bgra.assign(p, p + static_cast<std::size_t>(w) * h * 4);
  // The host keeps blue first, so red and blue trade places when the image says it is RGBA.
  if (image.isRGBA())
    for (std::size_t i = 0; i < out.bgra.size(); i += 4) std::swap(out.bgra[i], out.bgra[i + 2]);
  return true;
}

// Deletes the renderer and leaves the request in its final state.
void retire(Request& r, SwatchState state) {
  // The object is moved out and the state set before the renderer is destroyed. If its destructor
  // calls back into this code, it finds a request that is no longer pending, and the request is
  // not touched afterwards.
  std::unique_ptr<MSwatchRenderBase> object = std::move(r.object);
  r.state = state;
  object.reset();
}

}  // namespace

// Checks the size, node, classification and registration in turn, then creates the renderer
// without iterating it. Returns the new id, or 0 with the reason in error when that is given.
int requestSwatch(const std::string& node, int resolution, std::string* error) {
  auto failWith = [&](const std::string& message) {
    if (error) *error = message;
    return 0;
  };
  if (resolution <= 0) return failWith("The swatch size must be positive.");
  detail::Host& h = detail::host();
  std::string message;
  detail::NodePtr n = detail::findNode(h, node, &message);
  if (!n) return failWith(message.empty() ? "No object matches name: " + node : message);
  const std::string name = swatchRendererOf(n->type->classification);
  if (name.empty()) return failWith("No swatch renderer serves nodes of type " + n->type->name + ".");
  const detail::SwatchRec* rec = nullptr;
  // The search does not stop at a match, so the latest of several registrations under one name is
  // used.
  for (const auto& s : detail::ui().swatches)
    if (s.name == name) rec = &s;
  if (!rec) return failWith("No swatch renderer is registered as " + name + ".");
  auto creator = reinterpret_cast<MSwatchRenderCreatorFnPtr>(rec->creator);
  Request r;
  r.node = node;
  r.renderer = name;
  r.plugin = rec->plugin;
  try {
    // The node stands both as the object to show and as the one to render. Exceptions from the
    // plug-in's creator are turned into an error message here.
    r.object.reset(creator(MObject(n), MObject(n), resolution));
  } catch (const std::exception& e) {
    return failWith(std::string("The swatch renderer could not be created: ") + e.what());
  } catch (...) {
    return failWith("The swatch renderer could not be created.");
  }
  if (!r.object) return failWith("The swatch renderer " + name + " made no renderer.");
  // The id is drawn only after the renderer exists, so a failed request uses up no number.
  const int id = loop().nextId++;
  loop().requests.emplace(id, std::move(r));
  return id;
}

// Gives each pending renderer one doIteration call and returns how many requests are still pending
// afterwards.
int iterateSwatches() {
  SwatchLoop& l = loop();
  // A renderer may call back into the loop from its iteration; such a call reports the count and
  // starts no second round.
  if (l.iterating) return static_cast<int>(pendingSwatches().size());
  l.iterating = true;
  // The ids are copied first because iterations can add or drop requests. One added during the
  // round waits for the next.
  std::vector<int> ids = pendingSwatches();
  for (int id : ids) {
    Request* r = pending(id);
    if (!r) continue;  // dropped by an earlier renderer's iteration
    // Kept to recognise the same request after the call below.
    MSwatchRenderBase* object = r->object.get();
    bool finished = false;
    std::string failure;
    try {
      finished = object->doIteration();
    } catch (const std::exception& e) {
      failure = e.what();
      if (failure.empty()) failure = "exception";
    } catch (...) {
      failure = "unknown exception";
    }
    // The iteration may have discarded its own request, so the earlier pointer cannot be reused.
    // Comparing the object also covers a reset that starts ids at 1 again and gives this id to
    // another request.
    r = pending(id);
    if (!r || r->object.get() != object) continue;
    ++r->iterations;
    if (!failure.empty()) {
      // A renderer that throws ends only its own request; the round goes on with the others.
      r->failure = failure;
      detail::host().append(LogKind::Error, "Swatch renderer " + r->renderer + " failed on " + r->node + ": " + failure);
      retire(*r, SwatchState::Failed);
      continue;
    }
    if (!finished) continue;
    r->markedFinal = object->isParallelRenderFinished();
    // The image is copied before retire deletes the renderer. If none can be taken, the request
    // still becomes Finished, and swatchImage then returns false.
    takeImage(object->image(), r->image);
    retire(*r, SwatchState::Finished);
  }
  l.iterating = false;
  return static_cast<int>(pendingSwatches().size());
}

namespace {

// Rounds of the loop with the host's idle time between them, until done()
// (asked after each round) or the seconds have passed.
bool runSwatchesUntil(const std::function<bool()>& done, double seconds) {
  using Clock = std::chrono::steady_clock;
  // A steady clock keeps the limit unaffected by changes to the system time.
  const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
  detail::Host& h = detail::host();
  for (;;) {
    // At least one round runs even for a limit of zero, and done() is asked before the deadline,
    // so work that ends in the last round counts as success.
    iterateSwatches();
    if (done()) return true;
    if (Clock::now() >= deadline) return false;
    // The host's idle time between rounds: its timers run (the plug-ins'
    // main-thread work among them).
    h.pumpTimersOnce();
    h.drainIdle();
    // Gives renderers working on other threads time to progress instead of spinning through empty
    // rounds.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

}  // namespace

// Requests made while it runs count too, because the pending list is read again after each round.
bool runSwatches(double seconds) {
  return runSwatchesUntil([] { return pendingSwatches().empty(); }, seconds);
}

// Unknown covers ids never given out as well as those that were forgotten.
SwatchState swatchState(int id) {
  const Request* r = find(id);
  return r ? r->state : SwatchState::Unknown;
}

int swatchIterations(int id) {
  const Request* r = find(id);
  return r ? r->iterations : 0;
}

bool swatchMarkedFinal(int id) {
  const Request* r = find(id);
  return r && r->markedFinal;
}

// Passing a null out only asks whether an image is available.
bool swatchImage(int id, SwatchImage* out) {
  const Request* r = find(id);
  if (!r || r->state != SwatchState::Finished || r->image.bgra.empty()) return false;
  if (out) *out = r->image;
  return true;
}

bool saveSwatch(int id, const std::string& path, std::string* error) {
  auto failWith = [&](const std::string& message) {
    if (error) *error = message;
    return false;
  };
  SwatchImage image;
  if (!swatchImage(id, &image)) return failWith("The swatch has no image.");
  if (!detail::host().fileWritesAllowed) return failWith("Writing files is turned off in this session.");
  const std::size_t dot = path.find_last_of('.');
  const std::size_t slash = path.find_last_of('/');
  // The dot must lie in the last path component with something after it: "a/b.png" gives "png",
  // while "a.v1/b" and "b." are refused.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash) || dot + 1 == path.size())
    return failWith("The file name has no extension naming its format: " + path);
  MImage out;
  if (!out.setPixels(image.bgra.data(), image.width, image.height) ||
      !out.writeToFile(path.c_str(), path.substr(dot + 1).c_str()))
    return failWith("The swatch could not be written to " + path + ".");
  return true;
}

// Only asks the renderer to stop. The request stays pending until a later iteration reports that
// it has finished or failed.
bool cancelSwatch(int id) {
  Request* r = pending(id);
  if (!r) return false;
  r->object->cancelParallelRendering();
  return true;
}

// Deletes the renderer at once but keeps the record, so the state can still be read as Discarded
// until it is forgotten.
bool discardSwatch(int id) {
  Request* r = pending(id);
  if (!r) return false;
  retire(*r, SwatchState::Discarded);
  return true;
}

// Refuses a pending request, which must first finish, fail or be discarded.
bool forgetSwatch(int id) {
  const Request* r = find(id);
  if (!r || r->state == SwatchState::Pending) return false;
  loop().requests.erase(id);
  return true;
}

// Ids come out in ascending order, which is the order of the requests.
std::vector<int> pendingSwatches() {
  std::vector<int> out;
  for (const auto& [id, r] : loop().requests)
    if (r.state == SwatchState::Pending) out.push_back(id);
  return out;
}

std::string swatchFailure(int id) {
  const Request* r = find(id);
  return r ? r->failure : std::string();
}

namespace detail {

void resetSwatches() {
  // Renderers are destroyed while the table is still whole, and only then are the records cleared.
  // Ids start at 1 again, so those held from before the reset no longer mean the same requests.
  for (int id : pendingSwatches()) discardSwatch(id);
  loop().requests.clear();
  loop().nextId = 1;
}

void discardSwatchesOf(const std::string& plugin) {
  // Works on a copy of the ids and looks each one up again, since destroying one renderer may
  // affect other requests.
  for (int id : pendingSwatches()) {
    Request* r = pending(id);
    if (r && r->plugin == plugin) discardSwatch(id);
  }
}

namespace {

mel::Value swatchImageCommand(Args& a) {
  const std::vector<std::string> nodes = a.positionalStrings();
  if (nodes.size() != 1) fail("swatchImage: Give one node.");
  if (!a.has("file")) fail("swatchImage: The -file flag is required.");
  // Without flags the swatch is 128 pixels in size and may take 60 seconds.
  const int resolution = a.has("resolution") ? a.integer("resolution") : 128;
  const double timeout = a.has("timeout") ? a.number("timeout") : 60.0;
  std::string error;
  const int id = requestSwatch(nodes[0], resolution, &error);
  if (id == 0) fail("swatchImage: " + error);
  // The rounds advance every pending swatch, but the wait ends as soon as this one is no longer
  // pending, whatever its outcome.
  if (!runSwatchesUntil([id] { return swatchState(id) != SwatchState::Pending; }, timeout)) {
    // Only this request is given up; others stay pending.
    discardSwatch(id);
    fail("swatchImage: The swatch of " + nodes[0] + " did not finish.");
  }
  // A failed request also ends the wait, so it is told apart here to report the renderer's own
  // message.
  if (swatchState(id) == SwatchState::Failed) fail("swatchImage: " + swatchFailure(id));
  const std::string file = a.str("file");
  if (!saveSwatch(id, file, &error)) fail("swatchImage: " + error);
  return mel::Value::fromString(file);
}

}  // namespace

void registerSwatchCommands(Host& h) {
  addBuiltin(h, "swatchImage", {{"r", "resolution", 1}, {"f", "file", 1}, {"t", "timeout", 1}},
             [](Args& a) { return swatchImageCommand(a); });
}

}  // namespace detail

}  // namespace mayahost

#pragma once
// The host's swatch loop, as a shading editor drives it: a request names a
// node and a square size; the swatch renderer that the node type's
// classification names (":swatch/<name>") is created for it, and every
// round of the loop calls its doIteration once on the main thread until it
// answers true. The image it then holds is kept with the request and the
// renderer is deleted. Several requests are in flight at once, iterated in
// the order they were made.
//
// For tests and the host program; main thread only. Session::reset and the
// unload of the plug-in that serves them drop the requests still pending,
// deleting their renderers.

#include <string>
#include <vector>

#include <maya/MTypes.h>

namespace mayahost {

enum class SwatchState {
  Unknown,    // no such request
  Pending,    // the renderer is still asked
  Finished,   // doIteration answered true; the image is kept
  Failed,     // doIteration threw; the renderer was deleted
  Discarded,  // dropped before it finished; the renderer was deleted
};

// A finished swatch: width x height pixels of four bytes in the host's order
// (blue, green, red, alpha), the bottom row first.
struct SwatchImage {
  unsigned int width = 0;
  unsigned int height = 0;
  std::vector<unsigned char> bgra;
};

// Asks for a swatch of the node at resolution x resolution. The request's
// id (> 0), or 0 with the reason in *error when the node does not exist,
// the size is not positive, or no registered swatch renderer serves its type.
OPENMAYA_EXPORT int requestSwatch(const std::string& node, int resolution, std::string* error = nullptr);
// One round: doIteration once on every pending request, in request order.
// Returns the requests still pending.
OPENMAYA_EXPORT int iterateSwatches();
// Rounds of the loop, with the host's timers served between them, until no
// request is pending or the seconds have passed; true when none is pending.
OPENMAYA_EXPORT bool runSwatches(double seconds);

OPENMAYA_EXPORT SwatchState swatchState(int id);
// The number of doIteration calls made for the request.
OPENMAYA_EXPORT int swatchIterations(int id);
// Whether the renderer marked its image final (finishParallelRender)
// before it finished.
OPENMAYA_EXPORT bool swatchMarkedFinal(int id);
// The image of a finished request; false otherwise.
OPENMAYA_EXPORT bool swatchImage(int id, SwatchImage* out);
// Writes a finished request's image as an image file of the format its
// extension names (".png", ".tif" ...); false with the reason in *error.
OPENMAYA_EXPORT bool saveSwatch(int id, const std::string& path, std::string* error = nullptr);
// Asks the renderer of a pending request to stop its parallel render
// (cancelParallelRendering); the request stays pending until its
// iteration answers. False when the request is not pending.
OPENMAYA_EXPORT bool cancelSwatch(int id);
// Drops a pending request at once, deleting its renderer whatever it is
// doing (the node went away, the editor closed). False when not pending.
OPENMAYA_EXPORT bool discardSwatch(int id);
// Forgets a request that is no longer pending, with its image (the editor
// keeps only what it shows); false for a pending or unknown request.
OPENMAYA_EXPORT bool forgetSwatch(int id);
// The ids of the pending requests, in request order.
OPENMAYA_EXPORT std::vector<int> pendingSwatches();
// The message of a failed request's exception.
OPENMAYA_EXPORT std::string swatchFailure(int id);

}  // namespace mayahost

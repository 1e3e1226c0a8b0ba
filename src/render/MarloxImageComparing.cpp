/*
 * Measures how far rendered images differ and answers the numbers to a script. The command parses
 * its arguments against its own syntax, then either answers version strings or walks the table of
 * pairs, handing two paths at a time to the comparison. Each comparison reads its files afresh, so
 * the GPU image can be loaded three times. A pair that cannot be compared gives a negative number
 * in its slot; the command itself still succeeds.
 */
#include "render/MarloxImageComparing.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include <maya/MArgDatabase.h>
#include <maya/MDoubleArray.h>
#include <maya/MImage.h>
#include <maya/MStringArray.h>

#include "shell/MayaStatus.h"
#include "shell/PluginVersion.h"

namespace {

constexpr const char* kSource = "MarloxImageComparing";

struct Flag {
  const char* shortName;
  const char* longName;
};

constexpr Flag kImageGpu{"-iGU", "-imageGPU"};
constexpr Flag kBaseGpu{"-bG", "-baseGPU"};
constexpr Flag kImageCpu{"-iC", "-imageCPU"};
constexpr Flag kBaseCpu{"-bC", "-baseCPU"};
constexpr Flag kImageMixed{"-iM", "-imageMixed"};
constexpr Flag kBaseMixed{"-bM", "-baseMixed"};
constexpr Flag kPluginDetails{"-pD", "-qelPluginDetails"};

// The compared pairs, in the order of the result.
constexpr Flag kPairs[][2] = {
    {kImageGpu, kBaseGpu}, {kImageCpu, kBaseCpu}, {kImageMixed, kBaseMixed},
    {kImageGpu, kImageCpu}, {kImageGpu, kImageMixed},
};

}  // namespace

float compareImages(const MString& pathA, const MString& pathB) {
  if (pathA.length() == 0 || pathB.length() == 0) return -1.0f;
  MImage a, b;
  // A failed read does not return here: the size and pixel checks below turn it into -1.
  if (!a.readFromFile(pathA, MImage::kByte)) a.release();
  if (!b.readFromFile(pathB, MImage::kByte)) b.release();
  unsigned widthA = 0, heightA = 0, widthB = 0, heightB = 0;
  a.getSize(widthA, heightA);
  b.getSize(widthB, heightB);
  // Widened before multiplying: 65536 x 65536 would wrap to 0 in 32 bits and pass for an empty
  // image.
  const unsigned long long countA = 1ull * widthA * heightA;
  const unsigned long long countB = 1ull * widthB * heightB;
  if (countA == 0 || countB == 0) return -1.0f;
  // Equal counts are not enough: 200x100 and 100x200 both hold 20000 pixels but give -2.
  if (countA != countB || widthA != widthB || heightA != heightB) return -2.0f;
  const unsigned char* pa = a.pixels();
  const unsigned char* pb = b.pixels();
  if (!pa || !pb) return -1.0f;

  // Green, red, blue: where each channel is in the pixels of either image.
  const int red = a.isRGBA() ? 0 : 2;
  const int blue = a.isRGBA() ? 2 : 0;
  const int redB = b.isRGBA() ? 0 : 2;
  const int blueB = b.isRGBA() ? 2 : 0;
  float sum = 0.0f;
  for (unsigned long long i = 0; i < countA; ++i, pa += 4, pb += 4) {
    // The bytes promote to int, so 10 - 250 is -240 before abs. The fourth byte, alpha, is not
    // compared.
    const float g = static_cast<float>(std::abs(pa[1] - pb[1])) / 255.0f;
    const float r = static_cast<float>(std::abs(pa[red] - pb[redB])) / 255.0f;
    const float bl = static_cast<float>(std::abs(pa[blue] - pb[blueB])) / 255.0f;
    // Channel differences of 51, 0 and 102 add (0.2 + 0 + 0.4) / 3 = 0.2; if every pixel differs
    // so, the result is about 20.
    sum += (g + r + bl) / 3.0f;
  }
  return sum / static_cast<float>(countA) * 100.0f;
}

MarloxImageComparing::~MarloxImageComparing() = default;

void* MarloxImageComparing::creator() { return new MarloxImageComparing(); }

MSyntax MarloxImageComparing::newSyntax() {
  MSyntax syntax;
  for (const Flag& flag : {kImageGpu, kBaseGpu, kImageCpu, kBaseCpu, kImageMixed, kBaseMixed})
    MARLOX_CHECK_MSTATUS(syntax.addFlag(flag.shortName, flag.longName, MSyntax::kString), kSource);
  MARLOX_CHECK_MSTATUS(syntax.addFlag(kPluginDetails.shortName, kPluginDetails.longName, MSyntax::kNoArg), kSource);
  return syntax;
}

MStatus MarloxImageComparing::doIt(const MArgList& args) {
  MStatus status;
  MArgDatabase db(newSyntax(), args, &status);
  // The host has shown what was wrong with the arguments.
  if (!status) return status;

  // Takes precedence over image flags: no file is read.
  if (db.isFlagSet(kPluginDetails.shortName)) {
    char api[16];
    std::snprintf(api, sizeof api, "0x%x", marlox::kRendererApiVersion);
    MStringArray details;
    details.append(marlox::kPluginVersion);
    details.append(api);
    details.append(marlox::kHostApiVersion);
    setResult(details);
    return MS::kSuccess;
  }

  MDoubleArray results;
  for (const auto& pair : kPairs) {
    MString image, other;
    if (db.isFlagSet(pair[0].shortName) && db.isFlagSet(pair[1].shortName) &&
        db.getFlagArgument(pair[0].shortName, 0, image) && db.getFlagArgument(pair[1].shortName, 0, other)) {
      results.append(static_cast<double>(compareImages(image, other)));
    } else {
      // Keeps later pairs in their slots: with only -iC and -bC set, the result is -1, the
      // difference, -1, -1, -1.
      results.append(-1.0);
    }
  }
  setResult(results);
  return MS::kSuccess;
}

/*
 * Evaluates and samples a surface's scattering as a weighted sum of lobes. Lobes are collected
 * with add, after which sample picks one by luminance, draws a direction from it, and for
 * non-delta lobes calls evaluate to get value and density over the whole set. Delta lobes cannot
 * be evaluated for a given direction, so they return from sample directly with their own weight.
 * Directions point away from the surface, and each lobe works in its own frame with the normal
 * along z.
 */
#include "engine/Bsdf.h"

#include <cmath>

namespace kelvane {

namespace {

// Delta lobes scatter into a single direction, so evaluate skips them and only sample can reach
// them.
bool isDelta(LobeType t) {
  return t == LobeType::Mirror || t == LobeType::Dielectric || t == LobeType::Transparent;
}

bool transmits(LobeType t) {
  return t == LobeType::DiffuseTransmission || t == LobeType::Dielectric || t == LobeType::RoughDielectric ||
         t == LobeType::Transparent;
}

// GGX normal distribution, isotropic, for the microfacet normal's cosine.
float ggxD(float cosM, float alpha) {
  // Normals below the surface have no density. At cosM = 1 and alpha = 0.5, d is 0.25 and the
  // result 0.25 / (pi * 0.0625), about 1.27.
  if (cosM <= 0) return 0;
  float a2 = alpha * alpha;
  float d = cosM * cosM * (a2 - 1) + 1;
  return a2 / (kPi * d * d);
}

// Smith's Lambda of GGX for a direction's cosine to the normal.
float ggxLambda(float cosW, float alpha) {
  float c2 = cosW * cosW;
  // A grazing direction has infinite Lambda, which makes G1 and G2 zero and avoids the division by
  // c2.
  if (c2 <= 0) return kInfinity;
  float tan2 = std::max(0.0f, 1 - c2) / c2;
  return 0.5f * (-1 + std::sqrt(1 + alpha * alpha * tan2));
}

float ggxG1(float cosW, float alpha) { return 1 / (1 + ggxLambda(cosW, alpha)); }

// Height-correlated masking and shadowing (Heitz 2014, "Understanding the
// masking-shadowing function in microfacet-based BRDFs").
float ggxG2(float cosO, float cosI, float alpha) {
  return 1 / (1 + ggxLambda(cosO, alpha) + ggxLambda(cosI, alpha));
}

// A visible microfacet normal for wo (wo.z > 0), after Heitz 2018.
Vec3 sampleVisibleNormal(const Vec3& wo, float alpha, float u1, float u2) {
  // Stretching by alpha turns the problem into sampling a hemisphere of unit roughness; the last
  // line undoes the stretch.
  Vec3 vh = normalize(Vec3(alpha * wo.x, alpha * wo.y, wo.z));
  float lensq = vh.x * vh.x + vh.y * vh.y;
  // When wo lies along the normal, the cross direction has no length, so a fixed tangent is used.
  Vec3 t1 = lensq > 0 ? Vec3(-vh.y, vh.x, 0) / std::sqrt(lensq) : Vec3(1, 0, 0);
  Vec3 t2 = cross(vh, t1);
  float r = std::sqrt(u1);
  float phi = 2 * kPi * u2;
  float p1 = r * std::cos(phi);
  float p2 = r * std::sin(phi);
  float s = 0.5f * (1 + vh.z);
  // Shifts the disk point towards the part of the hemisphere visible from vh. Seen head on, vh.z =
  // 1 gives s = 1 and leaves p2 unchanged.
  p2 = (1 - s) * std::sqrt(std::max(0.0f, 1 - p1 * p1)) + s * p2;
  Vec3 nh = t1 * p1 + t2 * p2 + vh * std::sqrt(std::max(0.0f, 1 - p1 * p1 - p2 * p2));
  return normalize(Vec3(alpha * nh.x, alpha * nh.y, std::max(1e-6f, nh.z)));
}

// Density of the visible normal m for wo.
float visibleNormalPdf(const Vec3& wo, const Vec3& m, float alpha) {
  if (wo.z <= 0) return 0;
  return ggxG1(wo.z, alpha) * std::max(0.0f, dot(wo, m)) * ggxD(m.z, alpha) / wo.z;
}

// Refraction of w (pointing away) through the interface with normal n on
// w's side and relative index etap; false on total internal reflection.
bool refractDir(const Vec3& w, const Vec3& n, float etap, Vec3& out) {
  float cosI = dot(n, w);
  float sin2I = std::max(0.0f, 1 - cosI * cosI);
  // Snell's law in squared sines. From the dense side with etap = 1 / 1.5, sin2I = 0.5 gives
  // 1.125, which is total reflection.
  float sin2T = sin2I / (etap * etap);
  if (sin2T >= 1) return false;
  float cosT = std::sqrt(1 - sin2T);
  out = -w / etap + (cosI / etap - cosT) * n;
  return true;
}

// Cosine-weighted hemisphere direction (Malley's method over the concentric disk).
Vec3 cosineHemisphere(float u1, float u2) {
  float a = 2 * u1 - 1, b = 2 * u2 - 1;
  float r = 0, phi = 0;
  // The centre of the square is handled apart, since both branches would divide zero by zero. It
  // maps to the normal (0, 0, 1).
  if (a != 0 || b != 0) {
    if (std::fabs(a) > std::fabs(b)) {
      // r may be negative, which places the point on the opposite side of the disk without extra
      // cases.
      r = a;
      phi = (kPi / 4) * (b / a);
    } else {
      r = b;
      phi = kPi / 2 - (kPi / 4) * (a / b);
    }
  }
  float x = r * std::cos(phi), y = r * std::sin(phi);
  return Vec3(x, y, std::sqrt(std::max(0.0f, 1 - x * x - y * y)));
}

Vec3 fresnelValue(const Lobe& l, float cosTheta) {
  switch (l.fresnel) {
    case FresnelMode::None: return Vec3(1);
    case FresnelMode::Dielectric: return Vec3(fresnelDielectric(cosTheta, l.eta));
    case FresnelMode::Schlick: {
      float c = 1 - clamp01(cosTheta);
      float c5 = c * c * c * c * c;
      // With f0 = 0.04 and a cosine of 0.5, c5 is 0.03125 and the result 0.07; at grazing angles
      // it rises to 1.
      return l.f0 + (Vec3(1) - l.f0) * c5;
    }
  }
  return Vec3(1);
}

// f * |cos wi| and the density of one non-delta lobe, local directions.
Vec3 evalLobe(const Lobe& l, Vec3 wo, Vec3 wi, float& pdf) {
  pdf = 0;
  if (l.type == LobeType::RoughDielectric) {
    bool entering = wo.z > 0;
    // Seen from inside, both directions are negated so the formulas below can assume wo.z > 0, and
    // the index ratio is inverted to match.
    if (!entering) {
      wo = -wo;
      wi = -wi;
    }
    float etap = entering ? l.eta : 1 / l.eta;
    bool reflection = wi.z > 0;
    // The microfacet normal that would link the two directions: the half vector for reflection,
    // the index-weighted one for refraction. It is then turned to the upper side.
    Vec3 m = reflection ? normalize(wo + wi) : normalize(wi * etap + wo);
    if (m.z < 0) m = -m;
    float dOM = dot(wo, m), dIM = dot(wi, m);
    // Refuses pairs that face the back of the microfacet, or whose sides of it do not fit
    // reflection or refraction.
    if (dOM <= 0 || (reflection ? dIM <= 0 : dIM >= 0)) return Vec3(0);
    float F = fresnelDielectric(dOM, etap);
    float D = ggxD(m.z, l.alpha);
    float G = ggxG2(wo.z, std::fabs(wi.z), l.alpha);
    float pm = visibleNormalPdf(wo, m, l.alpha);
    if (reflection) {
      // Dividing by 4 * dOM turns the density of the normal into one over wi. The factor F matches
      // the chance with which sample chooses reflection.
      pdf = F * pm / (4 * dOM);
      return l.weight * (F * D * G / (4 * wo.z));
    }
    float denom = dIM + dOM / etap;
    denom *= denom;
    pdf = (1 - F) * pm * std::fabs(dIM) / denom;
    // The division by etap squared accounts for radiance changing as it crosses the interface; the
    // smooth dielectric in sample applies the same factor.
    float v = (1 - F) * D * G * std::fabs(dIM) * dOM / (wo.z * denom * etap * etap);
    return l.weight * v;
  }
  // Reflection and diffuse transmission lobes are two-sided: mirror the
  // directions to the side of wo.
  if (wo.z < 0) {
    wo.z = -wo.z;
    wi.z = -wi.z;
  }
  switch (l.type) {
    case LobeType::Diffuse:
      if (wi.z <= 0) return Vec3(0);
      pdf = wi.z * kInvPi;
      return l.weight * (wi.z * kInvPi);
    case LobeType::DiffuseTransmission:
      if (wi.z >= 0) return Vec3(0);
      pdf = -wi.z * kInvPi;
      return l.weight * (-wi.z * kInvPi);
    case LobeType::Glossy: {
      if (wi.z <= 0 || wo.z <= 0) return Vec3(0);
      Vec3 m = normalize(wo + wi);
      float dOM = dot(wo, m);
      if (dOM <= 0) return Vec3(0);
      float D = ggxD(m.z, l.alpha);
      // The visible normal density divided by 4 * dOM, with dOM cancelled.
      pdf = ggxG1(wo.z, l.alpha) * D / (4 * wo.z);
      float G = ggxG2(wo.z, wi.z, l.alpha);
      return l.weight * fresnelValue(l, dOM) * (D * G / (4 * wo.z));
    }
    default: return Vec3(0);
  }
}

}  // namespace

// Unpolarised reflectance for a signed cosine; a negative one means the ray arrives from inside,
// so eta is inverted. At normal incidence with eta = 1.5 both terms are 0.2 in size and the result
// is 0.04. Total internal reflection returns 1.
float fresnelDielectric(float cosThetaI, float eta) {
  cosThetaI = std::max(-1.0f, std::min(1.0f, cosThetaI));
  if (cosThetaI < 0) {
    eta = 1 / eta;
    cosThetaI = -cosThetaI;
  }
  float sin2T = (1 - cosThetaI * cosThetaI) / (eta * eta);
  if (sin2T >= 1) return 1;
  float cosT = std::sqrt(std::max(0.0f, 1 - sin2T));
  float rParl = (eta * cosThetaI - cosT) / (eta * cosThetaI + cosT);
  float rPerp = (cosThetaI - eta * cosT) / (cosThetaI + eta * cosT);
  return 0.5f * (rParl * rParl + rPerp * rPerp);
}

// Lobes that are black, not finite or beyond kMaxLobes are dropped silently, so the order of
// adding matters once the list is full.
void Bsdf::add(const Lobe& lobe) {
  if (count_ >= kMaxLobes || isBlack(lobe.weight) || !isFinite(lobe.weight)) return;
  lobes_[count_++] = lobe;
}

// Scales the lobes from index from onwards, so a group added later can be weighted without
// touching earlier ones.
void Bsdf::scale(const Vec3& s, int from) {
  for (int i = from; i < count_; ++i) lobes_[i].weight *= s;
}

bool Bsdf::hasSmooth() const {
  for (int i = 0; i < count_; ++i)
    if (!isDelta(lobes_[i].type)) return true;
  return false;
}

bool Bsdf::hasDelta() const {
  for (int i = 0; i < count_; ++i)
    if (isDelta(lobes_[i].type)) return true;
  return false;
}

Vec3 Bsdf::transparency() const {
  Vec3 t(0);
  for (int i = 0; i < count_; ++i)
    if (lobes_[i].type == LobeType::Transparent) t += lobes_[i].weight;
  return t;
}

// The floor keeps the total above zero whenever there is a lobe, so the divisions by it are
// defined.
float Bsdf::pickWeight(int i) const { return std::max(1e-6f, luminance(lobes_[i].weight)); }

Vec3 Bsdf::evaluate(const Vec3& wo, const Vec3& wi, float& pdf) const {
  pdf = 0;
  Vec3 f(0);
  float total = 0;
  for (int i = 0; i < count_; ++i) total += pickWeight(i);
  if (total <= 0) return f;
  bool sameSide = dot(wo, ng_) * dot(wi, ng_) > 0;
  for (int i = 0; i < count_; ++i) {
    const Lobe& l = lobes_[i];
    if (isDelta(l.type)) continue;
    // The geometric normal decides between reflection and transmission, so a tilted shading frame
    // cannot leak light through the surface. Rough dielectrics do both and are let through.
    if (l.type != LobeType::RoughDielectric && sameSide == transmits(l.type)) continue;
    float p = 0;
    f += evalLobe(l, l.frame.toLocal(wo), l.frame.toLocal(wi), p);
    // The total includes delta lobes, so with a delta lobe present this density integrates to less
    // than one; the rest is the chance of picking that lobe.
    pdf += p * pickWeight(i) / total;
  }
  return f;
}

bool Bsdf::sample(const Vec3& wo, float u0, float u1, float u2, BsdfSample& out) const {
  if (count_ == 0) return false;
  float total = 0;
  for (int i = 0; i < count_; ++i) total += pickWeight(i);
  float target = u0 * total, acc = 0;
  int chosen = count_ - 1;
  for (int i = 0; i < count_; ++i) {
    float w = pickWeight(i);
    if (target < acc + w) {
      chosen = i;
      break;
    }
    acc += w;
  }
  float pick = pickWeight(chosen) / total;
  // The position within the chosen lobe's interval serves as a fresh random number. With weights 1
  // and 3 and u0 = 0.5, target is 2, the second lobe is chosen and ur = (2 - 1) / 3. The upper
  // clamp keeps it below 1.
  float ur = std::min(0.99999994f, std::max(0.0f, (target - acc) / pickWeight(chosen)));
  const Lobe& l = lobes_[chosen];
  Vec3 wol = l.frame.toLocal(wo);
  Vec3 wil;
  switch (l.type) {
    case LobeType::Transparent:
      out.wi = -wo;
      out.weight = l.weight / pick;
      out.pdf = pick;
      out.kind = kScatterTransmission | kScatterSpecular | kScatterTransparent;
      return true;
    case LobeType::Mirror: {
      float s = wol.z < 0 ? -1.0f : 1.0f;
      wil = Vec3(-wol.x, -wol.y, wol.z);
      out.wi = l.frame.toWorld(wil);
      // A tilted shading normal can send the mirrored ray below the real surface; such samples are
      // refused.
      if (dot(out.wi, ng_) * dot(wo, ng_) <= 0) return false;
      out.weight = l.weight * fresnelValue(l, wol.z * s) / pick;
      out.pdf = pick;
      out.kind = kScatterReflection | kScatterSpecular;
      return true;
    }
    case LobeType::Dielectric: {
      float F = fresnelDielectric(wol.z, l.eta);
      if (ur < F) {
        wil = Vec3(-wol.x, -wol.y, wol.z);
        // Reflection is chosen with probability F, which cancels the F in the value, so neither
        // branch multiplies by it.
        out.weight = l.weight / pick;
        out.kind = kScatterReflection | kScatterSpecular;
      } else {
        bool entering = wol.z > 0;
        float etap = entering ? l.eta : 1 / l.eta;
        if (!refractDir(wol, Vec3(0, 0, entering ? 1.0f : -1.0f), etap, wil)) return false;
        out.weight = l.weight / (pick * etap * etap);
        out.kind = kScatterTransmission | kScatterSpecular;
      }
      out.wi = l.frame.toWorld(wil);
      out.pdf = pick;
      return true;
    }
    case LobeType::Diffuse:
    case LobeType::DiffuseTransmission: {
      wil = cosineHemisphere(u1, u2);
      // The sampled direction lies on the +z side. Diffuse flips it when wo is below the surface,
      // transmission when wo is above.
      bool flip = (wol.z < 0) != (l.type == LobeType::DiffuseTransmission);
      if (flip) wil.z = -wil.z;
      out.kind = l.type == LobeType::Diffuse ? kScatterReflection : kScatterTransmission;
      break;
    }
    case LobeType::Glossy: {
      float s = wol.z < 0 ? -1.0f : 1.0f;
      Vec3 w = Vec3(wol.x, wol.y, wol.z * s);
      Vec3 m = sampleVisibleNormal(w, l.alpha, u1, u2);
      wil = reflect(w, m);
      // Reflection at a steep microfacet can point into the surface; that sample is lost and not
      // redrawn.
      if (wil.z <= 0) return false;
      wil.z *= s;
      out.kind = kScatterReflection;
      break;
    }
    case LobeType::RoughDielectric: {
      bool entering = wol.z > 0;
      Vec3 w = entering ? wol : -wol;
      float etap = entering ? l.eta : 1 / l.eta;
      Vec3 m = sampleVisibleNormal(w, l.alpha, u1, u2);
      float F = fresnelDielectric(dot(w, m), etap);
      if (ur < F) {
        wil = reflect(w, m);
        if (wil.z <= 0) return false;
        out.kind = kScatterReflection;
      } else {
        if (!refractDir(w, m, etap, wil) || wil.z >= 0) return false;
        out.kind = kScatterTransmission;
      }
      if (!entering) wil = -wil;
      break;
    }
  }
  out.wi = l.frame.toWorld(wil);
  float pdf = 0;
  // The value and density cover all non-delta lobes and not just the chosen one, which lowers
  // noise where lobes overlap. Written as !(pdf > 0), the test below also refuses NaN.
  Vec3 f = evaluate(wo, out.wi, pdf);
  if (!(pdf > 0) || isBlack(f)) return false;
  out.pdf = pdf;
  out.weight = f / pdf;
  return true;
}

}  // namespace kelvane

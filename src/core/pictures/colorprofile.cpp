// SPDX-License-Identifier: GPL-3.0-or-later
#include "pictures/colorprofile.h"

#include <QColorSpace>

#include <lcms2.h>

#include <array>
#include <cmath>
#include <memory>
#include <vector>

namespace vellumo {

namespace {

// Brings pixels into sRGB with LittleCMS, for RGB pictures in ConvertToSrgb and for CMYK bytes in
// CmykToSrgb. Both open the embedded profile from memory, build a transform to sRGB and run it row
// by row, writing into the picture's own memory. Without a usable profile the first leaves the
// picture alone, while the second falls back to simple arithmetic. Profiles and transforms are
// held in unique_ptr aliases, so early returns release the LittleCMS handles too.
struct ProfileCloser
{
    void operator()(void *p) const { cmsCloseProfile(p); }
};
using Profile = std::unique_ptr<void, ProfileCloser>;

struct TransformDeleter
{
    void operator()(void *t) const { cmsDeleteTransform(t); }
};
using Transform = std::unique_ptr<void, TransformDeleter>;

Profile openProfile(const QByteArray &icc)
{
    // An ICC profile begins with a 128-byte header and a 4-byte tag count, so anything shorter
    // than 132 bytes is refused. An empty array, meaning no profile, ends here too.
    if (icc.size() < 132 || icc.size() > kMaxIccProfileBytes)
        return {};
    return Profile(cmsOpenProfileFromMem(icc.constData(), cmsUInt32Number(icc.size())));
}

// The tag belongs to the profile: it must not be freed, and it is gone once the profile is closed.
// Null means the tag is missing or unreadable.
const cmsCIEXYZ *colorant(cmsHPROFILE profile, cmsTagSignature tag)
{
    return static_cast<const cmsCIEXYZ *>(cmsReadTag(profile, tag));
}

const cmsToneCurve *curve(cmsHPROFILE profile, cmsTagSignature tag)
{
    return static_cast<const cmsToneCurve *>(cmsReadTag(profile, tag));
}

// Whether a matrix profile describes sRGB itself (as most cameras and editors embed it): its pictures need
// no conversion, which saves a pass over every pixel of most photos.
bool isSrgb(cmsHPROFILE profile)
{
    if (!cmsIsMatrixShaper(profile))
        return false;
    const Profile srgb(cmsCreate_sRGBProfile());
    constexpr std::array<cmsTagSignature, 3> kColorants = {cmsSigRedColorantTag, cmsSigGreenColorantTag,
                                                           cmsSigBlueColorantTag};
    constexpr std::array<cmsTagSignature, 3> kCurves = {cmsSigRedTRCTag, cmsSigGreenTRCTag, cmsSigBlueTRCTag};
    for (size_t i = 0; i < 3; ++i) {
        const cmsCIEXYZ *a = colorant(profile, kColorants[i]);
        const cmsCIEXYZ *b = colorant(srgb.get(), kColorants[i]);
        if (!a || !b || std::abs(a->X - b->X) > 0.002 || std::abs(a->Y - b->Y) > 0.002 ||
            std::abs(a->Z - b->Z) > 0.002)
            return false;
        const cmsToneCurve *ca = curve(profile, kCurves[i]);
        const cmsToneCurve *cb = curve(srgb.get(), kCurves[i]);
        if (!ca || !cb)
            return false;
        // Compares the curves at 17 evenly spaced points from 0 to 1, so curves stored in
        // different forms, a table or a formula, can still match.
        for (int k = 0; k <= 16; ++k) {
            const float x = float(k) / 16.0f;
            if (std::abs(cmsEvalToneCurveFloat(ca, x) - cmsEvalToneCurveFloat(cb, x)) > 0.002f)
                return false;
        }
    }
    return true;
}

} // namespace

bool ConvertToSrgb(QImage &image, const QByteArray &icc)
{
    if (image.isNull())
        return false;
    const Profile source = openProfile(icc);
    // isSrgb comes last since it does the most work. All these tests run before the first pixel
    // changes, so a refused profile leaves the picture as it was.
    if (!source || cmsGetColorSpace(source.get()) != cmsSigRgbData ||
        !cmsIsIntentSupported(source.get(), INTENT_PERCEPTUAL, LCMS_USED_AS_INPUT) || isSrgb(source.get()))
        return false;
    const Profile srgb(cmsCreate_sRGBProfile());
    const Transform transform(cmsCreateTransform(source.get(), TYPE_BGRA_8, srgb.get(), TYPE_BGRA_8,
                                                 INTENT_PERCEPTUAL, cmsFLAGS_COPY_ALPHA));
    if (!transform)
        return false;
    // The profile describes colours, not colours scaled by their coverage: premultiplied pixels are taken
    // apart first, unless every pixel is opaque (then both are the same).
    const QImage::Format format = image.format();
    bool straight = format == QImage::Format_ARGB32 || format == QImage::Format_RGB32;
    if (!straight) {
        if (format == QImage::Format_ARGB32_Premultiplied && !image.hasAlphaChannel())
            straight = true;
        else
            image.convertTo(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
        if (image.isNull())
            return false;
    }
    for (int y = 0; y < image.height(); ++y) {
        uchar *line = image.scanLine(y);
        cmsDoTransform(transform.get(), line, line, cmsUInt32Number(image.width()));
    }
    // Back to premultiplied pixels; pictures of other formats (palettes, 16 bits a channel) stay in 32-bit
    // ARGB, which the loader turns into its own format next: a palette would be made again, and lossily.
    if (format == QImage::Format_ARGB32_Premultiplied && image.format() != format)
        image.convertTo(format);
    image.setColorSpace(QColorSpace(QColorSpace::SRgb));
    return true;
}

void CmykToSrgb(QImage &image, const QByteArray &icc, bool inverted)
{
    if (image.isNull() || image.depth() != 32)
        return;
    const int width = image.width();
    Transform transform;
    if (const Profile source = openProfile(icc); source && cmsGetColorSpace(source.get()) == cmsSigCmykData) {
        const Profile srgb(cmsCreate_sRGBProfile());
        // A transform works on after its profiles are closed, so both may go at the end of this
        // block.
        transform.reset(cmsCreateTransform(source.get(), inverted ? TYPE_CMYK_8_REV : TYPE_CMYK_8, srgb.get(),
                                           TYPE_BGRA_8, INTENT_PERCEPTUAL, cmsFLAGS_BLACKPOINTCOMPENSATION));
    }
    std::vector<uchar> cmyk(size_t(width) * 4);
    for (int y = 0; y < image.height(); ++y) {
        uchar *line = image.scanLine(y);
        if (transform) {
            // Ink bytes and colour bytes share the same row, so the inks are copied out before the
            // transform writes over them.
            std::copy(line, line + cmyk.size(), cmyk.begin());
            cmsDoTransform(transform.get(), cmyk.data(), line, cmsUInt32Number(width));
            // Without cmsFLAGS_COPY_ALPHA the transform leaves the fourth byte alone, and that
            // byte still holds the K value, so it is set to opaque here.
            for (int x = 0; x < width; ++x)
                line[4 * x + 3] = 0xFF;
            continue;
        }
        auto *pixel = reinterpret_cast<QRgb *>(line);
        for (int x = 0; x < width; ++x) {
            int c = line[4 * x], m = line[4 * x + 1], ye = line[4 * x + 2], k = line[4 * x + 3];
            if (!inverted) {
                c = 255 - c;
                m = 255 - m;
                ye = 255 - ye;
                k = 255 - k;
            }
            // All four values now count the light left over, 255 meaning no ink. Full cyan with K
            // ink 128 gives c = 0, m = ye = 255 and k = 127, so the pixel is (0, 127, 127).
            pixel[x] = qRgb(c * k / 255, m * k / 255, ye * k / 255);
        }
    }
}

} // namespace vellumo

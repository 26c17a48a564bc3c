// SPDX-License-Identifier: GPL-3.0-or-later
#include "cardids.h"

#include "i18n/captions.h"

#include <optional>

namespace vellumo {

// Reverse ids are folded onto face ids first, so one set of ranges serves both sides: 1301 becomes
// 301, a picture, and 3000 becomes 2000, the map. The ranges do not overlap, so the order of the
// tests is free; ids in the gaps, such as 31 or 400, are Unknown.
TLayerKind LayerKindOfId(int tag)
{
    using namespace CardIds;
    const int id = FaceId(tag);
    if (id >= kContactFirst && id <= kContactLast)
        return TLayerKind::ContactText;
    if (id >= kFreeTextFirst && id <= kFreeTextLast)
        return TLayerKind::FreeText;
    if (id >= kPictureFirst && id <= kPictureLast)
        return TLayerKind::Picture;
    if (id >= kOvalFirst && id <= kOvalLast + 1)
        return TLayerKind::Oval;
    if (id == kGrid)
        return TLayerKind::Grid;
    if (id >= kLineFirst && id <= kLineLast + 1)
        return TLayerKind::Line;
    if (id >= kRectangleFirst && id <= kRectangleLast + 1)
        return TLayerKind::Rectangle;
    if (id == kMap)
        return TLayerKind::Map;
    return TLayerKind::Unknown;
}

namespace {

// The one table behind both the key and the text of a caption, so the two cannot disagree about
// which kinds are known.
std::optional<TCaption> CardKindCaption(int kind)
{
    switch (kind) {
    case ckBusinessCard:
        return TCaption::CAPTION_STATUS_BC;
    case ckContactCard:
        return TCaption::CAPTION_STATUS_CONTACT;
    case ckCompanyCard:
        return TCaption::CAPTION_STATUS_COMPANY;
    case ckBadge:
        return TCaption::CAPTION_STATUS_BADGE;
    default:
        return std::nullopt;
    }
}

} // namespace

QString CardKindCaptionKey(int kind)
{
    const auto caption = CardKindCaption(kind);
    return caption ? CaptionKey(*caption) : QString();
}

QString CardKindDefaultCaption(int kind)
{
    const auto caption = CardKindCaption(kind);
    return caption ? Tr(*caption) : QString();
}

// Expects a face id: 1010 would match nothing, so callers convert reverse ids first. A badge keeps
// company, person, job and info; business cards and unknown kinds hide nothing.
bool CardKindHidesContactText(int kind, int contactId)
{
    using namespace CardIds;
    switch (kind) {
    case ckContactCard:
        return contactId == kCompany;
    case ckCompanyCard:
        return contactId == kPerson || contactId == kJob;
    case ckBadge:
        return contactId == kSlogan || contactId == kDescription || contactId == kAddress ||
               contactId == kSite || contactId == kPhone1 || contactId == kPhone2 || contactId == kEmail;
    default:
        return false;
    }
}

} // namespace vellumo

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace vellumo {

// Layer ids (`Tag`). The id range gives the kind of object; on the reverse side every id is the
// face id plus kReverseIdOffset. Undo records, the card file and the property panels find layers by id.
namespace CardIds {

inline constexpr int kReverseIdOffset = 1000;

// Contact-field texts, in the order of the contact fields (company first).
inline constexpr int kCompany = 10;
inline constexpr int kSlogan = 11;
inline constexpr int kDescription = 12;
inline constexpr int kAddress = 13;
inline constexpr int kSite = 14;
inline constexpr int kPerson = 15;
inline constexpr int kJob = 16;
inline constexpr int kPhone1 = 17;
inline constexpr int kPhone2 = 18;
inline constexpr int kEmail = 19;
inline constexpr int kInfo = 20;
inline constexpr int kContactFirst = kCompany;
inline constexpr int kContactLast = kInfo;
inline constexpr int kContactCount = kContactLast - kContactFirst + 1;

inline constexpr int kFreeTextFirst = 21;
inline constexpr int kFreeTextLast = 30;
inline constexpr int kPictureFirst = 301;
inline constexpr int kPictureLast = 311;
inline constexpr int kOvalFirst = 501;
inline constexpr int kOvalLast = 510;
inline constexpr int kGrid = 700;
inline constexpr int kLineFirst = 801;
inline constexpr int kLineLast = 810;
inline constexpr int kRectangleFirst = 901;
inline constexpr int kRectangleLast = 910;
inline constexpr int kMap = 2000;

} // namespace CardIds

enum class TLayerKind
{
    Unknown,
    ContactText,
    FreeText,
    Picture,
    Oval,
    Grid,
    Line,
    Rectangle,
    Map,
};

// Whether an id belongs to the reverse side. The map id 2000 is a face id; its reverse twin is 3000.
inline constexpr bool IsReverseId(int tag)
{
    return (tag >= 1000 && tag < 2000) || tag >= 3000;
}

// The face id of a layer of either side.
inline constexpr int FaceId(int tag)
{
    return IsReverseId(tag) ? tag - CardIds::kReverseIdOffset : tag;
}

// The id of the same object on the given side.
inline constexpr int SideId(int faceId, bool reverse)
{
    return reverse ? faceId + CardIds::kReverseIdOffset : faceId;
}

// The kind of object an id stands for, on either side. Shape readers accept one id beyond the top of
// each shape range (511, 811, 911).
TLayerKind LayerKindOfId(int tag);

// For a contact-field text (10..20 or 1010..1020) its index 0..10 among the contact fields, else -1.
inline constexpr int ContactFieldIndex(int tag)
{
    const int face = FaceId(tag);
    return face >= CardIds::kContactFirst && face <= CardIds::kContactLast ? face - CardIds::kContactFirst
                                                                           : -1;
}

// Card kinds (`Kind`): each has its own folders and hides some contact texts.
enum TCardKind : int
{
    ckBusinessCard = 1,
    ckContactCard = 2,
    ckCompanyCard = 3,
    ckBadge = 4,
};

inline constexpr bool IsValidCardKind(int kind)
{
    return kind >= ckBusinessCard && kind <= ckBadge;
}

// The caption-table key of the kind's status-bar caption and its text; empty for an unknown kind.
QString CardKindCaptionKey(int kind);
QString CardKindDefaultCaption(int kind);

// Whether the kind hides the contact text with this face id (10..20) when a card is loaded without
// stored visibility flags.
bool CardKindHidesContactText(int kind, int contactId);

} // namespace vellumo

// SPDX-License-Identifier: GPL-3.0-or-later
#include "cardinfo.h"

namespace vellumo {

// Reuses the const look-up so the mapping exists once; the cast only gives back write access the
// caller already had.
QString *TCardInfo::ContactText(int tag)
{
    return const_cast<QString *>(static_cast<const TCardInfo *>(this)->ContactText(tag));
}

const QString *TCardInfo::ContactText(int tag) const
{
    // The case order must follow the id order in cardids.h: 17 and 1017 both give index 7, the
    // first phone.
    switch (ContactFieldIndex(tag)) {
    case 0:
        return &text_CompanyName;
    case 1:
        return &text_Slogan;
    case 2:
        return &text_Description;
    case 3:
        return &text_Adress;
    case 4:
        return &text_Site;
    case 5:
        return &text_FIO;
    case 6:
        return &text_Job;
    case 7:
        return &text_Phone1;
    case 8:
        return &text_Phone2;
    case 9:
        return &text_EMail;
    case 10:
        return &text_Info;
    default:
        return nullptr;
    }
}

// The second colour, style, frame colour and size, margin, card size, logo kind and texts keep
// their values.
void CleanCard(TCardInfo &card)
{
    card.BGType = 0;
    card.BGColor1 = 0xFFFFFF;
    card.UseFrame = false;
    card.BGPictureTexture.clear();
    card.BGPictureTemplate.clear();
    card.BGPictureUser.clear();
}

} // namespace vellumo

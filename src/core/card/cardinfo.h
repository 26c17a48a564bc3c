// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/colors.h"
#include "card/cardids.h"

#include <QString>

#include <array>

namespace vellumo {

// The record kept per side beside the side itself: the card size (only the face's is used), a mirror
// of the background as the background panel shows it, the logo kind and the eleven contact texts.
struct TCardInfo
{
    int CardH = 50; // mm
    int CardW = 90; // mm
    int BGType = 0; // a TFillMode value
    TColor BGColor1 = 0xFFFFFF;
    TColor BGColor2 = 0xFFFFFF;
    int BGStyle = 0; // two-colour style 0..11
    QString BGPictureTexture;
    QString BGPictureTemplate;
    QString BGPictureUser;
    bool UseFrame = false;
    TColor FrameColor = 0xFFFFFF;
    int FrameSize = 0;    // mm
    double Borders = 3.0; // margin, mm
    int LogoType = 1;     // 1 no logo, 2 from a file, 3 from the catalogue

    QString text_CompanyName;
    QString text_Slogan;
    QString text_Description;
    QString text_Adress;
    QString text_Site;
    QString text_FIO;
    QString text_Job;
    QString text_Phone1;
    QString text_Phone2;
    QString text_EMail;
    QString text_Info;

    // The contact text of a contact-field id of either side (10..20, 1010..1020); null for other ids.
    QString *ContactText(int tag);
    const QString *ContactText(int tag) const;

    bool operator==(const TCardInfo &) const = default;
};

// Resets the background part of a record: solid white, no frame, no pictures.
void CleanCard(TCardInfo &card);

} // namespace vellumo

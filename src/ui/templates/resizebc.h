// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

#include <functional>

namespace vellumo {

class TCardEditor;
class TCardSizeBox;

// "Изменение размера": gives the open card another size and scales every object of both sides to it.
// The orientation of the card stays: a preset is turned to it, a typed size of the other orientation is
// refused. The bleed fields are only remembered; the card keeps its bleed.
class TfrmResizeBC : public QDialog
{
    Q_OBJECT

public:
    TfrmResizeBC(TCardEditor &editor, bool inches, bool useBleed, int bleedMm, QWidget *parent = nullptr);

    TCardSizeBox &SizeBox() const { return *mBox; }

    // "Применить": the size check, the orientation rule, then `ResizeCard`; closes with OK when the card
    // was resized. False when the dialog stays open.
    bool Apply();

    // Messages go here (text, warning icon); a message box by default.
    void setMessageHandler(std::function<void(const QString &, bool)> handler) { mTell = std::move(handler); }

    int OldW() const { return mOldW; }
    int OldH() const { return mOldH; }

private:
    void Tell(const QString &text, bool warning = false);

    TCardEditor &mEditor;
    TCardSizeBox *mBox = nullptr;
    int mOldW = 0;
    int mOldH = 0;
    std::function<void(const QString &, bool)> mTell;
};

} // namespace vellumo

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "editing/cardeditor.h"

#include <QColor>
#include <QDialog>

#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;

namespace vellumo {

class TKDShape;
struct TColorScheme;

// The hue and saturation/value picker of the design dialog: a square of saturation (left to right)
// and value (bottom to top) for the hue of the strip beside it.
class THsvBox : public QWidget
{
    Q_OBJECT

public:
    explicit THsvBox(QWidget *parent = nullptr);

    QColor color() const { return mColor; }
    int hue() const { return mHue; }
    // Moves the picker to the colour (the hue of a grey stays).
    void setColor(const QColor &color);

    QSize sizeHint() const override { return {150, 110}; }

Q_SIGNALS:
    void colorChanged(const QColor &color);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    QRect SquareRect() const;
    QRect StripRect() const;
    void PickAt(QPoint point, bool strip);

    int mHue = 120;
    int mSaturation = 60;
    int mValue = 235;
    // The colour picked or set; a colour set from outside is kept exactly.
    QColor mColor = QColor::fromHsv(120, 60, 235);
    bool mDraggingStrip = false;
};

// The design dialog (`TMasterForm`, "Настройка дизайна"): one font and colour for the company name and
// the person's name, another for the other contact texts, a background colour, and which of them are
// applied; a small preview shows the choice. The caller applies the result (TCardEditor::ApplyDesign).
class TMasterForm : public QDialog
{
    Q_OBJECT

public:
    // Asks the user for a colour, starting from `initial`; nothing when cancelled. Tests replace it.
    using ColorDialog = std::function<std::optional<QColor>(const QColor &initial, QWidget *parent)>;

    explicit TMasterForm(QWidget *parent = nullptr);

    // The font a list starts with: "Tahoma" when installed, else the first installed font.
    static QString DefaultFont();

    QString MainFont() const;
    void setMainFont(const QString &family);
    QString OtherFont() const;
    void setOtherFont(const QString &family);
    QColor MainColor() const { return mMainColor; }
    QColor OtherColor() const { return mOtherColor; }
    // The colours as a swatch takes them (shown, the preview refreshed).
    void setMainColor(const QColor &color);
    void setOtherColor(const QColor &color);
    QColor BackgroundColor() const;
    void setBackgroundColor(const QColor &color);

    void setColorDialog(const ColorDialog &dialog);
    // Opens the colour dialog for the main (`main`) or the other colour, as a click on its swatch does.
    void ChooseColor(bool main);

    // A ready colour scheme taken into the dialog: its background becomes the preview's background and
    // the picker's colour, its heading colour the main colour and its text colour the other colour.
    void TakeScheme(const TColorScheme &scheme);
    // Shows the scheme window (`TShemColor`), whose buttons call TakeScheme; QDialog::exec unless replaced.
    using DialogRunner = std::function<int(QDialog &)>;
    void setDialogRunner(DialogRunner runner) { mRunDialog = std::move(runner); }
    void ShowSchemes();

    // Starts from a card's own design (CurrentDesignStyle): its fonts (a font the system lacks is offered
    // under its name all the same, so that applying keeps it), its text colours and its background
    // colour. An empty font keeps the list's default; what is applied keeps its defaults.
    void StartFrom(const TCardEditor::TDesignStyle &style);

    // What "Применить" applies.
    TCardEditor::TDesignStyle Choice() const;

    // The preview's label of a text ("lblPrevCompany" ...) and its background.
    QLabel *PreviewLabel(const char *name) const;
    QFrame *Preview() const { return mPreview; }

private:
    void RefreshMain();
    void RefreshOther();
    void RefreshBackground();

    QComboBox *mMainFont;
    QComboBox *mOtherFont;
    TKDShape *mMainSwatch;
    TKDShape *mOtherSwatch;
    THsvBox *mHsv;
    QFrame *mPreview;
    QCheckBox *mAppFont;
    QCheckBox *mAppTxColor;
    QCheckBox *mAppBack;
    QColor mMainColor = QColor(255, 66, 66);
    QColor mOtherColor = QColor(110, 110, 110);
    DialogRunner mRunDialog;
};

} // namespace vellumo

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QImage>

class QLabel;

namespace vellumo {

class TPageBC;
struct CardGeometry;

// The full-screen preview: the side shown in the editor, flattened and fitted to a black, borderless,
// maximised window. Escape or a click closes it.
class TFull : public QDialog
{
    Q_OBJECT

public:
    TFull(const TPageBC &side, const CardGeometry &geometry, QWidget *parent = nullptr);

    // The flattened side, before it is fitted to the window.
    const QImage &sideImage() const { return mSide; }
    // The picture shown now, fitted and centred on black.
    QImage shownImage() const;

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void Build();

    const TPageBC &mSideModel;
    const CardGeometry &mGeometry;
    QImage mSide;
    QLabel *mBuilding = nullptr;
    bool mBuilt = false;
};

} // namespace vellumo

// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/commandicons.h"

#include <QAction>
#include <QEvent>
#include <QFile>
#include <QIconEngine>
#include <QPainter>
#include <QPalette>
#include <QPointer>
#include <QSet>
#include <QSvgRenderer>
#include <QToolButton>
#include <QWidget>

namespace vellumo {

namespace {

// The icons are compiled into the program; their files are named after the commands.
QString IconResource(QStringView actionName)
{
    // The two fixed parts frame the name unchanged: "actSave" becomes
    // ":/icons/commands/actSave.svg". The name must have passed IsCommandName first, because
    // nothing is checked here.
    return QStringLiteral(":/icons/commands/") + actionName + QStringLiteral(".svg");
}

// Draws one outline icon in one colour per mode. The icons are drawn with strokes only, so painting the
// colour through the rendered alpha keeps their anti-aliased edges.
class TintedSvgEngine : public QIconEngine
{
public:
    // The engine keeps the SVG source instead of a finished picture, so each request can be
    // rendered at exactly the pixel size it needs.
    TintedSvgEngine(QByteArray svg, QColor normal, QColor disabled)
        : mSvg(std::move(svg)), mNormal(normal), mDisabled(disabled)
    {}

    QIconEngine *clone() const override { return new TintedSvgEngine(mSvg, mNormal, mDisabled); }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        // The scale comes from the device painted on, so a 24x24 icon on a screen with ratio 2 is
        // rendered at 48x48 pixels instead of being stretched. Without a device the ratio is 1.
        const qreal scale = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        painter->drawPixmap(rect, scaledPixmap(rect.size(), mode, state, scale));
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1.0);
    }

    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State, qreal scale) override
    {
        const QSize pixels = (QSizeF(size) * scale).toSize();
        // An empty size, also one that rounds to zero, gives a null pixmap, since no painter can
        // work on an empty image.
        if (pixels.isEmpty())
            return QPixmap();
        QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds undefined pixels, and the tinting below relies on the alpha being
        // zero wherever no stroke is drawn.
        image.fill(Qt::transparent);
        QSvgRenderer renderer(mSvg);
        {
            QPainter p(&image);
            renderer.render(&p, QRectF(QPointF(0, 0), QSizeF(pixels)));
            // SourceIn keeps the fill only in proportion to the alpha already there: a stroke
            // pixel with half alpha gets the colour at half alpha, and an empty pixel stays empty.
            // The SVG's own colours are thereby lost.
            p.setCompositionMode(QPainter::CompositionMode_SourceIn);
            p.fillRect(image.rect(), mode == QIcon::Disabled ? mDisabled : mNormal);
        }
        // The painter's block has ended by now, so the image is no longer being painted on when it
        // is converted.
        QPixmap result = QPixmap::fromImage(image);
        // The ratio makes 48 pixels at scale 2 count as 24 logical units; without it the icon
        // would appear twice as large.
        result.setDevicePixelRatio(scale);
        return result;
    }

    QSize actualSize(const QSize &size, QIcon::Mode, QIcon::State) override { return size; }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override
    {
        return {QSize(16, 16), QSize(24, 24), QSize(32, 32), QSize(48, 48)};
    }

    bool isNull() override { return mSvg.isEmpty(); }

private:
    QByteArray mSvg;
    QColor mNormal;
    QColor mDisabled;
};

// Redraws a window's command icons when its palette changes.
class PaletteWatcher : public QObject
{
public:
    // The window is the watcher's parent, so the watcher is deleted with it and needs no other
    // owner.
    explicit PaletteWatcher(QWidget *window) : QObject(window) { window->installEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Setting icons does not change the palette, so this call does not lead back here. The
        // event is then passed on and the window still handles it.
        if (event->type() == QEvent::PaletteChange)
            ApplyCommandIcons(static_cast<QWidget *>(watched));
        return QObject::eventFilter(watched, event);
    }
};

// Object names are plain identifiers; anything else could name another resource.
bool IsCommandName(QStringView name)
{
    if (name.isEmpty())
        return false;
    for (QChar c : name) {
        // The ASCII limit also refuses letters of other alphabets, and a slash or a dot ends the
        // check, so a name cannot leave the icon folder.
        if (!(c.isLetterOrNumber() && c.unicode() < 128))
            return false;
    }
    return true;
}

QByteArray IconSource(QStringView actionName)
{
    if (!IsCommandName(actionName))
        return {};
    QFile file(IconResource(actionName));
    // The outline icons are a few hundred bytes; anything large is not one of them.
    constexpr qint64 kMaxIconBytes = 64 * 1024;
    // A missing or oversized file gives an empty array, which CommandIcon turns into a null icon.
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxIconBytes)
        return {};
    return file.readAll();
}

} // namespace

bool HasCommandIcon(QStringView actionName)
{
    return IsCommandName(actionName) && QFile::exists(IconResource(actionName));
}

QIcon CommandIcon(QStringView actionName, const QPalette &palette)
{
    QByteArray svg = IconSource(actionName);
    if (svg.isEmpty())
        return QIcon();
    // QIcon takes ownership of the engine. Both colours are copied now, so an icon does not follow
    // a later palette change and has to be made again.
    return QIcon(new TintedSvgEngine(std::move(svg), palette.color(QPalette::Active, QPalette::ButtonText),
                                     palette.color(QPalette::Disabled, QPalette::ButtonText)));
}

void ApplyCommandIcons(QWidget *window)
{
    if (!window)
        return;
    const QPalette palette = window->palette();
    // An action may be a child of the window and also be shown by several menus and tool bars; the
    // set makes sure it is handled once.
    QSet<QObject *> done;
    auto give = [&](QObject *object) {
        if (done.contains(object))
            return;
        done.insert(object);
        const QString name = object->objectName();
        // An object without an icon file keeps whatever icon it already has.
        if (!HasCommandIcon(name))
            return;
        if (auto *action = qobject_cast<QAction *>(object))
            action->setIcon(CommandIcon(name, palette));
        else if (auto *button = qobject_cast<QToolButton *>(object))
            button->setIcon(CommandIcon(name, palette));
    };
    for (QAction *action : window->findChildren<QAction *>())
        give(action);
    for (QToolButton *button : window->findChildren<QToolButton *>())
        give(button);
    // Actions owned elsewhere but shown in this window are reached through the widgets that show
    // them. findChildren leaves out the window itself, so it is added by hand.
    QList<QWidget *> widgets = window->findChildren<QWidget *>();
    widgets.prepend(window);
    for (QWidget *widget : std::as_const(widgets)) {
        for (QAction *action : widget->actions())
            give(action);
    }
    static const char kWatched[] = "vellumoCommandIconsWatched";
    // The watcher calls this function again at each palette change; without the mark every such
    // call would install one more watcher.
    if (!window->property(kWatched).toBool()) {
        window->setProperty(kWatched, true);
        new PaletteWatcher(window);
    }
}

} // namespace vellumo

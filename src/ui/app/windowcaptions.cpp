// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/windowcaptions.h"

#include "i18n/captions.h"

#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSet>
#include <QTabWidget>
#include <QToolBar>
#include <QWidget>

namespace vellumo {

namespace {

// The objects whose texts the window shows: its named descendants, and the actions that its widgets
// show even when another object owns them (an action added to a menu need not be the menu's child).
QList<QObject *> NamedObjects(QWidget *window)
{
    QList<QObject *> found;
    QSet<QObject *> seen;
    auto take = [&](QObject *object) {
        if (object && !object->objectName().isEmpty() && !seen.contains(object)) {
            seen.insert(object);
            found.append(object);
        }
    };
    QList<QWidget *> widgets = window->findChildren<QWidget *>();
    widgets.prepend(window);
    for (QObject *child : window->findChildren<QObject *>())
        take(child);
    for (QWidget *widget : std::as_const(widgets)) {
        for (QAction *action : widget->actions())
            take(action);
    }
    return found;
}

// A row's text; an empty one counts as none, so the control keeps its text.
std::optional<QString> Text(QStringView window, QStringView component, QStringView property)
{
    std::optional<QString> text = WindowText(window, component, property);
    if (text && text->isEmpty())
        return std::nullopt;
    return text;
}

void SetCaption(QObject *object, const QString &text)
{
    if (auto *action = qobject_cast<QAction *>(object))
        action->setText(text);
    else if (auto *menu = qobject_cast<QMenu *>(object))
        menu->setTitle(text);
    else if (auto *button = qobject_cast<QAbstractButton *>(object))
        button->setText(text);
    else if (auto *label = qobject_cast<QLabel *>(object))
        label->setText(text);
    else if (auto *group = qobject_cast<QGroupBox *>(object))
        group->setTitle(text);
    else if (auto *bar = qobject_cast<QToolBar *>(object))
        bar->setWindowTitle(text);
}

void SetHint(QObject *object, const QString &text)
{
    if (auto *action = qobject_cast<QAction *>(object)) {
        action->setToolTip(text);
        action->setStatusTip(text);
    } else if (auto *widget = qobject_cast<QWidget *>(object)) {
        widget->setToolTip(text);
    }
}

} // namespace

void ApplyWindowCaptions(QWidget *window)
{
    if (!window)
        return;
    const QString name = window->objectName();
    if (name.isEmpty())
        return;
    if (const auto title = Text(name, u"", u"Caption"))
        window->setWindowTitle(*title);

    // A tab page shows its texts on its tab, which belongs to the tab widget, not to the page.
    QSet<QObject *> pages;
    QList<QTabWidget *> tabs = window->findChildren<QTabWidget *>();
    if (auto *self = qobject_cast<QTabWidget *>(window))
        tabs.prepend(self);
    for (QTabWidget *tab : std::as_const(tabs)) {
        for (int i = 0; i < tab->count(); ++i) {
            QWidget *page = tab->widget(i);
            pages.insert(page);
            if (page->objectName().isEmpty())
                continue;
            if (const auto caption = Text(name, page->objectName(), u"Caption"))
                tab->setTabText(i, *caption);
            if (const auto hint = Text(name, page->objectName(), u"Hint"))
                tab->setTabToolTip(i, *hint);
        }
    }

    const QList<QObject *> objects = NamedObjects(window);
    for (QObject *object : objects) {
        if (pages.contains(object))
            continue;
        const QString component = object->objectName();
        if (const auto caption = Text(name, component, u"Caption"))
            SetCaption(object, *caption);
        if (const auto hint = Text(name, component, u"Hint"))
            SetHint(object, *hint);
        if (const auto placeholder = Text(name, component, u"TextHint")) {
            if (auto *edit = qobject_cast<QLineEdit *>(object))
                edit->setPlaceholderText(*placeholder);
        }
    }
}

} // namespace vellumo

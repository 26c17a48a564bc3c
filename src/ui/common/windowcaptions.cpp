// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/windowcaptions.h"

#include "i18n/captions.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QCommandLinkButton>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMetaProperty>
#include <QPlainTextEdit>
#include <QSet>
#include <QTabWidget>
#include <QTextEdit>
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

// Texts other than the caption, the hint and the placeholder that a component may have.
constexpr const char *kOtherTexts[] = {"Caption2",       "CommandLinkHint",    "HintAddFrame",
                                       "HintDuration",   "HintEffectDuration", "HintMusic",
                                       "HintStarButton", "HintTextButton"};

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

// The other texts a window's components may carry: set when the component has a string property of
// that name (a command link's description stands for its "CommandLinkHint").
void SetNamedText(QObject *object, const char *property, const QString &text)
{
    if (qstrcmp(property, "CommandLinkHint") == 0) {
        if (auto *link = qobject_cast<QCommandLinkButton *>(object)) {
            link->setDescription(text);
            return;
        }
    }
    const QMetaObject *meta = object->metaObject();
    const int index = meta->indexOfProperty(property);
    if (index >= 0 && meta->property(index).metaType() == QMetaType::fromType<QString>() &&
        meta->property(index).isWritable())
        object->setProperty(property, text);
}

// Lines of a multi-line edit: each line the language replaces, the others as they are.
void ApplyLines(const QString &window, QObject *object)
{
    auto *plain = qobject_cast<QPlainTextEdit *>(object);
    auto *rich = qobject_cast<QTextEdit *>(object);
    if (!plain && !rich)
        return;
    QStringList lines = (plain ? plain->toPlainText() : rich->toPlainText()).split(u'\n');
    bool changed = false;
    for (int i = 0; i < lines.size(); ++i) {
        if (const auto line = WindowLine(window, object->objectName(), i)) {
            lines[i] = *line;
            changed = true;
        }
    }
    if (!changed)
        return;
    if (plain)
        plain->setPlainText(lines.join(u'\n'));
    else
        rich->setPlainText(lines.join(u'\n'));
}

// Items of a combo or list box: each item with a non-empty text replaced.
void ApplyItems(const QString &window, QObject *object)
{
    auto item = [&](int i) { return Text(window, object->objectName(), QStringLiteral("items[%1]").arg(i)); };
    if (auto *combo = qobject_cast<QComboBox *>(object)) {
        for (int i = 0; i < combo->count(); ++i) {
            if (const auto text = item(i))
                combo->setItemText(i, *text);
        }
    } else if (auto *list = qobject_cast<QListWidget *>(object)) {
        for (int i = 0; i < list->count(); ++i) {
            if (const auto text = item(i))
                list->item(i)->setText(*text);
        }
    }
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
        for (const char *property : kOtherTexts) {
            if (const auto text = Text(name, component, QString::fromLatin1(property)))
                SetNamedText(object, property, *text);
        }
        if (const auto placeholder = Text(name, component, u"TextHint")) {
            if (auto *edit = qobject_cast<QLineEdit *>(object))
                edit->setPlaceholderText(*placeholder);
            else if (auto *plain = qobject_cast<QPlainTextEdit *>(object))
                plain->setPlaceholderText(*placeholder);
            else if (auto *rich = qobject_cast<QTextEdit *>(object))
                rich->setPlaceholderText(*placeholder);
        }
        ApplyLines(name, object);
        ApplyItems(name, object);
    }
}

} // namespace vellumo

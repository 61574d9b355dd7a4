#include "caption_fit.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionGroupBox>
#include <QToolButton>

namespace {

QString Plain(QString text) {
    // A mnemonic's '&' is not drawn; "&&" draws one.
    text.replace(QLatin1String("&&"), QLatin1String("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return text;
}

QString Describe(const QWidget* w, const QString& text, QSize need, QSize have) {
    return QString("%1 '%2' in %3: needs %4 x %5, has %6 x %7")
        .arg(QString::fromLatin1(w->metaObject()->className()), text,
             w->window()->windowTitle().isEmpty() ? w->window()->objectName()
                                                  : w->window()->windowTitle())
        .arg(need.width())
        .arg(need.height())
        .arg(have.width())
        .arg(have.height());
}

bool Fits(QSize need, QSize have) {
    return need.width() <= have.width() && need.height() <= have.height();
}

// The text's own extent in the control's font.
QSize TextSize(const QWidget* w, const QString& text) {
    const QFontMetrics metrics = w->fontMetrics();
    return {metrics.horizontalAdvance(text), metrics.height()};
}

void CheckButton(const QAbstractButton* button, QStringList& out) {
    const QString text = Plain(button->text());
    if (text.isEmpty())
        return;
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    option.rect = button->rect();
    QStyle::SubElement contents = QStyle::SE_PushButtonContents;
    if (qobject_cast<const QCheckBox*>(button))
        contents = QStyle::SE_CheckBoxContents;
    else if (qobject_cast<const QRadioButton*>(button))
        contents = QStyle::SE_RadioButtonContents;
    const QRect room = button->style()->subElementRect(contents, &option, button);
    QSize need = TextSize(button, text);
    QSize have = room.size();
    if (!qobject_cast<const QPushButton*>(button)) {
        // Check boxes and radio buttons: the indicator and its spacing beside the text
        // as the style asks for them, and the text's height in the contents' room.
        need.setWidth(button->sizeHint().width());
        have.setWidth(button->width());
    }
    if (!Fits(need, have))
        out << Describe(button, text, need, have);
}

void CheckLabel(const QLabel* label, QStringList& out) {
    if (label->text().isEmpty() || label->wordWrap() || label->textFormat() == Qt::RichText)
        return;
    const QString text = Plain(label->text());
    const QSize need = label->sizeHint();
    if (!Fits(need, label->size()))
        out << Describe(label, text, need, label->size());
}

void CheckGroupBox(const QGroupBox* box, QStringList& out) {
    if (box->title().isEmpty())
        return;
    QStyleOptionGroupBox option;
    option.initFrom(box);
    option.text = box->title();
    option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
    option.rect = box->rect();
    option.textAlignment = box->alignment();
    const QRect label =
        box->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, box);
    const QSize need = TextSize(box, Plain(box->title()));
    const QRect room = label.intersected(box->rect());
    if (!Fits(need, room.size()))
        out << Describe(box, Plain(box->title()), need, room.size());
}

void CheckComboBox(const QComboBox* combo, QStringList& out) {
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.editable = combo->isEditable();
    option.rect = combo->rect();
    const QRect field = combo->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                       QStyle::SC_ComboBoxEditField, combo);
    for (int i = 0; i < combo->count(); ++i) {
        const QSize need = TextSize(combo, combo->itemText(i));
        if (!Fits(need, field.size()))
            out << Describe(combo, combo->itemText(i), need, field.size());
    }
}

bool HasCaption(const QWidget* w) {
    if (auto* label = qobject_cast<const QLabel*>(w))
        return !label->text().isEmpty();
    if (auto* tool = qobject_cast<const QToolButton*>(w))
        return tool->toolButtonStyle() != Qt::ToolButtonIconOnly && !tool->text().isEmpty();
    if (auto* button = qobject_cast<const QAbstractButton*>(w))
        return !button->text().isEmpty();
    if (auto* box = qobject_cast<const QGroupBox*>(w))
        return !box->title().isEmpty();
    return qobject_cast<const QComboBox*>(w) != nullptr;
}

} // namespace

QStringList ClippedCaptions(const QWidget* window) {
    QStringList out;
    for (const QWidget* w : window->findChildren<const QWidget*>()) {
        if (!w->isVisibleTo(window) || !HasCaption(w))
            continue;
        if (auto* label = qobject_cast<const QLabel*>(w))
            CheckLabel(label, out);
        else if (auto* button = qobject_cast<const QAbstractButton*>(w))
            CheckButton(button, out);
        else if (auto* box = qobject_cast<const QGroupBox*>(w))
            CheckGroupBox(box, out);
        else if (auto* combo = qobject_cast<const QComboBox*>(w))
            CheckComboBox(combo, out);
        // The control itself must not run past the edge of what holds it.
        const QWidget* parent = w->parentWidget();
        if (parent && !parent->rect().contains(w->geometry()))
            out << Describe(w, QStringLiteral("(outside its parent)"), w->geometry().size(),
                            parent->size());
    }
    return out;
}

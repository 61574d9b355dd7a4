#include "ui/skins/caption_room.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>

#include <algorithm>

namespace {

QString Drawn(QString text) {
    // A mnemonic's '&' is not drawn; "&&" draws one.
    text.replace(QLatin1String("&&"), QLatin1String("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return text;
}

// Grows have by what the text lacks against the room the style gives it inside the
// control.
QSize Grown(QSize have, QSize text, QRect room) {
    return {have.width() + std::max(0, text.width() - room.width()),
            have.height() + std::max(0, text.height() - room.height())};
}

QSize ButtonRoom(const QAbstractButton* button) {
    const QString text = Drawn(button->text());
    if (text.isEmpty())
        return button->size();
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    option.rect = button->rect();
    QStyle::SubElement contents = QStyle::SE_PushButtonContents;
    if (qobject_cast<const QCheckBox*>(button))
        contents = QStyle::SE_CheckBoxContents;
    else if (qobject_cast<const QRadioButton*>(button))
        contents = QStyle::SE_RadioButtonContents;
    const QFontMetrics metrics = button->fontMetrics();
    const QSize textSize(metrics.horizontalAdvance(text), metrics.height());
    QSize room =
        Grown(button->size(), textSize, button->style()->subElementRect(contents, &option, button));
    // Beside a check box's or radio button's text stand its indicator and the spacing the
    // style asks for; its size hint holds them all.
    if (!qobject_cast<const QPushButton*>(button))
        room.setWidth(std::max(button->width(), button->sizeHint().width()));
    return room;
}

QSize ComboRoom(const QComboBox* combo) {
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.editable = combo->isEditable();
    option.rect = combo->rect();
    const QRect field = combo->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                       QStyle::SC_ComboBoxEditField, combo);
    const QFontMetrics metrics = combo->fontMetrics();
    QSize widest(0, metrics.height());
    for (int i = 0; i < combo->count(); ++i)
        widest.setWidth(std::max(widest.width(), metrics.horizontalAdvance(combo->itemText(i))));
    return Grown(combo->size(), widest, field);
}

} // namespace

QSize CaptionRoom(const QWidget* control) {
    if (auto* label = qobject_cast<const QLabel*>(control))
        return label->sizeHint().expandedTo(label->size());
    if (auto* button = qobject_cast<const QAbstractButton*>(control))
        return ButtonRoom(button);
    if (auto* combo = qobject_cast<const QComboBox*>(control))
        return ComboRoom(combo);
    return control->size();
}

// The "Image Size" dialog's controls and events: typing with keystroke refusal, the
// invalid state and its resolution on entering a box or pressing "Ok", unit changes,
// "Constrain Proportions" and "Stretch Image:", and the modal run.

#include "ui/image_size_dialog.h"

#include "ui/skins/caption_room.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>

#include <algorithm>
#include <array>

TFormImageResize* FormImageResize = nullptr;

namespace {

const char* const kMessages[] = {
    "Invalid numeric entry",
    "Value out of bounds, closest value inserted",
};

// The dialog as designed; a skin or a desktop font whose captions need more room
// widens the columns or deepens the rows, never less. Placed with these, the client
// area is 377 x 236.
constexpr int kMargin = 8;
constexpr int kLabelWidth = 78; // the label ends one pixel left of its edit box
constexpr int kEditWidth = 76;
constexpr int kUnitGap = 8;
constexpr int kUnitWidth = 98;
constexpr int kRowHeight = 22;
constexpr int kRowGap = 6;
constexpr int kTitledFirstRow = 22; // below the "Pixel Dimensions" caption
constexpr int kFirstRow = 10;
constexpr int kGroupGap = 4;
constexpr int kGroupBelow = 8;
constexpr int kMarkRoom = 20; // the link marks right of the unit boxes
constexpr int kCheckLeft = 12;
constexpr QSize kProportions(200, 20);
constexpr QSize kResample(134, 20);
constexpr int kCheckGap = 2;
constexpr QSize kMethod(140, kRowHeight);
constexpr QSize kButton(73, 25);
constexpr int kButtonTop = 10;
constexpr int kButtonGap = 7;
constexpr int kBelowMethod = 5;

QFrame* LinkMark(QWidget* parent, const char* name) {
    auto* mark = new QFrame(parent);
    mark->setObjectName(name);
    mark->setAutoFillBackground(true);
    QPalette palette = mark->palette();
    palette.setColor(QPalette::Window, Qt::black);
    mark->setPalette(palette);
    return mark;
}

} // namespace

TFormImageResize::TFormImageResize(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint) {
    setWindowTitle("Image Size");
    setModal(true);
    CreateControls();
    FitToCaptions();
    UpdateSizeCaption();
}

QLineEdit* TFormImageResize::MakeField(QWidget* group, int field, const QString& label,
                                       const QStringList& units) {
    auto* edit = new QLineEdit(group);
    auto* caption = new QLabel(label, group);
    // Right-aligned, ending one pixel left of its edit box.
    caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    caption->setBuddy(edit);
    auto* unit = new QComboBox(group);
    unit->addItems(units);
    m_pLabels[field] = caption;
    m_pEdits[field] = edit;
    m_pUnits[field] = unit;
    return edit;
}

void TFormImageResize::Place(const Room& room) {
    const int rowPitch = room.row + kRowGap;
    const int unitX = room.label + kEditWidth + kUnitGap;
    const int groupWidth = unitX + room.unit + kMarkRoom;
    // Rows of fields [from, to) in a group; gives the link marks of its first two rows.
    const auto placeRows = [&](QGroupBox* group, int top, int first, int from, int to) {
        int y = first;
        for (int field = from; field < to; ++field) {
            m_pLabels[field]->setGeometry(0, y, room.label - 1, room.row);
            m_pEdits[field]->setGeometry(room.label, y, kEditWidth, room.row);
            m_pUnits[field]->setGeometry(unitX, y, room.unit, room.row);
            y += rowPitch;
        }
        group->setGeometry(kMargin, top, groupWidth, y - kRowGap + kGroupBelow);
        // The marks link the first two rows' unit boxes at their middles.
        const int x = unitX + room.unit + 2;
        const int middle = first + room.row / 2;
        return std::array<QRect, 3>{QRect(x, middle, 8, 1), QRect(x + 7, middle, 1, rowPitch + 1),
                                    QRect(x, middle + rowPitch, 8, 1)};
    };
    // The "Pixel Dimensions" caption grows with the font as the rows do.
    const auto pixelMarks =
        placeRows(GroupBox2, kGroupGap, kTitledFirstRow + room.row - kRowHeight, 0, 2);
    const auto documentMarks =
        placeRows(GroupBox1, GroupBox2->geometry().bottom() + 1 + kGroupGap, kFirstRow, 2, 5);
    QFrame* const marks[] = {Shape1, Shape2, Shape3, Shape7, Shape8, Shape9};
    for (int i = 0; i < 3; ++i) {
        marks[i]->setGeometry(pixelMarks[i]);
        marks[i + 3]->setGeometry(documentMarks[i]);
    }

    const int checkHeight = std::max(room.proportions.height(), room.resample.height());
    const int checkTop = GroupBox1->geometry().bottom() + 1 + kGroupGap;
    chProportions->setGeometry(kCheckLeft, checkTop, room.proportions.width(), checkHeight);
    const int resampleTop = checkTop + checkHeight + kCheckGap;
    chResample->setGeometry(kCheckLeft, resampleTop, room.resample.width(), checkHeight);
    // The method box stands beside "Stretch Image:", centred on it, as far as the groups
    // reach.
    const int methodX = kCheckLeft + room.resample.width() + kCheckGap;
    const int groupsRight = kMargin + groupWidth;
    cbResample->setGeometry(methodX, resampleTop + (checkHeight - room.method.height()) / 2,
                            std::max(room.method.width(), groupsRight - methodX),
                            room.method.height());

    const int contentRight = std::max(
        {groupsRight, cbResample->geometry().right() + 1, chProportions->geometry().right() + 1});
    const int buttonX = contentRight + kMargin;
    btOk->setGeometry(buttonX, kButtonTop, room.button.width(), room.button.height());
    btCancel->setGeometry(buttonX, kButtonTop + room.button.height() + kButtonGap,
                          room.button.width(), room.button.height());

    const int bottom = cbResample->geometry().bottom() + 1 + kBelowMethod;
    setFixedSize(buttonX + room.button.width() + kMargin, bottom);
}

void TFormImageResize::FitToCaptions() {
    // Measured at the designed sizes, then placed with what the captions lack added.
    const Room designed{kLabelWidth, kUnitWidth, kRowHeight, kProportions,
                        kResample,   kMethod,    kButton};
    Place(designed);
    Room room = designed;
    for (int field = 0; field < kFields; ++field) {
        const QSize label = CaptionRoom(m_pLabels[field]);
        const QSize unit = CaptionRoom(m_pUnits[field]);
        room.label = std::max(room.label, label.width() + 1);
        room.unit = std::max(room.unit, unit.width());
        room.row = std::max({room.row, label.height(), unit.height()});
    }
    room.proportions = CaptionRoom(chProportions);
    room.resample = CaptionRoom(chResample);
    room.method = CaptionRoom(cbResample).expandedTo(QSize(kMethod.width(), room.row));
    room.button = CaptionRoom(btOk).expandedTo(CaptionRoom(btCancel));
    Place(room);
}

void TFormImageResize::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::FontChange)
        FitToCaptions();
}

void TFormImageResize::CreateControls() {
    GroupBox2 = new QGroupBox(this);
    GroupBox2->setObjectName("GroupBox2");
    const QStringList pixelUnits = {"percent", "pixels"};
    ePixWdt = MakeField(GroupBox2, 0, "&Width:", pixelUnits);
    ePixHgt = MakeField(GroupBox2, 1, "&Height:", pixelUnits);
    Shape1 = LinkMark(GroupBox2, "Shape1");
    Shape2 = LinkMark(GroupBox2, "Shape2");
    Shape3 = LinkMark(GroupBox2, "Shape3");

    GroupBox1 = new QGroupBox(this);
    GroupBox1->setObjectName("GroupBox1");
    const QStringList documentUnits = {"percent", "inches", "cm", "points", "picas"};
    eDocWdt = MakeField(GroupBox1, 2, "&Width:", documentUnits + QStringList{"columns"});
    eDocHgt = MakeField(GroupBox1, 3, "&Height:", documentUnits);
    eRes = MakeField(GroupBox1, 4, "&Resolution:", {"pixels/inch", "pixels/cm"});
    Shape7 = LinkMark(GroupBox1, "Shape7");
    Shape8 = LinkMark(GroupBox1, "Shape8");
    Shape9 = LinkMark(GroupBox1, "Shape9");

    const char* const editNames[] = {"ePixWdt", "ePixHgt", "eDocWdt", "eDocHgt", "eRes"};
    const char* const unitNames[] = {"cbPixWdt", "cbPixHgt", "cbDocWdt", "cbDocHgt", "cbRes"};
    for (int field = 0; field < kFields; ++field) {
        m_pEdits[field]->setObjectName(editNames[field]);
        m_pUnits[field]->setObjectName(unitNames[field]);
    }
    cbPixWdt = m_pUnits[0];
    cbPixHgt = m_pUnits[1];
    cbDocWdt = m_pUnits[2];
    cbDocHgt = m_pUnits[3];
    cbRes = m_pUnits[4];

    chProportions = new QCheckBox("Constrain Proportions", this);
    chProportions->setObjectName("chProportions");
    chProportions->setChecked(true);
    chResample = new QCheckBox("Stretch Image:", this);
    chResample->setObjectName("chResample");
    chResample->setChecked(true);
    cbResample = new QComboBox(this);
    cbResample->setObjectName("cbResample");
    cbResample->addItems({"Nearest Neighbor", "Bilinear", "Bicubic"});
    cbResample->setCurrentIndex(2);

    btOk = new QPushButton("Ok", this);
    btOk->setObjectName("btOk");
    btOk->setDefault(true);
    btCancel = new QPushButton("Cancel", this);
    btCancel->setObjectName("btCancel");

    for (int field = 0; field < kFields; ++field) {
        QLineEdit* edit = m_pEdits[field];
        QComboBox* unit = m_pUnits[field];
        connect(edit, &QLineEdit::textChanged, this, [this, edit] { EditChange(edit); });
        connect(unit, &QComboBox::currentIndexChanged, this, [this, field, unit] {
            SetUnit(field, std::max(unit->currentIndex(), 0));
            ComboBoxChange(unit);
        });
        edit->installEventFilter(this);
        unit->installEventFilter(this);
    }
    for (QWidget* control : std::initializer_list<QWidget*>{chProportions, chResample, cbResample})
        control->installEventFilter(this);
    connect(chProportions, &QCheckBox::toggled, this, [this] {
        m_bConstrained = chProportions->isChecked();
        chProportionsClick();
    });
    connect(chResample, &QCheckBox::toggled, this, [this] { chResampleClick(); });
    connect(btOk, &QPushButton::clicked, this, [this] { btOkClick(); });
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
}

bool TFormImageResize::eventFilter(QObject* watched, QEvent* event) {
    // A control whose own drop-down list opens, or whose window gives way to another
    // (a message box), keeps the focus as far as the fields are concerned: neither is
    // an entering or leaving of a control.
    // The first focus after the dialog appears does enter its control.
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        bool windowSwitch = reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason;
        if (event->type() == QEvent::FocusIn && m_bFirstFocus) {
            m_bFirstFocus = false;
            windowSwitch = false;
        }
        if (windowSwitch)
            return QDialog::eventFilter(watched, event);
    }
    if (event->type() == QEvent::FocusIn) {
        const int field = FieldOf(watched);
        if (field < kFields && watched == m_pEdits[field])
            eEnter(m_pEdits[field]);
    } else if (event->type() == QEvent::FocusOut) {
        eExit(static_cast<QWidget*>(watched));
    }
    return QDialog::eventFilter(watched, event);
}

void TFormImageResize::showEvent(QShowEvent* event) {
    if (!event->spontaneous())
        m_bFirstFocus = true;
    FitToCaptions();
    QDialog::showEvent(event);
}

int TFormImageResize::FieldOf(const QObject* control) const {
    for (int field = 0; field < kFields; ++field)
        if (control == m_pEdits[field] || control == m_pUnits[field])
            return field;
    return kFields;
}

bool TFormImageResize::Execute(int& width, int& height, int maxSize, int& method) {
    m_bUpdating = true;
    cbPixWdt->setCurrentIndex(1);
    cbPixHgt->setCurrentIndex(1);
    cbDocWdt->setCurrentIndex(1);
    cbDocHgt->setCurrentIndex(1);
    cbRes->setCurrentIndex(0);
    Start(width, height, maxSize);
    m_bUpdating = false;
    m_bValid = true;
    ShowFields(-1);

    // Centred on the screen, not on the main window, at the size its captions need.
    FitToCaptions();
    if (const QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
    if (exec() != QDialog::Accepted)
        return false;
    width = m_nNewWidth;
    height = m_nNewHeight;
    // The method box is enabled exactly while "Stretch Image:" is ticked.
    method = chResample->isChecked() ? cbResample->currentIndex() : -1;
    return true;
}

void TFormImageResize::MarkValid() {
    m_bValid = true;
    UpdateSizeCaption();
}

void TFormImageResize::MarkInvalid(int message) {
    m_bValid = false;
    UpdateSizeCaption();
    m_nPendingMsg = message;
}

double TFormImageResize::ClampTyped(double value) {
    bool outside = false;
    value = ClampToBounds(value, outside);
    if (outside)
        MarkInvalid(1);
    else
        MarkValid();
    return value;
}

void TFormImageResize::RefuseKeystroke(QLineEdit* box, int field) {
    // The caret stood after the refused character; it goes back to where that went in.
    const int caret = box->cursorPosition();
    m_bUpdating = true;
    box->setText(m_sAccepted[field]);
    box->deselect();
    box->setCursorPosition(std::max(caret - 1, 0));
    m_bUpdating = false;
}

void TFormImageResize::EditChange(QLineEdit* box) {
    if (m_bUpdating)
        return;
    const int field = FieldOf(box);
    double value = 0.0;
    if (focusWidget() == box) {
        m_bEditing = true;
        m_pLastEdited = box;
        value = ReadBox(field);
        const QString text = box->text();
        if (value < 0 || text.contains(' ') || text.contains('e', Qt::CaseInsensitive)) {
            if (!text.isEmpty()) {
                RefuseKeystroke(box, field);
                return;
            }
            value = -1.0;
        }
        m_sAccepted[field] = text;
        value = ClampTyped(value);
    } else {
        // A change the user did not type (the dialog never makes one itself): a value
        // outside the field's bounds is taken at the nearest bound, quietly.
        GetBounds(field, UnitOf(field));
        value = std::clamp(ReadBox(field), m_dCurMin, m_dCurMax);
    }
    ApplyValue(value, field);
    ShowFields(field);
}

void TFormImageResize::eEnter(QLineEdit* box) {
    if (m_bValid) {
        const int field = FieldOf(box);
        GetBounds(field, UnitOf(field));
        m_bEditing = false;
        ShowFields(m_pLastEdited ? FieldOf(m_pLastEdited) : kFields);
        return;
    }
    // The dialog is valid again before the message shows, so that the focus coming
    // back from the message box finds nothing left to report.
    const QString message = kMessages[m_nPendingMsg];
    m_bEditing = false;
    MarkValid();
    Messages.Execute(message, this);
    ShowFields(-1);
    if (m_pLastEdited) {
        m_pLastEdited->setFocus();
        // Entering the box it already stood in raises no new enter event; its bounds
        // are taken here instead.
        if (m_pLastEdited == box)
            GetBounds(FieldOf(box), UnitOf(FieldOf(box)));
    }
}

void TFormImageResize::eExit(QWidget* control) {
    m_pLastExited = control;
}

void TFormImageResize::ComboBoxChange(QComboBox* box) {
    if (m_bUpdating)
        return;
    const int field = FieldOf(box);
    if (m_pLastExited == m_pEdits[field] && m_bEditing) {
        // Typed, then straight to the unit box: the typed number is read in the new unit.
        GetBounds(field, UnitOf(field));
        double value = ReadBox(field);
        if (value < 0) {
            MarkInvalid(0);
            return;
        }
        value = ClampTyped(value);
        ApplyValue(value, field);
        ShowFields(field);
        return;
    }
    WriteField(field);
}

void TFormImageResize::chProportionsClick() {
    const bool linked = chProportions->isChecked();
    for (QFrame* mark : {Shape1, Shape2, Shape3, Shape7, Shape8, Shape9})
        mark->setVisible(linked);
    if (!linked)
        return;
    // The incoming pixel size comes back exactly, whatever unit the width shows.
    ApplyValueInFactor(m_nSrcWidth, 0, 1.0);
    ShowFields(-1);
}

void TFormImageResize::chResampleClick() {
    const bool stretch = chResample->isChecked();
    cbResample->setEnabled(stretch);
    chProportions->setEnabled(stretch);
    if (!stretch)
        m_bKeepProportions = chProportions->isChecked();
    chProportions->setChecked(stretch && m_bKeepProportions);
}

void TFormImageResize::btOkClick() {
    if (m_bValid) {
        accept();
        return;
    }
    const QString message = kMessages[m_nPendingMsg];
    ShowFields(-1);
    MarkValid();
    m_bEditing = false;
    Messages.Execute(message, this);
    if (m_pLastEdited)
        m_pLastEdited->setFocus();
}

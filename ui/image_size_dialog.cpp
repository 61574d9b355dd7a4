// The "Image Size" dialog's controls and events: typing with keystroke refusal, the
// invalid state and its resolution on entering a box or pressing "Ok", unit changes,
// "Constrain Proportions" and "Stretch Image:", and the modal run.

#include "ui/image_size_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>

#include <algorithm>

TFormImageResize* FormImageResize = nullptr;

namespace {

const char* const kMessages[] = {
    "Invalid numeric entry",
    "Value out of bounds, closest value inserted",
};

constexpr int kLabelWidth = 78;
constexpr int kEditWidth = 76;
constexpr int kUnitX = kLabelWidth + kEditWidth + 8;
constexpr int kUnitWidth = 98;
constexpr int kRowHeight = 22;

QFrame* LinkMark(QWidget* parent, const char* name, int x, int y, int w, int h) {
    auto* mark = new QFrame(parent);
    mark->setObjectName(name);
    mark->setGeometry(x, y, w, h);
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
    setFixedSize(377, 236);

    CreateControls();
    UpdateSizeCaption();
}

QLineEdit* TFormImageResize::MakeField(QWidget* group, int field, int y, const QString& label,
                                       const QStringList& units) {
    auto* edit = new QLineEdit(group);
    edit->setGeometry(kLabelWidth, y, kEditWidth, kRowHeight);
    auto* caption = new QLabel(label, group);
    // Right-aligned, ending one pixel left of its edit box.
    caption->setGeometry(0, y, kLabelWidth - 1, kRowHeight);
    caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    caption->setBuddy(edit);
    auto* unit = new QComboBox(group);
    unit->addItems(units);
    unit->setGeometry(kUnitX, y, kUnitWidth, kRowHeight);
    m_pEdits[field] = edit;
    m_pUnits[field] = unit;
    return edit;
}

void TFormImageResize::CreateControls() {
    GroupBox2 = new QGroupBox(this);
    GroupBox2->setObjectName("GroupBox2");
    GroupBox2->setGeometry(8, 4, 280, 80);
    const QStringList pixelUnits = {"percent", "pixels"};
    ePixWdt = MakeField(GroupBox2, 0, 22, "&Width:", pixelUnits);
    ePixHgt = MakeField(GroupBox2, 1, 50, "&Height:", pixelUnits);
    Shape1 = LinkMark(GroupBox2, "Shape1", kUnitX + kUnitWidth + 2, 33, 8, 1);
    Shape2 = LinkMark(GroupBox2, "Shape2", kUnitX + kUnitWidth + 9, 33, 1, 29);
    Shape3 = LinkMark(GroupBox2, "Shape3", kUnitX + kUnitWidth + 2, 61, 8, 1);

    GroupBox1 = new QGroupBox(this);
    GroupBox1->setObjectName("GroupBox1");
    GroupBox1->setGeometry(8, 88, 280, 96);
    const QStringList documentUnits = {"percent", "inches", "cm", "points", "picas"};
    eDocWdt = MakeField(GroupBox1, 2, 10, "&Width:", documentUnits + QStringList{"columns"});
    eDocHgt = MakeField(GroupBox1, 3, 38, "&Height:", documentUnits);
    eRes = MakeField(GroupBox1, 4, 66, "&Resolution:", {"pixels/inch", "pixels/cm"});
    Shape7 = LinkMark(GroupBox1, "Shape7", kUnitX + kUnitWidth + 2, 21, 8, 1);
    Shape8 = LinkMark(GroupBox1, "Shape8", kUnitX + kUnitWidth + 9, 21, 1, 29);
    Shape9 = LinkMark(GroupBox1, "Shape9", kUnitX + kUnitWidth + 2, 49, 8, 1);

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
    chProportions->setGeometry(12, 188, 200, 20);
    chProportions->setChecked(true);
    chResample = new QCheckBox("Stretch Image:", this);
    chResample->setObjectName("chResample");
    chResample->setGeometry(12, 210, 134, 20);
    chResample->setChecked(true);
    cbResample = new QComboBox(this);
    cbResample->setObjectName("cbResample");
    cbResample->addItems({"Nearest Neighbor", "Bilinear", "Bicubic"});
    cbResample->setCurrentIndex(2);
    cbResample->setGeometry(148, 209, 140, kRowHeight);

    btOk = new QPushButton("Ok", this);
    btOk->setObjectName("btOk");
    btOk->setDefault(true);
    btOk->setGeometry(296, 10, 73, 25);
    btCancel = new QPushButton("Cancel", this);
    btCancel->setObjectName("btCancel");
    btCancel->setGeometry(296, 42, 73, 25);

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

    // Centred on the screen, not on the main window.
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

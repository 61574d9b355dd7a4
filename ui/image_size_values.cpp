// The fields of the "Image Size" dialog as texts: the model's values written in the
// system's number format, the size caption, and the typed texts read back as numbers.

#include "ui/image_size_dialog.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QLocale>

#include <cmath>

QString TFormImageResize::ValueText(double value, int decimals) {
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(DisplayRounded(value, decimals), 'g', 15);
}

void TFormImageResize::WriteField(int field) {
    QLineEdit* box = m_pEdits[field];
    const QString text = ValueText(Factor(field) * BaseQuantity(field), Decimals(field));
    const bool updating = m_bUpdating;
    m_bUpdating = true;
    box->setText(text);
    m_sAccepted[field] = text;
    box->deselect();
    m_bUpdating = updating;
}

void TFormImageResize::ShowFields(int except) {
    for (int field = 0; field < kFields; ++field)
        if (field != except)
            WriteField(field);
    UpdateSizeCaption();
}

void TFormImageResize::UpdateSizeCaption() {
    GroupBox2->setTitle(QString::fromStdString(SizeCaption(m_bValid)));
}

double TFormImageResize::ReadBox(int field) const {
    const QString text = m_pEdits[field]->text();
    QLocale locale;
    locale.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    // Pixel counts are whole numbers; everything else is a decimal number.
    if (field <= 1 && UnitOf(field) == 1) {
        const int value = locale.toInt(text, &ok);
        return ok ? value : -1.0;
    }
    const double value = locale.toDouble(text, &ok);
    // "inf" and "nan" convert, but are no numbers anyone can mean here.
    return ok && std::isfinite(value) ? value : -1.0;
}

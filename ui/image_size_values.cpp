// The arithmetic of the "Image Size" dialog: pixel limits and field bounds, deriving
// every quantity from a typed value, and the text of the fields and of the caption.

#include "ui/image_size_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// 10^n built by repeated multiplication, as the display rounding and the smallest
// accepted value need it.
double PowerOfTen(int n) {
    double p = 1.0;
    for (int i = 0; i < n; ++i)
        p *= 10.0;
    return p;
}

double TenthPower(int n) {
    double p = 1.0;
    for (int i = 0; i < n; ++i)
        p *= 0.1;
    return p;
}

QString MemoryText(double bytes) {
    const std::int64_t n = bytes >= 2147483647.0 ? 2147483647 : static_cast<std::int64_t>(bytes);
    if (n == 2147483647)
        return "> 2047M";
    if (n > 1048576)
        return QString::number(n / 1048576) + "M";
    if (n > 1024)
        return QString::number(n / 1024) + "K";
    return QString::number(n);
}

} // namespace

QString TFormImageResize::ValueText(double value, int decimals) {
    // The rounding goes through a 64-bit integer: a 32-bit one overflows for large
    // values at three decimals (a resolution of a few million pixels/inch). Values
    // beyond even that range show unrounded rather than wrapped.
    const double scale = PowerOfTen(decimals);
    const double scaled = value * scale + 0.5;
    if (std::abs(scaled) < 9.0e18)
        value = static_cast<double>(static_cast<std::int64_t>(scaled)) / scale;
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(value, 'g', 15);
}

int TFormImageResize::Limit(double pixels) const {
    const double up = std::ceil(pixels);
    // Every derived size stays within 1..m_nMaxSize, also for a value that is not a
    // number or is below one pixel.
    if (!(up >= 1.0))
        return 1;
    if (up >= m_nMaxSize)
        return m_nMaxSize;
    return static_cast<int>(up);
}

void TFormImageResize::PixelLimits(int& minWidth, int& maxWidth, int& minHeight,
                                   int& maxHeight) const {
    const int m = m_nMaxSize;
    const double p = m_nSrcWidth, q = m_nSrcHeight;
    minWidth = minHeight = 1;
    maxWidth = maxHeight = m;
    if (!chProportions->isChecked())
        return;
    if (p > q) {
        minWidth = static_cast<int>(p / q + 0.5);
        maxHeight = static_cast<int>(m / p * q);
    } else {
        maxWidth = static_cast<int>(m / q * p);
        minHeight = static_cast<int>(q / p + 0.5);
    }
}

void TFormImageResize::GetBounds(int field, int unit) {
    const double f = m_dFactor[field][unit];
    const int d = m_nDecimals[field][unit];
    const double r = m_dResolution;
    int minW = 0, maxW = 0, minH = 0, maxH = 0;
    PixelLimits(minW, maxW, minH, maxH);
    switch (field) {
    case 0:
        m_dCurMin = minW * f;
        m_dCurMax = maxW * f;
        break;
    case 1:
        m_dCurMin = minH * f;
        m_dCurMax = maxH * f;
        break;
    case 2:
        m_dCurMin = minW / r * f;
        m_dCurMax = maxW / r * f;
        break;
    case 3:
        m_dCurMin = minH / r * f;
        m_dCurMax = maxH / r * f;
        break;
    default:
        m_dCurMin = std::max(minW / m_dDocWidth, minH / m_dDocHeight) * f;
        m_dCurMax = std::min(maxW / m_dDocWidth, maxH / m_dDocHeight) * f;
        break;
    }
    const double smallest = TenthPower(d);
    if (m_dCurMin < smallest)
        m_dCurMin = smallest;
}

void TFormImageResize::ApplyValue(double value, int field) {
    ApplyValueInFactor(value, field, Factor(field));
}

void TFormImageResize::ApplyValueInFactor(double v, int field, double f) {
    const double r = m_dResolution;
    const bool constrained = chProportions->isChecked();
    switch (field) {
    case 0:
        m_nNewWidth = Limit(v / f);
        m_dDocWidth = m_nNewWidth / r;
        if (constrained) {
            // In 64 bits: the product of two sides overflows 32 bits above 46340 each.
            const std::int64_t product = std::int64_t{m_nNewWidth} * m_nSrcHeight;
            m_nNewHeight = Limit(static_cast<double>(product) / m_nSrcWidth);
            m_dDocHeight = m_nNewHeight / r;
        }
        break;
    case 1:
        m_nNewHeight = Limit(v / f);
        m_dDocHeight = m_nNewHeight / r;
        if (constrained) {
            const std::int64_t product = std::int64_t{m_nNewHeight} * m_nSrcWidth;
            m_nNewWidth = Limit(static_cast<double>(product) / m_nSrcHeight);
            m_dDocWidth = m_nNewWidth / r;
        }
        break;
    case 2:
        m_dDocWidth = v / f;
        m_nNewWidth = Limit(m_dDocWidth * r);
        if (constrained) {
            m_dDocHeight = m_nSrcHeight * m_dDocWidth / m_nSrcWidth;
            m_nNewHeight = Limit(m_dDocHeight * r);
        }
        break;
    case 3:
        m_dDocHeight = v / f;
        m_nNewHeight = Limit(m_dDocHeight * r);
        if (constrained) {
            m_dDocWidth = m_nSrcWidth * m_dDocHeight / m_nSrcHeight;
            m_nNewWidth = Limit(m_dDocWidth * r);
        }
        break;
    default:
        // The document size stays; the pixel size follows the new resolution.
        m_dResolution = v / f;
        m_nNewWidth = Limit(m_dDocWidth * m_dResolution);
        m_nNewHeight = Limit(m_dDocHeight * m_dResolution);
        break;
    }
}

double TFormImageResize::BaseQuantity(int field) const {
    switch (field) {
    case 0:
        return m_nNewWidth;
    case 1:
        return m_nNewHeight;
    case 2:
        return m_dDocWidth;
    case 3:
        return m_dDocHeight;
    default:
        return m_dResolution;
    }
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
    if (!m_bValid) {
        GroupBox2->setTitle(" Pixel Dimensions: -- ");
        return;
    }
    const QString now = MemoryText(double(m_nNewWidth) * m_nNewHeight * 3.0);
    const QString was = MemoryText(double(m_nSrcWidth) * m_nSrcHeight * 3.0);
    GroupBox2->setTitle(now == was ? " Pixel Dimensions: " + now
                                   : " Pixel Dimensions: " + now + ", was " + was);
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

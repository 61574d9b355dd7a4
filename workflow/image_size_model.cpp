#include "workflow/image_size_model.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace workflow {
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

} // namespace

ImageSizeModel::ImageSizeModel() {
    // Factors turn a field's base quantity (pixels, inches, pixels/inch) into the value
    // shown in a unit. The percent factors depend on the incoming size; Start sets them.
    const double document[] = {7200.0, 1.0, 2.54, 72.0, 6.0, 0.38624910007199426};
    const int documentDecimals[] = {3, 3, 2, 1, 2, 3};
    for (int field = 0; field < 2; ++field) {
        m_dFactor[field][0] = 100.0;
        m_dFactor[field][1] = 1.0;
        m_nDecimals[field][0] = 3;
        m_nDecimals[field][1] = 0;
    }
    for (int field = 2; field < 4; ++field) {
        for (int unit = 0; unit < kMaxUnits; ++unit) {
            m_dFactor[field][unit] = document[unit];
            m_nDecimals[field][unit] = documentDecimals[unit];
        }
    }
    m_dFactor[4][0] = 1.0;
    m_dFactor[4][1] = 0.39370078740157477;
    m_nDecimals[4][0] = 3;
    m_nDecimals[4][1] = 3;
}

void ImageSizeModel::SetUnit(int field, int unit) {
    m_nUnit[field] = std::clamp(unit, 0, kMaxUnits - 1);
}

void ImageSizeModel::Start(int& width, int& height, int maxSize) {
    m_nMaxSize = std::max(maxSize, 1);
    width = std::clamp(width, 1, m_nMaxSize);
    height = std::clamp(height, 1, m_nMaxSize);
    for (int field = 0; field < kFields; ++field)
        m_nUnit[field] = field == kResolution ? 0 : 1;
    m_nSrcWidth = width;
    m_nSrcHeight = height;
    m_dResolution = 72.0;
    ApplyValue(width, kPixelWidth);
    ApplyValue(height, kPixelHeight);
    m_dFactor[0][0] = 100.0 / m_nNewWidth;
    m_dFactor[1][0] = 100.0 / m_nNewHeight;
    m_dFactor[2][0] = 100.0 / (m_nNewWidth / m_dResolution);
    m_dFactor[3][0] = 100.0 / (m_nNewHeight / m_dResolution);
}

double ImageSizeModel::DisplayRounded(double value, int decimals) {
    const double scale = PowerOfTen(decimals);
    const double scaled = value * scale + 0.5;
    if (std::abs(scaled) < 9.0e18)
        value = static_cast<double>(static_cast<std::int64_t>(scaled)) / scale;
    return value;
}

double ImageSizeModel::ShownValue(int field) const {
    return DisplayRounded(Factor(field) * BaseQuantity(field), Decimals(field));
}

std::string ImageSizeModel::MemoryText(double bytes) {
    const std::int64_t n = bytes >= 2147483647.0 ? 2147483647 : static_cast<std::int64_t>(bytes);
    if (n == 2147483647)
        return "> 2047M";
    if (n > 1048576)
        return std::to_string(n / 1048576) + "M";
    if (n > 1024)
        return std::to_string(n / 1024) + "K";
    return std::to_string(n);
}

std::string ImageSizeModel::SizeCaption(bool valid) const {
    if (!valid)
        return " Pixel Dimensions: -- ";
    const std::string now = MemoryText(double(m_nNewWidth) * m_nNewHeight * 3.0);
    const std::string was = MemoryText(double(m_nSrcWidth) * m_nSrcHeight * 3.0);
    return now == was ? " Pixel Dimensions: " + now : " Pixel Dimensions: " + now + ", was " + was;
}

int ImageSizeModel::Limit(double pixels) const {
    const double up = std::ceil(pixels);
    // Every derived size stays within 1..m_nMaxSize, also for a value that is not a
    // number or is below one pixel.
    if (!(up >= 1.0))
        return 1;
    if (up >= m_nMaxSize)
        return m_nMaxSize;
    return static_cast<int>(up);
}

void ImageSizeModel::PixelLimits(int& minWidth, int& maxWidth, int& minHeight,
                                 int& maxHeight) const {
    const int m = m_nMaxSize;
    const double p = m_nSrcWidth, q = m_nSrcHeight;
    minWidth = minHeight = 1;
    maxWidth = maxHeight = m;
    if (!m_bConstrained)
        return;
    if (p > q) {
        minWidth = static_cast<int>(p / q + 0.5);
        maxHeight = static_cast<int>(m / p * q);
    } else {
        maxWidth = static_cast<int>(m / q * p);
        minHeight = static_cast<int>(q / p + 0.5);
    }
}

void ImageSizeModel::GetBounds(int field, int unit) {
    const double f = m_dFactor[field][unit];
    const int d = m_nDecimals[field][unit];
    const double r = m_dResolution;
    int minW = 0, maxW = 0, minH = 0, maxH = 0;
    PixelLimits(minW, maxW, minH, maxH);
    switch (field) {
    case kPixelWidth:
        m_dCurMin = minW * f;
        m_dCurMax = maxW * f;
        break;
    case kPixelHeight:
        m_dCurMin = minH * f;
        m_dCurMax = maxH * f;
        break;
    case kDocumentWidth:
        m_dCurMin = minW / r * f;
        m_dCurMax = maxW / r * f;
        break;
    case kDocumentHeight:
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

double ImageSizeModel::ClampToBounds(double value, bool& outside) const {
    outside = value < m_dCurMin || value > m_dCurMax;
    if (value < m_dCurMin)
        return m_dCurMin;
    if (value > m_dCurMax)
        return m_dCurMax;
    return value;
}

void ImageSizeModel::ApplyValue(double value, int field) {
    ApplyValueInFactor(value, field, Factor(field));
}

void ImageSizeModel::ApplyValueInFactor(double v, int field, double f) {
    const double r = m_dResolution;
    const bool constrained = m_bConstrained;
    switch (field) {
    case kPixelWidth:
        m_nNewWidth = Limit(v / f);
        m_dDocWidth = m_nNewWidth / r;
        if (constrained) {
            // In 64 bits: the product of two sides overflows 32 bits above 46340 each.
            const std::int64_t product = std::int64_t{m_nNewWidth} * m_nSrcHeight;
            m_nNewHeight = Limit(static_cast<double>(product) / m_nSrcWidth);
            m_dDocHeight = m_nNewHeight / r;
        }
        break;
    case kPixelHeight:
        m_nNewHeight = Limit(v / f);
        m_dDocHeight = m_nNewHeight / r;
        if (constrained) {
            const std::int64_t product = std::int64_t{m_nNewHeight} * m_nSrcWidth;
            m_nNewWidth = Limit(static_cast<double>(product) / m_nSrcHeight);
            m_dDocWidth = m_nNewWidth / r;
        }
        break;
    case kDocumentWidth:
        m_dDocWidth = v / f;
        m_nNewWidth = Limit(m_dDocWidth * r);
        if (constrained) {
            m_dDocHeight = m_nSrcHeight * m_dDocWidth / m_nSrcWidth;
            m_nNewHeight = Limit(m_dDocHeight * r);
        }
        break;
    case kDocumentHeight:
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

double ImageSizeModel::BaseQuantity(int field) const {
    switch (field) {
    case kPixelWidth:
        return m_nNewWidth;
    case kPixelHeight:
        return m_nNewHeight;
    case kDocumentWidth:
        return m_dDocWidth;
    case kDocumentHeight:
        return m_dDocHeight;
    default:
        return m_dResolution;
    }
}

} // namespace workflow

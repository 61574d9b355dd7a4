// The arithmetic of the "Image Size" dialog without its widgets: the five fields (pixel
// width and height, document width and height, resolution) in their units, the bounds of
// a field, every quantity derived from one typed value (with or without constrained
// proportions), the display rounding and the pixel-dimensions caption. The dialog holds
// the texts, the focus and the messages; it tells the model each unit and the state of
// "Constrain Proportions".
#pragma once

#include <string>

namespace workflow {

class ImageSizeModel {
public:
    static constexpr int kFields = 5;
    static constexpr int kMaxUnits = 6;
    // Field numbers.
    static constexpr int kPixelWidth = 0, kPixelHeight = 1, kDocumentWidth = 2, kDocumentHeight = 3,
                         kResolution = 4;

    ImageSizeModel();

    // A picture of width x height (both clamped into 1..maxSize and handed back): pixels,
    // inches and pixels/inch as the units, 72 pixels/inch, the percent units relative to
    // this size.
    void Start(int& width, int& height, int maxSize);

    // Sets m_dCurMin and m_dCurMax for a field (0..4) in one of its units.
    void GetBounds(int field, int unit);
    // Takes a value in the field's current unit and derives every other quantity.
    void ApplyValue(double value, int field);
    // The same in a given factor (1.0: the field's base quantity).
    void ApplyValueInFactor(double value, int field, double factor);
    // Clamps a typed value into m_dCurMin..m_dCurMax; `outside` tells whether it had to.
    double ClampToBounds(double value, bool& outside) const;

    // The field's quantity in its unit, rounded to the unit's decimals as shown.
    double ShownValue(int field) const;
    // The value rounded half up to `decimals` places through a 64-bit integer (a 32-bit one
    // overflows for large values at three decimals); values beyond even that range come
    // back unrounded rather than wrapped.
    static double DisplayRounded(double value, int decimals);
    // " Pixel Dimensions: 351K, was 1M" (the memory of the new and the incoming picture at
    // 3 bytes per pixel; "was" only when they differ); " Pixel Dimensions: -- " when invalid.
    std::string SizeCaption(bool valid) const;
    // Bytes as the caption shows them: "300", "1K", "53M", "> 2047M".
    static std::string MemoryText(double bytes);

    int UnitOf(int field) const { return m_nUnit[field]; }
    void SetUnit(int field, int unit);
    double Factor(int field) const { return m_dFactor[field][UnitOf(field)]; }
    int Decimals(int field) const { return m_nDecimals[field][UnitOf(field)]; }
    double BaseQuantity(int field) const;
    // The pixel sizes a field may reach: the largest side, and with constrained
    // proportions the sizes that keep the other side within 1..m_nMaxSize.
    void PixelLimits(int& minWidth, int& maxWidth, int& minHeight, int& maxHeight) const;
    // A derived pixel size: the ceiling, within 1..m_nMaxSize.
    int Limit(double pixels) const;

    int m_nNewWidth = 1;
    int m_nNewHeight = 1;
    int m_nSrcWidth = 1;
    int m_nSrcHeight = 1;
    int m_nMaxSize = 20000;
    double m_dResolution = 72.0;
    double m_dDocWidth = 1.0 / 72.0;
    double m_dDocHeight = 1.0 / 72.0;
    double m_dCurMin = 1.0;
    double m_dCurMax = 20000.0;
    bool m_bConstrained = true; // "Constrain Proportions"

protected:
    double m_dFactor[kFields][kMaxUnits] = {};
    int m_nDecimals[kFields][kMaxUnits] = {};
    int m_nUnit[kFields] = {1, 1, 1, 1, 0};
};

} // namespace workflow

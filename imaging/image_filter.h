// Operations that turn one picture into another. The two Apply defaults are
// written in terms of each other, so a concrete filter overrides at least one.
#pragma once

namespace rastra {

class Image;

class ImageFilter {
public:
    virtual ~ImageFilter();

    // In place: filters into a temporary SimpleImage, then assigns it back.
    virtual void Apply(Image& image);
    // From source into target: assigns source to target, then filters in place.
    virtual void Apply(const Image& source, Image& target);
};

// Exchanges the first and third sample of every pixel of a 3- or 4-channel
// picture (st8, st16, st32b, st64); st32a pictures and other layouts stay as
// they are. The format tag is left to the caller.
class FilterRGB2BGR : public ImageFilter {
public:
    using ImageFilter::Apply;
    void Apply(Image& image) override;
};

} // namespace rastra

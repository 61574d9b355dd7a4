// Adapters through which generic image code (the resampler) reaches a picture's
// size and rows without knowing the image library. RastraImageType stands for a
// heap-allocated rastra::GDIImage that it owns.
#pragma once

#include "imaging/image.h"

namespace CommonImage {

class CommonImageType : public rastra::SmartObject {
public:
    ~CommonImageType() override;

    virtual int Width() const = 0;
    virtual int Height() const = 0;
    virtual int RowBytes() const = 0;
    virtual unsigned char* Data() const = 0;
    virtual unsigned char** Rows() const = 0;
    virtual int Channels() const = 0;
    virtual bool IsValid() const = 0;
    virtual void Attach(void* image) = 0;
    virtual void* Detach() = 0;
    virtual void* GetImage() const = 0;
    virtual CommonImageType& AssignFrom(CommonImageType& other) = 0;
    // 0 on success; -3 other invalid, -2 this invalid, -1 sizes differ (nothing copied).
    virtual int CopyPixelsFrom(CommonImageType& other);
    virtual void Replace(CommonImageType& other);
    virtual void DeleteImage() = 0;
    virtual void NewImage(int width, int height) = 0;
    virtual void CopyImageFrom(CommonImageType& other);
};

// Holds at most one image; the accessors need a held image (after NewImage or
// Attach, not after DeleteImage).
class RastraImageType : public CommonImageType {
public:
    RastraImageType() = default;
    ~RastraImageType() override;

    int Width() const override;
    int Height() const override;
    int RowBytes() const override;
    unsigned char* Data() const override;
    unsigned char** Rows() const override;
    int Channels() const override;
    bool IsValid() const override;
    // Takes ownership of a rastra::GDIImage*; null is ignored.
    void Attach(void* image) override;
    // Hands the held image to the caller and holds a new 1 x 1 image instead.
    void* Detach() override;
    void* GetImage() const override;
    CommonImageType& AssignFrom(CommonImageType& other) override;
    void DeleteImage() override;
    // Holds a new ifBGR, st8, top-down image; the previous one is not deleted.
    void NewImage(int width, int height) override;

    rastra::GDIImage* m_pHeld = nullptr;
};

} // namespace CommonImage

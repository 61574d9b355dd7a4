// Adapters over rastra pictures. The copies move whole pixel rows of the held
// images and never more than a row's content holds.
#include "imaging/common_image/common_image.h"

#include <cstdint>
#include <cstring>

namespace CommonImage {

namespace {

// Bytes of content per row when both adapters hold pictures of the same pixel
// size; 0 when their pixels differ, since then no row copy is safe.
std::int64_t CommonRowBytes(const CommonImageType& a, const CommonImageType& b) {
    if (a.Channels() != b.Channels() || a.Channels() < 1)
        return 0;
    return std::int64_t{a.Width()} * a.Channels();
}

} // namespace

CommonImageType::~CommonImageType() = default;

int CommonImageType::CopyPixelsFrom(CommonImageType& other) {
    if (!other.IsValid())
        return -3;
    if (!IsValid())
        return -2;
    if (Width() != other.Width() || Height() != other.Height())
        return -1;
    // The adapters hold three-channel pictures; pixels of another size count as a
    // size mismatch rather than being read past the end of a row.
    const std::int64_t rowBytes = CommonRowBytes(*this, other);
    if (rowBytes == 0)
        return -1;
    unsigned char** to = Rows();
    unsigned char** from = other.Rows();
    for (int y = 0; y < Height(); ++y)
        std::memcpy(to[y], from[y], static_cast<std::size_t>(rowBytes));
    return 0;
}

void CommonImageType::Replace(CommonImageType& other) {
    DeleteImage();
    CopyImageFrom(other);
}

void CommonImageType::CopyImageFrom(CommonImageType& other) {
    if (!other.IsValid())
        return;
    NewImage(other.Width(), other.Height());
    if (!IsValid())
        return;
    const std::int64_t rowBytes = CommonRowBytes(*this, other);
    if (rowBytes == 0)
        return;
    unsigned char** to = Rows();
    unsigned char** from = other.Rows();
    for (int y = 0; y < Height(); ++y)
        std::memcpy(to[y], from[y], static_cast<std::size_t>(rowBytes));
}

RastraImageType::~RastraImageType() {
    RastraImageType::DeleteImage();
}

int RastraImageType::Width() const {
    return m_pHeld ? m_pHeld->m_nWidth : 0;
}

int RastraImageType::Height() const {
    return m_pHeld ? m_pHeld->m_nHeight : 0;
}

int RastraImageType::RowBytes() const {
    return m_pHeld ? m_pHeld->RowBytes() : 0;
}

unsigned char* RastraImageType::Data() const {
    return m_pHeld ? m_pHeld->m_pBits : nullptr;
}

unsigned char** RastraImageType::Rows() const {
    return m_pHeld ? m_pHeld->m_ppRows : nullptr;
}

int RastraImageType::Channels() const {
    return m_pHeld ? rastra::ChannelCount(m_pHeld->m_nFormat) : -1;
}

bool RastraImageType::IsValid() const {
    return m_pHeld != nullptr && m_pHeld->IsValid();
}

void RastraImageType::Attach(void* image) {
    // Attaching the held image again must not delete it first.
    if (image == nullptr || image == m_pHeld)
        return;
    DeleteImage();
    m_pHeld = static_cast<rastra::GDIImage*>(image);
}

void* RastraImageType::Detach() {
    rastra::GDIImage* held = m_pHeld;
    m_pHeld = nullptr;
    NewImage(1, 1);
    return held;
}

void* RastraImageType::GetImage() const {
    return m_pHeld;
}

CommonImageType& RastraImageType::AssignFrom(CommonImageType& other) {
    if (&other != this)
        Replace(other);
    return *this;
}

void RastraImageType::DeleteImage() {
    delete m_pHeld;
    m_pHeld = nullptr;
}

void RastraImageType::NewImage(int width, int height) {
    m_pHeld = new rastra::GDIImage;
    m_pHeld->Create(width, height, rastra::ifBGR, rastra::st8, rastra::orTopDown);
}

} // namespace CommonImage

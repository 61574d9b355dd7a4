#include "imagefiles/image_loader.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "imagefiles/image_codecs.h"

namespace rastra {

namespace {

ReadProblem DescribeUnreadable(const std::string& name) {
    ReadProblem problem;
    std::FILE* stream = std::fopen(name.c_str(), "rb");
    if (stream == nullptr) {
        problem.Kind = ReadFailure::CannotOpen;
        problem.Detail = std::strerror(errno);
        return problem;
    }
    unsigned char head[16];
    const std::size_t got = std::fread(head, 1, sizeof head, stream);
    std::fclose(stream);
    problem.Kind = got == 0 ? ReadFailure::Empty : ReadFailure::Unreadable;
    problem.Detail = RecogniseFormat(head, got);
    return problem;
}

} // namespace

bool SimpleImageLoader::EnumFormats(const std::function<void(int)>& callback) {
    for (int format : {ffBMP, ffJPEG, ffPNG}) {
        callback(format);
    }
    return true;
}

int SimpleImageLoader::FormatFromName(const std::string& name) {
    // Names are Windows-style here: only the backslash separates folders.
    const std::size_t slash = name.rfind('\\');
    const std::string part = slash == std::string::npos ? name : name.substr(slash + 1);
    const std::size_t dot = part.rfind('.');
    std::string extension = dot == std::string::npos ? std::string() : part.substr(dot + 1);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (extension == "jpg" || extension == "jpeg") {
        return ffJPEG;
    }
    if (extension == "png") {
        return ffPNG;
    }
    if (extension == "bmp") {
        return ffBMP;
    }
    return ffByName;
}

bool SimpleImageLoader::Load(const std::string& name, Image& image, int format, bool captureApp1) {
    if (format == ffByName) {
        format = FormatFromName(name);
    }
    m_vApp1.clear();
    m_Metadata = PictureMetadata();
    m_Problem = ReadProblem();
    bool read = false;
    switch (format) {
    case ffBMP:
        read = ReadBmp(name, image);
        break;
    case ffJPEG:
        return ReadJpeg(name, image, captureApp1, m_vApp1, m_Budget, m_Problem,
                        captureApp1 ? &m_Metadata : nullptr, m_pWatcher);
    case ffPNG:
        read = ReadPng(name, image);
        break;
    default:
        break;
    }
    // The BMP and PNG readers give no reason; the file's first bytes say what it is.
    if (!read)
        m_Problem = DescribeUnreadable(name);
    return read;
}

bool SimpleImageLoader::Save(const std::string& name, const Image& image, int format, int quality,
                             bool writeApp1) {
    if (format == ffByName) {
        format = FormatFromName(name);
    }
    const WriteTarget target{m_Replace};
    switch (format) {
    case ffBMP:
        return WriteBmp(name, image, target);
    case ffJPEG:
        if (m_bOutputMetadata) {
            return WriteJpeg(name, image, quality, m_vJpegSegments, target);
        }
        return WriteJpeg(name, image, quality, writeApp1, m_vApp1, target);
    case ffPNG:
        return WritePng(name, image, m_PngSettings, m_vPngChunks, target);
    default:
        return false;
    }
}

void SimpleImageLoader::SetOutputMetadata(std::vector<JpegSegment> jpeg,
                                          std::vector<PngChunk> png) {
    m_bOutputMetadata = true;
    m_vJpegSegments = std::move(jpeg);
    m_vPngChunks = std::move(png);
}

void SimpleImageLoader::GetApp1(ByteBuffer& buffer) {
    buffer = m_vApp1;
}

void SimpleImageLoader::SetApp1(const ByteBuffer& buffer) {
    m_vApp1 = buffer;
}

} // namespace rastra

#include "imagefiles/image_loader.h"

#include <algorithm>
#include <cctype>

#include "imagefiles/image_codecs.h"

namespace rastra {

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
    switch (format) {
    case ffBMP:
        return ReadBmp(name, image);
    case ffJPEG:
        return ReadJpeg(name, image, captureApp1, m_vApp1);
    case ffPNG:
        return ReadPng(name, image);
    default:
        return false;
    }
}

bool SimpleImageLoader::Save(const std::string& name, const Image& image, int format, int quality,
                             bool writeApp1) {
    if (format == ffByName) {
        format = FormatFromName(name);
    }
    switch (format) {
    case ffBMP:
        return WriteBmp(name, image);
    case ffJPEG:
        return WriteJpeg(name, image, quality, writeApp1, m_vApp1);
    case ffPNG:
        return WritePng(name, image);
    default:
        return false;
    }
}

void SimpleImageLoader::GetApp1(ByteBuffer& buffer) {
    buffer = m_vApp1;
}

void SimpleImageLoader::SetApp1(const ByteBuffer& buffer) {
    m_vApp1 = buffer;
}

} // namespace rastra

#include "cli/run_report.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fstream>

namespace cli {
namespace {

// The length of the well-formed UTF-8 sequence at text[i], or 0.
std::size_t Utf8Length(const std::string& text, std::size_t i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char c = byte(i);
    std::size_t n = 0;
    unsigned int lowest = 0;
    if (c < 0x80)
        return 1;
    if ((c & 0xE0) == 0xC0)
        n = 2, lowest = 0x80;
    else if ((c & 0xF0) == 0xE0)
        n = 3, lowest = 0x800;
    else if ((c & 0xF8) == 0xF0)
        n = 4, lowest = 0x10000;
    else
        return 0;
    if (i + n > text.size())
        return 0;
    unsigned int code = c & (0x7F >> n);
    for (std::size_t k = 1; k < n; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80)
            return 0;
        code = code << 6 | (byte(i + k) & 0x3F);
    }
    // Overlong forms, surrogates and values beyond U+10FFFF are not UTF-8.
    if (code < lowest || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF)
        return 0;
    return n;
}

std::string Number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", value);
    return text;
}

unsigned long BigEndian32(const unsigned char* p) {
    return static_cast<unsigned long>(p[0]) << 24 | static_cast<unsigned long>(p[1]) << 16 |
           static_cast<unsigned long>(p[2]) << 8 | p[3];
}

long LittleEndian32(const unsigned char* p) {
    const unsigned long u = static_cast<unsigned long>(p[3]) << 24 |
                            static_cast<unsigned long>(p[2]) << 16 |
                            static_cast<unsigned long>(p[1]) << 8 | p[0];
    return static_cast<long>(static_cast<std::int32_t>(u));
}

// The first start-of-frame segment of a JPEG file: its height and width.
bool JpegSize(std::ifstream& in, long long& width, long long& height) {
    in.seekg(2);
    for (;;) {
        int c = in.get();
        if (c != 0xFF)
            return false;
        while (c == 0xFF)
            c = in.get();
        if (c == EOF)
            return false;
        const int marker = c;
        unsigned char len[2];
        if (!in.read(reinterpret_cast<char*>(len), 2))
            return false;
        const int length = len[0] << 8 | len[1];
        const bool frame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            unsigned char sof[5];
            if (!in.read(reinterpret_cast<char*>(sof), 5))
                return false;
            height = sof[1] << 8 | sof[2];
            width = sof[3] << 8 | sof[4];
            return true;
        }
        if (length < 2)
            return false;
        in.seekg(length - 2, std::ios::cur);
    }
}

} // namespace

std::string JsonString(const std::string& text) {
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const std::size_t n = Utf8Length(text, i);
        if (n == 0) {
            out += "\\ufffd";
            ++i;
            continue;
        }
        if (n > 1) {
            out.append(text, i, n);
            i += n;
            continue;
        }
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (c < 0x20 || c == 0x7F) {
                char hex[8];
                std::snprintf(hex, sizeof hex, "\\u%04x", c);
                out += hex;
            } else {
                out += static_cast<char>(c);
            }
        }
        ++i;
    }
    return out + "\"";
}

std::string JsonLine(const ReportEntry& e) {
    std::string line = "{\"input\":" + JsonString(e.Input) + ",\"output\":" + JsonString(e.Output) +
                       ",\"status\":" + JsonString(e.Status) +
                       ",\"error\":" + (e.Error.empty() ? "null" : JsonString(e.Error)) +
                       ",\"width\":" + (e.Width < 0 ? "null" : std::to_string(e.Width)) +
                       ",\"height\":" + (e.Height < 0 ? "null" : std::to_string(e.Height)) +
                       ",\"seconds\":" + (e.Seconds < 0 ? "null" : Number(e.Seconds)) + "}\n";
    return line;
}

RunReport::~RunReport() {
    Close();
}

bool RunReport::Open(const std::string& path, std::string& error) {
    if (path == "-") {
        m_File = stdout;
        m_Own = false;
        return true;
    }
    m_File = std::fopen(path.c_str(), "w");
    if (m_File == nullptr) {
        error = std::strerror(errno);
        return false;
    }
    m_Own = true;
    return true;
}

void RunReport::Write(const ReportEntry& entry) {
    if (m_File == nullptr)
        return;
    const std::string line = JsonLine(entry);
    // One line at a time and flushed: a reader following the file, or a run cut short,
    // sees whole lines only.
    if (std::fwrite(line.data(), 1, line.size(), m_File) != line.size() || std::fflush(m_File) != 0)
        m_Failed = true;
}

bool RunReport::Close() {
    if (m_File == nullptr)
        return !m_Failed;
    if (std::fflush(m_File) != 0)
        m_Failed = true;
    if (m_Own && std::fclose(m_File) != 0)
        m_Failed = true;
    m_File = nullptr;
    return !m_Failed;
}

bool PictureFileSize(const std::string& path, long long& width, long long& height) {
    std::ifstream in(path, std::ios::binary);
    unsigned char head[26] = {};
    if (!in.read(reinterpret_cast<char*>(head), 2))
        return false;
    if (head[0] == 0xFF && head[1] == 0xD8)
        return JpegSize(in, width, height);
    if (!in.read(reinterpret_cast<char*>(head + 2), sizeof head - 2))
        return false;
    if (std::memcmp(head, "\x89PNG\r\n\x1a\n", 8) == 0 && std::memcmp(head + 12, "IHDR", 4) == 0) {
        width = static_cast<long long>(BigEndian32(head + 16));
        height = static_cast<long long>(BigEndian32(head + 20));
        return true;
    }
    if (head[0] == 'B' && head[1] == 'M') {
        width = LittleEndian32(head + 18);
        height = LittleEndian32(head + 22);
        if (height < 0)
            height = -height;
        return width > 0;
    }
    return false;
}

} // namespace cli

#include "ui/skins/skin_definition.h"

#include <QColor>
#include <QFile>
#include <QFileInfo>
#include <QMetaEnum>
#include <QStringList>

#include <optional>

namespace {

template <typename Enum> std::optional<Enum> EnumFromName(const QString& name) {
    const QMetaEnum meta = QMetaEnum::fromType<Enum>();
    for (int i = 0; i < meta.keyCount(); ++i) {
        if (name.compare(QLatin1String(meta.key(i)), Qt::CaseInsensitive) == 0)
            return static_cast<Enum>(meta.value(i));
    }
    return std::nullopt;
}

bool IsRealRole(QPalette::ColorRole role) {
    return role != QPalette::NoRole && role != QPalette::NColorRoles;
}

bool IsRealGroup(QPalette::ColorGroup group) {
    return group == QPalette::Active || group == QPalette::Inactive || group == QPalette::Disabled;
}

// "@palette [Group:]Role colour" — applies the colour, or does nothing when any
// part is not understood.
void ApplyPaletteLine(const QStringList& words, QPalette& palette) {
    if (words.size() != 3)
        return;
    QString roleName = words[1];
    std::optional<QPalette::ColorGroup> group;
    const qsizetype colon = roleName.indexOf(QLatin1Char(':'));
    if (colon >= 0) {
        group = EnumFromName<QPalette::ColorGroup>(roleName.left(colon));
        if (!group || !IsRealGroup(*group))
            return;
        roleName = roleName.mid(colon + 1);
    }
    const std::optional<QPalette::ColorRole> role = EnumFromName<QPalette::ColorRole>(roleName);
    const QColor colour = QColor::fromString(words[2]);
    if (!role || !IsRealRole(*role) || !colour.isValid())
        return;
    if (group)
        palette.setColor(*group, *role, colour);
    else
        palette.setColor(*role, colour);
}

void ApplyHeaderLine(QString line, SkinDefinition& skin) {
    line = line.trimmed();
    while (line.endsWith(QLatin1Char(';')))
        line.chop(1);
    const QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty())
        return;
    if (words[0] == QLatin1String("@palette"))
        ApplyPaletteLine(words, skin.palette);
    else if (words[0] == QLatin1String("@name"))
        skin.name = line.mid(line.indexOf(QLatin1String("@name")) + 5).trimmed();
}

} // namespace

SkinDefinition ParseSkin(const QString& text) {
    SkinDefinition skin;
    skin.loaded = true;
    qsizetype pos = 0;
    const qsizetype size = text.size();
    if (pos < size && text[pos] == QChar(0xFEFF))
        ++pos;
    // The header is the run of blank lines, comments and "@" lines at the top; the
    // style sheet starts with the first thing that is none of these.
    while (pos < size) {
        const QChar c = text[pos];
        if (c.isSpace()) {
            ++pos;
        } else if (text.mid(pos, 2) == QLatin1String("/*")) {
            const qsizetype end = text.indexOf(QLatin1String("*/"), pos + 2);
            if (end < 0)
                break; // an open comment belongs to the style sheet, which ignores it
            pos = end + 2;
        } else if (c == QLatin1Char('@')) {
            qsizetype end = text.indexOf(QLatin1Char('\n'), pos);
            if (end < 0)
                end = size;
            ApplyHeaderLine(text.mid(pos, end - pos), skin);
            pos = end;
        } else {
            break;
        }
    }
    skin.styleSheet = text.mid(pos);
    return skin;
}

SkinDefinition ReadSkinFile(const QString& fileName) {
    if (!QFileInfo(fileName).isFile())
        return {};
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxSkinFileBytes)
        return {};
    // Read one byte past the limit so a file that grows meanwhile is still refused.
    const QByteArray bytes = file.read(kMaxSkinFileBytes + 1);
    if (file.error() != QFileDevice::NoError || bytes.size() > kMaxSkinFileBytes)
        return {};
    return ParseSkin(QString::fromUtf8(bytes));
}

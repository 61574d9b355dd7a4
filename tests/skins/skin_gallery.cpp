// Writes one picture per skin (<folder>/<file>.png, "plain.png" for no skin) so
// that the skins can be looked at: skin_gallery <folder>. Run it from the build
// tree, beside the themes/ folder it reads.
#include "skin_showcase.h"

#include "ui/skins/skin_menu.h"
#include "ui/skins/theme_engine.h"

#include <QAction>
#include <QApplication>
#include <QDir>

#include <cstdio>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: skin_gallery <output folder>\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    TeThemeEngine engine;
    TSkinMenu menu(engine);
    for (QAction* item : menu.actions()) {
        item->trigger();
        QString name = TSkinMenu::SkinFileName(item);
        name = name.isEmpty() ? QStringLiteral("plain") : name.section(QLatin1Char('.'), 0, 0);
        const QString path = out.filePath(name + QStringLiteral(".png"));
        if (!RenderSkinShowcase().save(path)) {
            std::fprintf(stderr, "skin_gallery: cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}

// Pictures of the real main window with a repaired photo in several skins, for
// the tutorial page: skin_screens <photo.jpg> <folder>. Writes main_window.png
// ("Default"), advanced.png, skin_alien.png, skin_jezz.png, skin_none.png and
// preview.png (a slider held down, the live preview showing).
#include "ui/main_form.h"
#include "ui/screenshot_drag.h"
#include "ui/skins/skin_menu.h"
#include "ui/skins/theme_engine.h"
#include "ui/startup.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QThread>

#include <cstdio>

namespace {

void Settle(int milliseconds) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < milliseconds) {
        QApplication::processEvents();
        QThread::msleep(10);
    }
}

bool Shoot(const QDir& out, const char* name) {
    Settle(400);
    const QString path = out.filePath(QLatin1String(name));
    if (MainForm->grab().save(path))
        return true;
    std::fprintf(stderr, "skin_screens: cannot write %s\n", qPrintable(path));
    return false;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: skin_screens <photo.jpg> <output folder>\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[2]));
    TeThemeEngine engine;
    TSkinMenu menu(engine);
    menu.CustomItem24Click();
    CreateForms();
    MainForm->show();
    MainForm->OpenFile(QString::fromLocal8Bit(argv[1]));
    bool ok = Shoot(out, "main_window.png");
    MainForm->AdvancedModeCheck->click();
    ok = ok && Shoot(out, "advanced.png");
    MainForm->AdvancedModeCheck->click();
    const struct {
        QAction* item;
        const char* name;
    } skins[] = {{menu.CustomItem20, "skin_alien.png"},
                 {menu.CustomItem22, "skin_jezz.png"},
                 {menu.CustomItem28, "skin_none.png"}};
    for (const auto& skin : skins) {
        skin.item->trigger();
        ok = ok && Shoot(out, skin.name);
    }
    menu.CustomItem24Click();
    qputenv("QUELLMARK_SCREENSHOT_DRAG", "1");
    StartScreenshotDragIfAsked();
    ok = ok && Shoot(out, "preview.png");
    DestroyForms();
    return ok ? 0 : 1;
}

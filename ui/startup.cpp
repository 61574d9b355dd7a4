#include "ui/startup.h"

#include "ui/image_form.h"
#include "ui/image_size_dialog.h"
#include "ui/jpg_quality_dialog.h"
#include "ui/main_form.h"
#include "ui/median_dialog.h"
#include "ui/skins/about_box.h"

TAboutBox* AboutBox = nullptr;

void CreateForms(const std::function<TMainForm*()>& makeMainForm) {
    // The main window's constructor sets MainForm.
    if (makeMainForm)
        makeMainForm();
    else
        new TMainForm;
    TrgImgForm = new TImgForm;
    MainForm->AddImgForm(TrgImgForm);
    SrcImgForm = new TImgForm;
    MainForm->AddImgForm(SrcImgForm);
    MedianDlg = new TMedianDlg(MainForm);
    AboutBox = new TAboutBox(MainForm);
    FormImageResize = new TFormImageResize(MainForm);
    JPGQuality = new TJPGQuality(MainForm);

    TrgImgForm->SetCaptionPrefix("Result ");
    SrcImgForm->SetCaptionPrefix("Source Image ");
    MainForm->TileVerExecute();
    TrgImgForm->SetCaption(TrgImgForm->CaptionPrefix());
    SrcImgForm->SetCaption(SrcImgForm->CaptionPrefix());
}

void DestroyForms() {
    // The image windows and the dialog are children of the main window.
    delete MainForm;
    MainForm = nullptr;
    SrcImgForm = nullptr;
    TrgImgForm = nullptr;
    MedianDlg = nullptr;
    AboutBox = nullptr;
    FormImageResize = nullptr;
    JPGQuality = nullptr;
}

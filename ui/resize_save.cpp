#include "ui/resize_save.h"

#include "imaging/image.h"
#include "ui/image_form.h"
#include "ui/image_size_dialog.h"
#include "ui/main_form.h"
#include "ui/wait_cursor.h"
#include "workflow/picture_tools.h"

void TMainForm::AcResizeExecute() {
    if (m_bBusy)
        return;
    if (!m_bImageLoaded) {
        TeMessage1.Execute("No image is loaded.");
        return;
    }
    rastra::GDIImage& picture = *TrgImgForm->m_pImage;
    int width = picture.m_nWidth;
    int height = picture.m_nHeight;
    int method = -1;
    if (!FormImageResize->Execute(width, height, kResizeMaxSize, method))
        return;
    if (width < 1 || height < 1)
        return;
    if (width == picture.m_nWidth && height == picture.m_nHeight) {
        SaveImage(picture);
        return;
    }
    WaitCursor cursor;
    const std::unique_ptr<rastra::GDIImage> resized =
        workflow::ResizedCopy(picture, width, height, method);
    cursor.Restore();
    if (!resized) {
        TeMessage1.Execute("Error saving image.");
        return;
    }
    SaveImage(*resized);
}

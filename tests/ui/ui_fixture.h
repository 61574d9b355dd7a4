#pragma once
// The desktop program under test: the real windows created as start-up creates them,
// on the offscreen platform, with the message box and file dialogs answered in code.

#include "imagefiles/byte_buffer.h"
#include "testkit/picture_compare.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace rastra {
class GDIImage;
}
class TMainForm;

class UiTest : public ::testing::Test {
protected:
    void SetUp() override;
    // Creates the windows with a main window of the test's own kind.
    void SetUpWith(const std::function<TMainForm*()>& makeMainForm);
    void TearDown() override;

    // A JPEG of a synthetic scene (gradients, edges and fine texture), compressed at a
    // low quality so that its blocks show; with exif, the payload goes into APP1.
    QString MakeJpeg(const QString& fileName, int width, int height,
                     const rastra::ByteBuffer* exif = nullptr, int quality = 30);
    // Opens the file through "Open" with the dialog answering fileName.
    void OpenThroughDialog(const QString& fileName);
    // Saves through "Save as ..." with the dialog answering name and file type.
    void SaveThroughDialog(const QString& name, int fileType);

    QString Path(const QString& fileName) const { return m_dir.filePath(fileName); }

    QTemporaryDir m_dir;
    QStringList m_messages;
    QStringList m_questions;
    bool m_answerYes = true;
};

// The workflow's output for the file: opened for repair as "Open" opens it, repaired with
// the given slider positions into a copy of the source, noise drawn from the uniform
// generator at state 1.
std::unique_ptr<rastra::GDIImage> EngineResult(const QString& fileName, int blotch, int artifacts,
                                               int contrast, int crispness);

// True when both pictures have the same geometry, layout and row order and every pixel
// byte is equal.
using testkit::SamePixels;

#pragma once
// The open dialog's preview pane: a thumbnail of the selected JPEG file and its size
// in pixels, or a short note when the file shows no picture.

#include <QWidget>

class QLabel;

class TOpenPreview : public QWidget {
    Q_OBJECT
public:
    // The thumbnail fits a square of this many pixels (logical).
    static constexpr int kThumbnailSide = 200;

    explicit TOpenPreview(QWidget* parent = nullptr);

    // Shows the file's thumbnail and size; an empty name, a folder or an unreadable
    // file leaves the pane saying so.
    void ShowFile(const QString& fileName);

    // What the pane shows now: the thumbnail (null when none) and the size line.
    QPixmap Thumbnail() const;
    QString SizeText() const;

private:
    QLabel* m_pPicture;
    QLabel* m_pSize;
};

#include "ui/open_preview.h"

#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

TOpenPreview::TOpenPreview(QWidget* parent) : QWidget(parent) {
    setObjectName("OpenPreview");
    m_pPicture = new QLabel(this);
    m_pPicture->setObjectName("PreviewPicture");
    m_pPicture->setAlignment(Qt::AlignCenter);
    m_pPicture->setFixedSize(kThumbnailSide, kThumbnailSide);
    m_pPicture->setFrameShape(QFrame::StyledPanel);
    m_pSize = new QLabel(this);
    m_pSize->setObjectName("PreviewSize");
    m_pSize->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 0, 0, 0);
    column->addWidget(m_pPicture);
    column->addWidget(m_pSize);
    column->addStretch(1);
    ShowFile(QString());
}

void TOpenPreview::ShowFile(const QString& fileName) {
    m_pPicture->setPixmap(QPixmap());
    if (fileName.isEmpty() || !QFileInfo(fileName).isFile()) {
        m_pPicture->setText("No file selected");
        m_pSize->clear();
        return;
    }
    // The picture as the file stores it (the windows show it unturned too), decoded
    // straight at the thumbnail's size so that a large photo costs little.
    QImageReader reader(fileName);
    reader.setAutoTransform(false);
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty()) {
        m_pPicture->setText("No preview");
        m_pSize->clear();
        return;
    }
    const qreal ratio = devicePixelRatioF();
    const QSize box(int(kThumbnailSide * ratio) - 4, int(kThumbnailSide * ratio) - 4);
    const QSize scaled = size.scaled(box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    if (scaled.width() < size.width())
        reader.setScaledSize(scaled);
    const QImage image = reader.read();
    m_pSize->setText(QString("%1 \u00d7 %2 pixels").arg(size.width()).arg(size.height()));
    if (image.isNull()) {
        m_pPicture->setText("No preview");
        return;
    }
    QPixmap thumbnail = QPixmap::fromImage(image);
    thumbnail.setDevicePixelRatio(ratio);
    m_pPicture->setPixmap(thumbnail);
}

QPixmap TOpenPreview::Thumbnail() const {
    return m_pPicture->pixmap();
}

QString TOpenPreview::SizeText() const {
    return m_pSize->text();
}

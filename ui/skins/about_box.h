// TAboutBox: the about box (caption "About", client 325 × 212, fixed size, close
// button only), centred on its parent window whenever it is shown; it grows where a
// skin or a larger desktop font needs room for its captions.
#pragma once

#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;
class TClickLabel;

class TAboutBox : public QDialog {
    Q_OBJECT

public:
    explicit TAboutBox(QWidget* parent = nullptr);

    QFrame* Panel1;
    QLabel* Image1;
    QLabel* ProductName;
    QLabel* Version;
    TClickLabel* Comments; // the support address: opens a new mail
    TClickLabel* Label1;   // "Homepage: " and the web page: opens the page
    QPushButton* OKButton;

public slots:
    void CommentsClick();
    void Label1Click();
    void OKButtonClick();

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // Lays the box out with room for links and names of the given widths and a button
    // of the given size; the designed box when they are the designed ones.
    void Place(int linksWidth, int linkHeight, int namesWidth, QSize button);
    void FitToCaptions();
};

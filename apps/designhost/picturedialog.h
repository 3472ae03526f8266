#pragma once
// The picture property's editor: shows the picture, loads a BMP file in
// its place or empties it; nothing changes until OK.

#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;

namespace vcl {
class TBitmap;
}

namespace designhost {

// A picture of the framework as an image Qt shows.
QImage ImageOf(const vcl::TBitmap& picture);

class TPictureDialog : public QDialog {
 public:
  enum class TChoice { Keep, Load, Clear };

  TPictureDialog(const vcl::TBitmap* current, const QString& what, QWidget* parent);

  // What OK asks for: the file chosen with Load, or an empty picture.
  TChoice Choice() const { return FChoice; }
  const QString& FileName() const { return FFileName; }

  QPushButton* LoadButton() const { return FLoad; }
  QPushButton* ClearButton() const { return FClear; }
  // Takes a file as Load does after its dialog; false (saying why) when
  // it holds no picture.
  bool TakeFile(const QString& fileName);

 private:
  void Show(const vcl::TBitmap* picture);
  QLabel* FPreview;
  QLabel* FSize;
  QPushButton* FLoad;
  QPushButton* FClear;
  TChoice FChoice = TChoice::Keep;
  QString FFileName;
};

}  // namespace designhost

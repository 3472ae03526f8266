/*
 * Lets the user look at a picture property's bitmap, load a replacement BMP file, or clear it, in
 * a modal dialog whose result the caller reads from Choice() and FileName() after OK. ImageOf
 * turns a bitmap's TColor pixels into a QImage, and palette glyphs use it too. Load reads and
 * decodes the file at once, so only a file that loads becomes the choice; Clear records clearing.
 * Both paths end in Show, which updates the preview, the size text and the Clear button.
 */
#include "picturedialog.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "vcl/graphics.h"
#include "vcl/sysutils.h"

namespace designhost {

QImage ImageOf(const vcl::TBitmap& picture) {
  // At least 1x1, so an empty bitmap gives one white pixel rather than a null image.
  QImage image(std::max(picture.Width(), 1), std::max(picture.Height(), 1), QImage::Format_RGB32);
  image.fill(Qt::white);
  const auto& pixels = picture.Pixels();
  for (int y = 0; y < picture.Height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < picture.Width(); ++x) {
      // Pixels are row-major: pixel (x, y) sits at y * Width + x. Red is the low byte, so 0x0000FF
      // is pure red.
      const vcl::TColor c = pixels[static_cast<std::size_t>(y) * picture.Width() + x];
      line[x] = qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
    }
  }
  return image;
}

TPictureDialog::TPictureDialog(const vcl::TBitmap* current, const QString& what, QWidget* parent)
    : QDialog(parent),
      FPreview(new QLabel(this)),
      FSize(new QLabel(this)),
      FLoad(new QPushButton("&Load...", this)),
      FClear(new QPushButton("&Clear", this)) {
  setWindowTitle("Picture of " + what);
  auto* layout = new QVBoxLayout(this);
  FPreview->setMinimumSize(128, 128);
  FPreview->setAlignment(Qt::AlignCenter);
  FPreview->setFrameShape(QFrame::StyledPanel);
  FPreview->setAccessibleName("Picture");
  layout->addWidget(FPreview, 1);
  layout->addWidget(FSize);
  auto* row = new QHBoxLayout;
  row->addWidget(FLoad);
  row->addWidget(FClear);
  row->addStretch(1);
  layout->addLayout(row);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(FLoad, &QPushButton::clicked, this, [this] {
    QFileDialog dialog(this, "Load a picture");
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters({"Bitmap pictures (*.bmp)", "All files (*)"});
    // Reopening the file dialog starts at the file picked last time.
    if (!FFileName.isEmpty()) dialog.selectFile(FFileName);
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
      TakeFile(dialog.selectedFiles().first());
  });
  connect(FClear, &QPushButton::clicked, this, [this] {
    FChoice = TChoice::Clear;
    FFileName.clear();
    Show(nullptr);
  });
  Show(current);
}

// Opening and decoding failures both end in the same warning, and the earlier choice and preview
// stay as they were.
bool TPictureDialog::TakeFile(const QString& fileName) {
  QFile file(fileName);
  vcl::TBitmap picture;
  try {
    if (!file.open(QIODevice::ReadOnly)) throw vcl::Exception(file.errorString().toStdString());
    const QByteArray bytes = file.readAll();
    picture.LoadFromBmp(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                        static_cast<std::size_t>(bytes.size()));
  } catch (const std::exception& e) {
    QMessageBox::warning(this, windowTitle(),
                         "Cannot load " + fileName + ":\n" + QString::fromStdString(e.what()));
    return false;
  }
  // Set only after a successful decode; the decoded bitmap serves only the preview.
  FChoice = TChoice::Load;
  FFileName = fileName;
  Show(&picture);
  return true;
}

void TPictureDialog::Show(const vcl::TBitmap* picture) {
  if (picture == nullptr || picture->Empty()) {
    FPreview->setPixmap({});
    FPreview->setText("(None)");
    FSize->setText("No picture");
    // Nothing to clear, so Clear is disabled.
    FClear->setEnabled(false);
    return;
  }
  QImage image = ImageOf(*picture);
  // Small glyphs are shown larger, pixel for pixel, so that one sees them.
  const int scale = std::max(1, std::min(4, 128 / std::max(picture->Width(), picture->Height())));
  FPreview->setPixmap(QPixmap::fromImage(image.scaled(image.size() * scale)));
  FSize->setText(QString("%1 x %2 pixels").arg(picture->Width()).arg(picture->Height()));
  FClear->setEnabled(true);
}

}  // namespace designhost

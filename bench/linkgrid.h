// A window of N links, or of N rich-text QLabels, laid out in a grid, and the
// one in the middle that a benchmark changes and whose paints it counts, so a
// run proves that what it timed was really repainted.
#pragma once

#include <QApplication>
#include <QLabel>
#include <QPaintEvent>
#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>
#include <string>

#include "urllabel/urllabel.h"
#include "vcl/forms.h"

namespace bench {

// A fixed number of columns, so the window grows in height only.
struct TLinkGrid {
  int Columns = 10;
  int CellWidth = 180;
  int CellHeight = 18;
  // Room left between neighbours.
  int GapX = 4;
  int GapY = 2;
  // Empty rows below the last one (room to move into).
  int SpareRows = 0;

  QRect Cell(int i) const {
    return {(i % Columns) * CellWidth, (i / Columns) * CellHeight, CellWidth - GapX,
            CellHeight - GapY};
  }
  QSize Area(int n) const {
    return {Columns * CellWidth, ((n + Columns - 1) / Columns + SpareRows) * CellHeight};
  }
};

inline std::string Address(int i) {
  return "www.example.net/" + std::to_string(i);
}

class TCountedLink : public urllabel::TUrlLabel {
 public:
  using TUrlLabel::TUrlLabel;
  int paints = 0;

 protected:
  void Paint() override {
    ++paints;
    TUrlLabel::Paint();
  }
};

class TCountedLabel : public QLabel {
 public:
  using QLabel::QLabel;
  int paints = 0;

 protected:
  void paintEvent(QPaintEvent* e) override {
    ++paints;
    QLabel::paintEvent(e);
  }
};

inline void Settle() {
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

// N links put on `form` the way the form reader puts them there; returns the
// middle one.
inline TCountedLink* LoadLinks(vcl::TForm& form, const TLinkGrid& grid, int n) {
  TCountedLink* middle = nullptr;
  for (int i = 0; i < n; ++i) {
    auto* link = i == n / 2 ? middle = new TCountedLink(&form) : new urllabel::TUrlLabel(&form);
    link->setName("Link" + std::to_string(i));
    link->BeginLoading();
    const QRect r = grid.Cell(i);
    link->SetBounds(r.x(), r.y(), r.width(), r.height());
    link->setAutoSize(false);
    link->setCaption(Address(i));
    link->setParent(&form);
    link->Loaded();
  }
  return middle;
}

// N rich-text QLabels, each showing its link as Qt's own labels do; returns
// the middle one.
inline TCountedLabel* AddLinkLabels(QWidget& page, const TLinkGrid& grid, int n) {
  TCountedLabel* middle = nullptr;
  for (int i = 0; i < n; ++i) {
    const QString url = QString::fromStdString("http://" + Address(i));
    QLabel* label = i == n / 2 ? middle = new TCountedLabel(&page) : new QLabel(&page);
    label->setTextFormat(Qt::RichText);
    label->setText("<a href=\"" + url + "\">" + url + "</a>");
    label->setGeometry(grid.Cell(i));
  }
  return middle;
}

}  // namespace bench

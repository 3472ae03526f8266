/*
 * Implements a page control and its tab sheets. A sheet is a page while its parent is a
 * TPageControl: setParent and the sheet's destructor report joining and leaving through PageAdded
 * and PageRemoved, which keep FPages, set the page's bounds to the area below the tabs and
 * repaint. Only the active page is visible. Tabs are laid out left to right from caption widths
 * the backend measures; a left click on a tab activates it, and Paint draws the frame and every
 * tab, enlarging the active one.
 */
#include "vcl/comctrls.h"

#include <algorithm>

#include "vcl/backend.h"
#include "vcl/limits.h"
#include "vcl/stdctrls.h"
#include "vcl/sysutils.h"
#include "vcl/typinfo.h"

namespace vcl {

// ---- TTabSheet ---------------------------------------------------------------

const TClassInfo& TTabSheet::StaticClassInfo() {
  static const TClassInfo info =
      TClassInfoBuilder<TTabSheet>("TTabSheet", &TWinControl::StaticClassInfo())
          .String("Caption", &TTabSheet::Caption, &TTabSheet::setCaption, "TCaption")
          .Boolean("ParentShowHint", &TTabSheet::ParentShowHint, &TTabSheet::setParentShowHint,
                   true)
          .Boolean("ShowHint", &TTabSheet::ShowHint, &TTabSheet::setShowHint)
          .StoredIf([](const TTabSheet& t) { return !t.ParentShowHint(); })
          .Boolean("Visible", &TTabSheet::Visible, &TTabSheet::setVisible, true)
          .Build();
  return info;
}

TTabSheet::TTabSheet(TComponent* owner) : TWinControl(owner) {
  // A form designer places controls on a page.
  setControlStyle(ControlStyle() + TControlStyle{csAcceptsControls});
  setColor(clBtnFace);
  setTabStop(false);
}

TTabSheet::~TTabSheet() {
  // Past this point the sheet is no longer a sheet to its page control.
  if (TPageControl* pc = PageControl()) pc->PageRemoved(this);
}

TPageControl* TTabSheet::PageControl() const {
  auto* pc = dynamic_cast<TPageControl*>(Parent());
  return pc;
}

void TTabSheet::setPageControl(TPageControl* value) {
  setParent(value);
}

void TTabSheet::setParent(TWinControl* value) {
  // The old page control is read before the parent changes, since PageControl looks at the current
  // parent; the same parent again returns early, so a page is never listed twice.
  TPageControl* old = PageControl();
  if (value == Parent()) return;
  if (old != nullptr) old->PageRemoved(this);
  TWinControl::setParent(value);
  if (TPageControl* now = PageControl()) now->PageAdded(this);
}

int TTabSheet::PageIndex() const {
  const TPageControl* pc = PageControl();
  if (pc == nullptr) return -1;
  const auto it = std::find(pc->FPages.begin(), pc->FPages.end(), this);
  // -1 when the sheet has no page control or is not in its list.
  return it == pc->FPages.end() ? -1 : static_cast<int>(it - pc->FPages.begin());
}

void TTabSheet::TextChanged() {
  TWinControl::TextChanged();
  // The page control hears of it, since its tab widths come from captions.
  if (TPageControl* pc = PageControl()) pc->PageCaptionChanged();
}

// ---- TPageControl ------------------------------------------------------------

const TClassInfo& TPageControl::StaticClassInfo() {
  static const TClassInfo info =
      TClassInfoBuilder<TPageControl>("TPageControl", &TWinControl::StaticClassInfo())
          .Enum<TAlign>("Align", AlignTypeInfo(), &TPageControl::Align, &TPageControl::setAlign,
                        alNone)
          .Integer("TabOrder", &TPageControl::TabOrder, &TPageControl::setTabOrder, -1)
          .Boolean("TabStop", &TPageControl::TabStop, &TPageControl::setTabStop, true)
          .Boolean("Visible", &TPageControl::Visible, &TPageControl::setVisible, true)
          .Build();
  return info;
}

TPageControl::TPageControl(TComponent* owner) : TWinControl(owner) {
  SetBounds(0, 0, 289, 193);
  setColor(clBtnFace);
}

TTabSheet* TPageControl::Pages(int index) const {
  if (index < 0 || index >= PageCount())
    throw Exception("List index out of bounds (" + std::to_string(index) + ")");
  return FPages[static_cast<std::size_t>(index)];
}

void TPageControl::PageAdded(TTabSheet* page) {
  FPages.push_back(page);
  const TRect area = AlignRect();
  page->SetBounds(area.Left, area.Top, area.Width(), area.Height());
  // A new page is shown only if it is already FActivePage; otherwise it starts hidden.
  page->setVisible(page == FActivePage);
  PeerStateChanged();
  Invalidate();
}

void TPageControl::PageRemoved(TTabSheet* page) {
  std::erase(FPages, page);
  // Removing the active page leaves no page active rather than picking a neighbour.
  if (FActivePage == page) FActivePage = nullptr;
  PeerStateChanged();
  Invalidate();
}

void TPageControl::setActivePage(TTabSheet* value) {
  // A sheet of another page control is ignored; null hides every page.
  if (value != nullptr && value->PageControl() != this) return;
  if (value == FActivePage) {
    // Selecting the active page again only makes sure it is visible.
    if (value != nullptr) value->setVisible(true);
    return;
  }
  FActivePage = value;
  for (TTabSheet* page : FPages) page->setVisible(page == value);
  PeerStateChanged();
  Invalidate();
}

int TPageControl::ActivePageIndex() const {
  return FActivePage != nullptr ? FActivePage->PageIndex() : -1;
}

void TPageControl::setActivePageIndex(int value) {
  // Any index outside 0 to PageCount()-1, such as -1, selects no page.
  setActivePage(value >= 0 && value < PageCount() ? FPages[static_cast<std::size_t>(value)]
                                                  : nullptr);
}

int TPageControl::TabHeight() const {
  // The font's line height, measured on an empty text, plus 6 pixels.
  return CurrentBackend().TextExtent(*Font(), {}).Height + 6;
}

TRect TPageControl::TabRect(int index) const {
  // Many wide tabs add up past an int: the sum is clamped to the coordinate limit.
  std::int64_t x = 2;
  for (int i = 0; i < PageCount(); ++i) {
    const int w =
        CurrentBackend().TextExtent(*Font(), StripAccelerator(FPages[i]->Caption())).Width + 12;
    if (i == index) return {ClampCoordinate(x), 2, ClampCoordinate(x + w), TabHeight()};
    x += w;
  }
  // An index with no page gives an empty rectangle.
  return {};
}

TRect TPageControl::AlignRect() const {
  const TRect r = ClientRect();
  // The client rect inset 4 pixels on every side, starting 4 pixels below the tabs.
  return {r.Left + 4, r.Top + TabHeight() + 4, r.Right - 4, r.Bottom - 4};
}

void TPageControl::AlignControls() {
  const TRect area = AlignRect();
  for (TTabSheet* page : FPages) page->SetBounds(area.Left, area.Top, area.Width(), area.Height());
  TWinControl::AlignControls();
}

void TPageControl::DoMouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  // The first tab containing the point is activated; the base handler runs for every button.
  if (button == mbLeft)
    for (int i = 0; i < PageCount(); ++i)
      if (TabRect(i).Contains({x, y})) {
        setActivePage(FPages[static_cast<std::size_t>(i)]);
        break;
      }
  TWinControl::DoMouseDown(button, shift, x, y);
}

std::unique_ptr<TWindowPeer> TPageControl::CreatePeer(TBackend& backend) {
  return backend.CreatePageControlPeer(*this);
}

void TPageControl::Paint(TCanvas& canvas, const TRect& region) {
  canvas.Brush()->setStyle(bsSolid);
  canvas.Brush()->setColor(Color());
  canvas.FillRect(region);
  const TRect r = ClientRect();
  // The frame starts at the tab height, so the tabs sit on its top edge.
  DrawFrame3D(canvas, {r.Left, TabHeight(), r.Right, r.Bottom}, true);
  canvas.setFont(Font());
  for (int i = 0; i < PageCount(); ++i) {
    TRect tab = TabRect(i);
    if (FPages[static_cast<std::size_t>(i)] == FActivePage)
      tab = {tab.Left - 2, tab.Top - 2, tab.Right + 2, tab.Bottom + 1};
    canvas.Brush()->setStyle(bsSolid);
    canvas.Brush()->setColor(Color());
    canvas.FillRect(tab);
    DrawFrame3D(canvas, {tab.Left, tab.Top, tab.Right, tab.Bottom + 1}, true);
    canvas.Brush()->setStyle(bsClear);
    canvas.DrawText(FPages[static_cast<std::size_t>(i)]->Caption(), tab,
                    DT_SINGLELINE | DT_CENTER | DT_VCENTER);
  }
}

}  // namespace vcl

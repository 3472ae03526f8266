#pragma once
// Page controls and their tab sheets.

#include <memory>
#include <vector>

#include "vcl/controls.h"
#include "vcl/export.h"

namespace vcl {

class TPageControl;

// One page of a page control: a container that fills the page area and is
// shown while it is the active page.
class VCL_EXPORT TTabSheet : public TWinControl {
  VCL_DECLARE_CLASS(TTabSheet)

 public:
  explicit TTabSheet(TComponent* owner);
  ~TTabSheet() override;

  TPageControl* PageControl() const;
  void setPageControl(TPageControl* value);
  void setParent(TWinControl* value) override;
  // Position among the page control's pages; -1 outside one.
  int PageIndex() const;

 protected:
  void TextChanged() override;
};

// A set of pages with a row of tabs; one page shows at a time.
class VCL_EXPORT TPageControl : public TWinControl {
  VCL_DECLARE_CLASS(TPageControl)

 public:
  explicit TPageControl(TComponent* owner);

  int PageCount() const { return static_cast<int>(FPages.size()); }
  TTabSheet* Pages(int index) const;
  TTabSheet* ActivePage() const { return FActivePage; }
  // Shows `value` (one of the pages, or nullptr) and hides the others.
  void setActivePage(TTabSheet* value);
  int ActivePageIndex() const;
  void setActivePageIndex(int value);

  // Height of the row of tabs.
  int TabHeight() const;
  // Where tab `index` is drawn, in client co-ordinates (peerless painting).
  TRect TabRect(int index) const;
  // The page area inside the frame below the tabs.
  TRect AlignRect() const override;
  void AlignControls() override;
  void DoMouseDown(TMouseButton button, TShiftState shift, int x, int y) override;

 protected:
  void Paint(TCanvas& canvas, const TRect& region) override;
  std::unique_ptr<TWindowPeer> CreatePeer(TBackend& backend) override;
  bool AcceptsFocus() const override { return true; }

 private:
  friend class TTabSheet;
  void PageAdded(TTabSheet* page);
  void PageRemoved(TTabSheet* page);
  void PageCaptionChanged() {
    PeerStateChanged();
    Invalidate();
  }
  std::vector<TTabSheet*> FPages;
  TTabSheet* FActivePage = nullptr;
};

}  // namespace vcl

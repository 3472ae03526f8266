// The hint of a picture link: the designer's hint while the whole picture
// shows, the URL as soon as the control is narrower than its picture.

#include <gtest/gtest.h>

#include "support/recording_backend.h"
#include "support/urllabel_support.h"
#include "vcl/graphics.h"

using namespace urllabel;
using testing_support::TScopedUrlBase;

TEST(PictureHint, ALinkNarrowerThanItsPictureShowsItsUrlInsteadOfTheDesignersHint) {
  TScopedUrlBase base;
  vcl::TComponent owner(nullptr);
  auto* link = new TUrlLabel(&owner);
  link->BeginLoading();
  link->setLinkType(ltHttp);
  link->setHint("Designer's hint");
  link->setCaption("ab.c");
  link->Loaded();
  vcl::TBitmap picture;
  picture.SetSize(40, 10);
  link->setBitmap(&picture);

  const std::string designers = "Designer's hint", url = "http://ab.c";
  const struct {
    int width;
    bool loading;  // painted while a form reader fills the control
    const std::string& hint;
  } rows[] = {
      {100, false, designers}, {40, false, designers},  // the whole picture shows
      {39, false, url},        {1, false, url},         // cut off: the URL
      {40, false, designers},                           // back to full width
      {39, true, url},         {40, true, designers},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE("width " + std::to_string(row.width) + (row.loading ? " while loading" : ""));
    if (row.loading) link->BeginLoading();
    link->SetBounds(0, 0, row.width, 10);
    vcl::TRecordingCanvasDevice device;
    vcl::TCanvas canvas(device);
    link->PaintTo(canvas);
    EXPECT_EQ(device.CallsOf(vcl::TDrawCall::Kind::Bitmap).size(), 1u);
    EXPECT_EQ(link->Hint(), row.hint);
    if (row.loading) link->Loaded();
  }
}
